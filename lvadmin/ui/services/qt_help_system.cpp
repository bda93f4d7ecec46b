/*
 * Wraps the HTML Help bridge. Create makes the help hook and, when the control's entry point
 * exists, opens a session identified by the cookie. Release drops the hook and ends the session
 * only if one was opened. The destructor calls Release, so a later call does nothing more.
 */
#include "lvadmin/ui/services/qt_help_system.h"

#include "lvadmin/uikit/help/hh.h"
#include "platform/os/program_files.h"

namespace lv::ui {

HtmlHelpSystem::~HtmlHelpSystem() { Release(); }

void HtmlHelpSystem::Create(const std::string& help_file) {
  hook_ = std::make_unique<uikit::THookHelpSystem>(help_file, "", uikit::htHHAPI);
  // Without the entry point no session opens, and Release then skips HH_UNINITIALIZE.
  if (uikit::HtmlHelp == nullptr) return;
  uikit::HtmlHelp(0, nullptr, hhctrl::HH_INITIALIZE, reinterpret_cast<std::uintptr_t>(&cookie_));
  session_open_ = true;
}

bool HtmlHelpSystem::Loaded() const { return uikit::HHCtrlHandle != nullptr; }

bool HtmlHelpSystem::ShowContext(int context) {
  // Negative contexts are refused here, before the cast to an unsigned context.
  if (hook_ == nullptr || context < 0) return false;
  return hook_->HelpContext(static_cast<std::uint32_t>(context)) == uikit::kHhOk;
}

void HtmlHelpSystem::Release() {
  hook_.reset();
  if (session_open_ && uikit::HtmlHelp != nullptr) {
    uikit::HtmlHelp(0, nullptr, hhctrl::HH_UNINITIALIZE, cookie_);
  }
  session_open_ = false;
}

std::string ProgramHelpFile() { return lv::os::ProgramOwnFile(kHelpFileName); }

void CreateProgramHelp(HtmlHelpSystem& help, const std::string& help_file, MessageBoxes& boxes, bool quiet) {
  help.Create(help_file);
  if (!help.Loaded() && !quiet) boxes.Tell(BoxKind::kInformation, kHelpNotLoaded);
}

}  // namespace lv::ui
