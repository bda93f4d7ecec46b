// The help object: shows a help context of the program's help file.
// HtmlHelpSystem (qt_help_system.h) is the program's; NoHelpSystem serves
// windows made only for their texts (the "/o" template) and tests that do
// not look at help.
#pragma once

namespace lv::ui {

inline constexpr int kContextMainWindow = 1001;
inline constexpr const char* kHelpNotLoaded = "HTML Help not loaded";
inline constexpr const char* kHelpFileName = "lvadmin.chm";

class HelpSystem {
 public:
  virtual ~HelpSystem() = default;
  virtual bool Loaded() const = 0;
  // False when the topic could not be shown (the reason has been shown).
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
