// THookHelpSystem: takes over the application's help handler and shows
// help topics by context number through one of the three hosts.
//
// Instances may end in any order: an instance that is the current handler
// gives the handler back to the one it replaced; an instance that is not
// is cut out of the chain, so that nobody ever reinstalls a handler of an
// instance that is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lvadmin/uikit/help/app_help.h"
#include "lvadmin/uikit/help/hh_hosts.h"

namespace lv::uikit {

using THelpProcCallback1 = std::function<void(std::uint32_t context)>;
using THelpProcCallback2 = std::function<void(std::uint32_t context, std::int32_t x, std::int32_t y)>;

class THookHelpSystem {
 public:
  THookHelpSystem(std::string help_file, std::string window_definition, THostType host);
  ~THookHelpSystem();
  THookHelpSystem(const THookHelpSystem&) = delete;
  THookHelpSystem& operator=(const THookHelpSystem&) = delete;

  // The application's help handler.
  bool HelpHook(std::uint16_t command, std::uintptr_t data, bool& call_help);
  // Shows the topic, reports an error in its box, returns the code.
  int HelpContext(std::uint32_t context);

  const std::string& HelpFile() const { return help_file_; }
  THostType Host() const { return host_; }
  std::int32_t PopupX() const { return popup_x_; }
  std::int32_t PopupY() const { return popup_y_; }
  THelpProcCallback1 OnContext;
  THelpProcCallback2 OnPopup;

 private:
  HelpHandler previous_;
  std::string help_file_;
  std::string window_definition_;
  THostType host_;
  std::int32_t popup_x_ = 0;
  std::int32_t popup_y_ = 0;
};

// "1 (HELP_CONTEXT)": the command's number and its name ("??" when it has
// none), as the trace writes it.
std::string HelpCommandText(std::uint16_t command);

}  // namespace lv::uikit
