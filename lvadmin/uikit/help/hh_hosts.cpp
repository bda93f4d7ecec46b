/*
 * Builds help paths and shows a topic by context number through one of three hosts: the control's
 * HtmlHelp entry, or a viewer program started from the Windows folder. Each call returns one of
 * the header's codes. HHShowError turns a code into a warning box, except for a failed start,
 * which ShellExec has already reported. Each step is traced to the debug log, but only in debug
 * mode.
 */
#include "lvadmin/uikit/help/hh_hosts.h"

#include <unistd.h>

#include "lvadmin/uikit/help/hh.h"
#include "lvadmin/uikit/help/hh_debug_log.h"
#include "lvadmin/uikit/help/hh_errors.h"
#include "lvadmin/uikit/help/hh_funcs.h"
#include "lvadmin/uikit/help/hh_strings.h"
#include "lvadmin/uikit/help/help_services.h"

namespace lv::uikit {
namespace {

void Trace(const std::string& line) {
  if (HhGlobals().DebugMode) DebugOut(line);
}

// Decodes only "%20" and no other escape, then trims blanks at both ends.
std::string Cleaned(std::string text) {
  StrRepCA(text, "%20", " ");
  return StripLR(std::move(text), ' ');
}

int StartViewerProgram(const char* name, int missing_code, std::vector<std::string> args) {
  const std::string program = GetWinDir() + "/" + name;
  // Only existence is checked. A file that exists but cannot run fails later in ShellExec, giving
  // kHhStartFailed.
  if (access(program.c_str(), F_OK) != 0) return missing_code;
  return ShellExec(program, args) ? kHhOk : kHhStartFailed;
}

// String-table numbers of each code's warning text. kHhNotShown and any unknown code share the
// default text.
int ErrorTextOfCode(int code) {
  switch (code) {
    case kHhNotInstalled: return 65520;
    case kHhKeyHHMissing: return 65521;
    case kHhHHMissing: return 65522;
    default: return 65523;
  }
}

}  // namespace

std::string HHFormat(const std::string& help_file, const std::string& topic, const std::string& window_definition,
                     TPrefixType prefix) {
  const std::string file = Cleaned(help_file);
  std::string t = Cleaned(topic);
  const std::string window = Cleaned(window_definition);
  std::string path;
  if (!t.empty()) {
    t = DosToUnix(t);
    // For example, topic "html\intro.htm" with file "a.chm" becomes "a.chm::/html/intro.htm".
    if (t.front() != '/') t.insert(t.begin(), '/');
    // With no file, the topic stands alone.
    path = file.empty() ? t : file + "::" + t;
  } else {
    path = file;
  }
  // The window follows the file and topic, e.g. "a.chm>main" or "a.chm::/t.htm>main".
  if (!window.empty()) path += ">" + window;
  switch (prefix) {
    // The prefix goes in front of everything, including the window part.
    case ptIE3: return "mk:@MSITStore:" + path;
    case ptIE4: return "ms-its:" + path;
    case ptNone: break;
  }
  return path;
}

int HHContext(const std::string& path, std::uint32_t context, THostType host) {
  Trace("ShowContext(\"" + path + "\", " + std::to_string(static_cast<int>(host)) + ")");
  int code = kHhOk;
  const std::string number = std::to_string(context);
  // hhInstalled is set by InitHhFuncs. It is checked first, so no host is tried when the control
  // has no version.
  if (!HhGlobals().hhInstalled) {
    code = kHhNotInstalled;
  } else if (host == htHHAPI) {
    // An unbound entry is a control that is not there.
    if (HtmlHelp == nullptr) {
      code = kHhNotInstalled;
    } else {
      const hhctrl::HhWindow window =
          HtmlHelp(Services().DesktopWindow(), path.c_str(), hhctrl::HH_HELP_CONTEXT, context);
      // A zero window means the control showed nothing.
      if (window != 0) {
        Services().SetForegroundWindow(window);
      } else {
        code = kHhNotShown;
      }
    }
  } else if (host == htKeyHHexe) {
    // Each argument is passed as its own entry, so a path containing blanks needs no quoting.
    code = StartViewerProgram(kKeyHHExe, kHhKeyHHMissing, {"-win", "-#mapid", number, path});
  } else {
    code = StartViewerProgram(kHHExe, kHhHHMissing, {"-mapid", number, path});
  }
  Trace("  returned - " + std::to_string(code));
  return code;
}

int HHHelpContext(const std::string& help_file, std::uint32_t context, const std::string& window_definition,
                  THostType host) {
  Trace("HHHelpContext(\"" + help_file + "\", " + std::to_string(context) + ", \"" + window_definition + "\", " +
        std::to_string(static_cast<int>(host)) + ")");
  // The topic is empty, so the path is the file plus an optional ">window". Only HH.EXE gets the
  // "mk:@MSITStore:" prefix; the control and KeyHH.EXE take the bare path.
  const std::string path = HHFormat(help_file, "", window_definition, host == htHHexe ? ptIE3 : ptNone);
  return HHContext(path, context, host);
}

void HHShowError(int code) {
  if (code == kHhOk) return;
  const std::string text = HelpText(ErrorTextOfCode(code));
  // The trace line is still written for a failed start.
  if (code != kHhStartFailed) Services().Warning(text);
  Trace("HHShowError(" + std::to_string(code) + "), \"" + text + "\"");
}

void HHCloseAll() {
  if (HtmlHelp == nullptr) return;
  HtmlHelp(0, nullptr, hhctrl::HH_CLOSE_ALL, 0);
  usleep(0);
}

bool ShellExec(const std::string& file, const std::vector<std::string>& args) {
  const int error = Services().StartProgram(file, args);
  if (error == 0) return true;
  std::string parameters;
  // The arguments are joined with single blanks only for the message; the program receives them
  // separately.
  for (const std::string& arg : args) parameters += (parameters.empty() ? "" : " ") + arg;
  // StartProgram's nonzero return is used as the errno for the error text.
  ReportError("Function ShellExecute(" + file + ", " + parameters + ")\nReturned: " + GetLastErrorStr(error));
  return false;
}

}  // namespace lv::uikit
