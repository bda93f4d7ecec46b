/*
 * Hooks the application's help requests. Each THookHelpSystem saves the current OnHelp handler,
 * installs its own, and adds itself to a list of live instances. HelpHook serves context and popup
 * requests through OnContext, OnPopup or HHHelpContext, remembers popup positions, and hands every
 * other command back to normal help. On destruction an instance restores its saved handler if it
 * is still the current one. Otherwise it passes its saved handler to whichever live instance had
 * saved it, so instances can end in any order.
 */
#include "lvadmin/uikit/help/hook_help_system.h"

#include <algorithm>
#include <vector>

#include "lvadmin/uikit/help/hh_debug_log.h"
#include "lvadmin/uikit/help/hh_funcs.h"

namespace lv::uikit {
namespace {

void Trace(const std::string& line) {
  if (HhGlobals().DebugMode) DebugOut(line);
}

// The instances alive, so that one that ends out of order can be cut out
// of the chain of saved handlers.
std::vector<THookHelpSystem*>& LiveInstances() {
  // Holds raw pointers; each instance removes itself in its destructor.
  static std::vector<THookHelpSystem*> live;
  return live;
}

const char* CommandName(std::uint16_t command) {
  switch (command) {
    case HELP_CONTEXT: return "HELP_CONTEXT";
    case HELP_QUIT: return "HELP_QUIT";
    // Two command names share one value here, hence the combined text.
    case HELP_INDEX: return "HELP_INDEX or HELP_CONTENTS";
    case HELP_HELPONHELP: return "HELP_HELPONHELP";
    case HELP_SETINDEX: return "HELP_SETINDEX or HELP_SETCONTENTS";
    case HELP_CONTEXTPOPUP: return "HELP_CONTEXTPOPUP";
    case HELP_FORCEFILE: return "HELP_FORCEFILE";
    case HELP_CONTEXTMENU: return "HELP_CONTEXTMENU";
    case HELP_FINDER: return "HELP_FINDER";
    case HELP_WM_HELP: return "HELP_WM_HELP";
    case HELP_SETPOPUP_POS: return "HELP_SETPOPUP_POS";
    case HELP_KEY: return "HELP_KEY";
    case HELP_COMMAND: return "HELP_COMMAND";
    case HELP_PARTIALKEY: return "HELP_PARTIALKEY";
    case HELP_MULTIKEY: return "HELP_MULTIKEY";
    case HELP_SETWINPOS: return "HELP_SETWINPOS";
    default: return "??";
  }
}

}  // namespace

std::string HelpCommandText(std::uint16_t command) {
  return std::to_string(command) + " (" + CommandName(command) + ")";
}

THookHelpSystem::THookHelpSystem(std::string help_file, std::string window_definition, THostType host)
    : help_file_(std::move(help_file)), window_definition_(std::move(window_definition)), host_(host) {
  previous_ = AppHelp().OnHelp();
  // The handler records this instance as its owner, which the destructor compares to tell whether
  // it is still current.
  AppHelp().SetOnHelp({this, [this](std::uint16_t command, std::uintptr_t data, bool& call_help) {
                         return HelpHook(command, data, call_help);
                       }});
  LiveInstances().push_back(this);
  Trace("THookHelpSystem.Create(\"" + help_file_ + "\",\"" + window_definition_ + "\", " +
        std::to_string(static_cast<int>(host_)) + ")");
}

THookHelpSystem::~THookHelpSystem() {
  // HHCloseAll closes every window of the control, not only those this instance opened.
  if (host_ == htHHAPI) HHCloseAll();
  std::vector<THookHelpSystem*>& live = LiveInstances();
  // Removed before the loop below, so an instance never patches itself.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (AppHelp().OnHelp().owner == this) {
    AppHelp().SetOnHelp(previous_);
  } else {
    // Not the current handler: whoever saved this instance's handler gets
    // the one this instance had saved instead.
    for (THookHelpSystem* other : live) {
      // For example: A installs, then B (saving A), then C (saving B). Ending B gives C's saved
      // handler A, so ending C later restores A.
      if (other->previous_.owner == this) other->previous_ = previous_;
    }
  }
  Trace("THookHelpSystem.Destroy");
}

bool THookHelpSystem::HelpHook(std::uint16_t command, std::uintptr_t data, bool& call_help) {
  Trace("THookHelpSystem.HelpHook(" + HelpCommandText(command) + ", " + std::to_string(data) + ")");
  // By default the request counts as handled here and normal help is not called.
  call_help = false;
  // Context numbers use only the low 32 bits of the data.
  const auto context = static_cast<std::uint32_t>(data);
  switch (command) {
    case HELP_CONTEXT:
      if (OnContext) {
        OnContext(context);
      } else {
        HelpContext(context);
      }
      break;
    case HELP_CONTEXTPOPUP:
      if (OnPopup) {
        OnPopup(context, popup_x_, popup_y_);
      } else {
        HelpContext(context);
      }
      break;
    case HELP_SETPOPUP_POS:
      // The low 16 bits give x and the next 16 give y, each read as signed so negative positions
      // survive. For example, data 0x0014FFF6 gives x -10 and y 20.
      popup_x_ = static_cast<std::int16_t>(data & 0xFFFF);
      popup_y_ = static_cast<std::int16_t>((data >> 16) & 0xFFFF);
      break;
    default:
      // Commands not handled here go on to the regular help.
      call_help = true;
      break;
  }
  // Always true, whether or not the command was handled here.
  return true;
}

int THookHelpSystem::HelpContext(std::uint32_t context) {
  const int code = HHHelpContext(help_file_, context, window_definition_, host_);
  // Errors are shown here, so callers of HelpContext need not report them again.
  HHShowError(code);
  return code;
}

}  // namespace lv::uikit
