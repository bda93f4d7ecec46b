// What the help bridge needs from the system, behind one interface so that
// tests put fakes in its place: the warning box with its OK button, the
// start of a program, the clock's texts for the debug log, and the help
// control's windows.
#pragma once

#include <string>
#include <vector>

#include "hhctrl/html_help_api.h"

namespace lv::uikit {

class HelpServices {
 public:
  virtual ~HelpServices() = default;
  // A warning message box with one OK button.
  virtual void Warning(const std::string& text) = 0;
  // Starts the program with these arguments (never through a shell) and
  // does not wait for it; 0 when it started, else the system's error number.
  virtual int StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
  // Now, in the long time format; and date and time, for the log's header.
  virtual std::string TimeText() = 0;
  virtual std::string DateTimeText() = 0;
  // The owner given to the control (the desktop), and bringing one of its
  // windows to the front.
  virtual hhctrl::HhWindow DesktopWindow() = 0;
  virtual void SetForegroundWindow(hhctrl::HhWindow window) = 0;
};

// The services in use: the Qt ones unless a test has set others.
HelpServices& Services();
// nullptr restores the Qt services.
void SetHelpServices(HelpServices* services);

// Starts a program by posix_spawn, with its arguments as they are, and
// reaps it when it ends; 0 or the error number.
int SpawnDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace lv::uikit
