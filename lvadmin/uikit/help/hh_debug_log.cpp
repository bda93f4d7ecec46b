/*
 * Writes the help units' debug log. DebugOut appends one line to the file named by DBG_DIR and
 * DBG_FILENAME, and does nothing while DBG_DIR is empty. ResetDebugFile deletes that file and, in
 * debug mode, starts it again with a header of system, locale, path and version lines. Each line
 * is opened, written and closed on its own, so no descriptor stays open between calls.
 */
#include "lvadmin/uikit/help/hh_debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QLocale>
#include <cstdio>

#include "lvadmin/uikit/help/hh_funcs.h"
#include "lvadmin/uikit/help/hh_strings.h"
#include "lvadmin/uikit/help/help_services.h"
#include "platform/os/os_class.h"

namespace lv::uikit {
namespace {

constexpr std::size_t kRuleWidth = 80;

struct LocaleId {
  const char* name;
  unsigned lcid;
};

// Windows locale ids of the locales the program is likely to meet; any
// other shows as 0x0000.
constexpr LocaleId kLocaleIds[] = {
    {"C", 0x007F},     {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"de_DE", 0x0407}, {"fr_FR", 0x040C}, {"es_ES", 0x0C0A}, {"it_IT", 0x0410}, {"nl_NL", 0x0413},
    {"pt_BR", 0x0416}, {"ru_RU", 0x0419}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412}, {"zh_TW", 0x0404},
    {"zh_CN", 0x0804}, {"zh_HK", 0x0C04},
};

// Matches the system locale's name exactly against the table; any other name gives 0.
unsigned SystemLcid() {
  const std::string name = QLocale::system().name().toStdString();
  for (const LocaleId& id : kLocaleIds) {
    if (name == id.name) return id.lcid;
  }
  return 0;
}

std::string Hex4(unsigned value) {
  char text[8];
  // Only the low 16 bits are printed, always as four hex digits: 0x0409 gives "0x0409".
  std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
  return text;
}

std::string OperatingSystemText() {
  int numbers[3] = {0, 0, 0};
  struct utsname name{};
  // Missing or unparsable release parts stay 0: release "6.1" gives "6.1.0".
  if (uname(&name) == 0) std::sscanf(name.release, "%d.%d.%d", &numbers[0], &numbers[1], &numbers[2]);
  return std::string(lv::os::OsClass() >= 2 ? "Windows NT" : "Windows") + " " + std::to_string(numbers[0]) + "." +
         std::to_string(numbers[1]) + "." + std::to_string(numbers[2]);
}

// Skips the first argument and joins the rest with " | ": {"prog", "-a", "b"} gives "-a | b".
std::string JoinArgs(const std::vector<std::string>& args) {
  std::string joined;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) joined += " | ";
    joined += args[i];
  }
  return joined;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried, and a short write continues where it stopped; an
    // error or a zero-byte write ends with false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string DebugFilePath() {
  const HhFuncsGlobals& g = HhGlobals();
  return g.DBG_DIR.empty() ? std::string() : g.DBG_DIR + g.DBG_FILENAME;
}

void DebugOut(const std::string& line) {
  const std::string path = DebugFilePath();
  if (path.empty()) return;
  std::string text = line;
  // A rule line: "-" becomes 80 dashes, and the marker removal below takes one of them, leaving
  // 79.
  if (text == "-") text = MkStr('-', kRuleWidth);
  if (text == "=") text = MkStr('=', kRuleWidth);
  // Lines starting with "!", "-" or "=" lose that character and get no time; all other lines end
  // with three spaces and the current time.
  if (!text.empty() && (text.front() == '!' || text.front() == '-' || text.front() == '=')) {
    text.erase(0, 1);
  } else {
    text += "   " + Services().TimeText();
  }
  text += '\n';
  // open fails on a symbolic link in the last path component, and O_NONBLOCK keeps it from waiting
  // on a FIFO; a new file gets mode 0600, readable and writable by its owner only.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st{};
  // The text is written only when the opened file is a regular file.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) WriteAll(fd, text);
  close(fd);
}

std::vector<std::string> DebugHeaderLines() {
  const HhFuncsGlobals& g = HhGlobals();
  // PriLangID is the low 10 bits and SubLangID the bits above them: 0x0809 gives 0x0009 and
  // 0x0002.
  const unsigned lcid = SystemLcid();
  const QString decimal = QLocale::system().decimalPoint();
  return {
      "!Filename:             \t" + DebugFilePath(),
      "!Date:                 \t" + Services().DateTimeText(),
      "!Operating System:      \t" + OperatingSystemText(),
      "!SysLocale.DefaultLCID: \t" + Hex4(lcid),
      "!SysLocale.PriLangID:   \t" + Hex4(lcid & 0x3FF),
      "!SysLocale.SubLangID:   \t" + Hex4(lcid >> 10),
      "!DecimalSeparator:      \t" + decimal.toStdString(),
      "-",
      "!EXE Path =          \t" + g.ModulePath,
      "!Cmdline Param(s) =  \t" + JoinArgs(g.Args),
      "!_RunDir =           \t" + g.RunDir,
      "!_ModuleName =       \t" + g.ModuleName,
      "!_ModuleDir =        \t" + g.ModuleDir,
      "-",
      std::string("!_hhInstalled =      \t") + BoolToYN(g.hhInstalled),
      "!_hhVerStr =         \t" + g.hhVerStr,
      "!_hhFriendlyVerStr = \t" + g.hhFriendlyVerStr,
      "-",
      std::string("!_ieInstalled =      \t") + BoolToYN(g.ieInstalled),
      "!_ieVerStr =         \t" + g.ieVerStr,
      "!_ieFriendlyVerStr = \t" + g.ieFriendlyVerStr,
      "=",
  };
}

void ResetDebugFile() {
  const std::string path = DebugFilePath();
  if (path.empty()) return;
  // The old file is deleted even outside debug mode, so no log from an earlier run remains.
  unlink(path.c_str());
  if (!HhGlobals().DebugMode) return;
  for (const std::string& line : DebugHeaderLines()) DebugOut(line);
}

bool IsDirWritable(const std::string& folder) {
  if (folder.empty()) return false;
  std::string name = folder + "/.hh-write-test-XXXXXX";
  // mkstemp replaces the six X's and creates the file exclusively; the folder counts as writable
  // only when that succeeds, and the probe file is then removed.
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  close(fd);
  unlink(name.c_str());
  return true;
}

}  // namespace lv::uikit
