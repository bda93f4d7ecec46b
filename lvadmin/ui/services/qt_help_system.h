// The program's help object over the help bridge: the help hook made when
// the main window is created, the HTML Help session opened when the control
// is loaded, and both ended at close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lvadmin/ui/services/help_system.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/uikit/help/hook_help_system.h"

namespace lv::ui {

class HtmlHelpSystem : public HelpSystem {
 public:
  HtmlHelpSystem() = default;
  ~HtmlHelpSystem() override;
  HtmlHelpSystem(const HtmlHelpSystem&) = delete;
  HtmlHelpSystem& operator=(const HtmlHelpSystem&) = delete;

  // The help hook for the help file (through the control's entry); when
  // the control is loaded, the help session is opened (HH_INITIALIZE).
  void Create(const std::string& help_file);
  bool Loaded() const override;
  bool ShowContext(int context) override;
  // The help hook deleted (every help window closed, the application's help
  // handler given back), then the session ended (HH_UNINITIALIZE) when one
  // was opened. Runs once.
  void Release() override;

 private:
  std::unique_ptr<uikit::THookHelpSystem> hook_;
  std::uint32_t cookie_ = 0;
  bool session_open_ = false;
};

// The program's help file: lvadmin.chm beside the program. Never the
// current folder's, which another user may have put there.
std::string ProgramHelpFile();

// The main window's creation step: the help object for the help file and,
// when the control is not loaded, the plain box "HTML Help not loaded"
// (left out when quiet: a run with nobody to press OK).
void CreateProgramHelp(HtmlHelpSystem& help, const std::string& help_file, MessageBoxes& boxes, bool quiet);

}  // namespace lv::ui
