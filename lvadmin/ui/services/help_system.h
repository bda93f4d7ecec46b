// The help object: shows a help context of the program's help file. Until
// the help bridge exists the program runs with NoHelpSystem, which is not
// loaded, so the start shows "HTML Help not loaded" and help requests fail.
#pragma once

namespace lv::ui {

inline constexpr int kContextMainWindow = 1001;
inline constexpr const char* kHelpNotLoaded = "HTML Help not loaded";

class HelpSystem {
 public:
  virtual ~HelpSystem() = default;
  virtual bool Loaded() const = 0;
  // False when the topic could not be shown.
  virtual bool ShowContext(int context) = 0;
  // At close: every help window closed and the help session ended. Nothing
  // to do when the help control is not loaded.
  virtual void Release() {}
};

class NoHelpSystem : public HelpSystem {
 public:
  bool Loaded() const override { return false; }
  bool ShowContext(int) override { return false; }
};

}  // namespace lv::ui
