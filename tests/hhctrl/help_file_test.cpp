// The program's compiled help file as the build made it: every help
// context of the program's windows leads to its page.
#include <gtest/gtest.h>

#include <regex>

#include "hhctrl/chm_archive.h"

namespace hhctrl {
namespace {

// Pairs a help context number with the archive object it must map to and the title that page must
// carry. The table below lists twelve entries and has no entry for 1002.
struct ContextPage {
  std::uint32_t context;
  // This is the page's path inside the archive, starting at the root slash. It is compared as is
  // against what ContextTopic returns and is passed to Read unchanged.
  const char* object;
  const char* title;
};

// The windows and lists that carry each number.
constexpr ContextPage kContexts[] = {
    {1001, "/pages/main.htm", "Lorvane Administrator"},
    {1003, "/pages/add_devices.htm", "Add Lorvane"},
    {1004, "/pages/configuration.htm", "Configuration"},
    {1005, "/pages/server_monitor.htm", "Server Monitor"},
    {1006, "/pages/port_monitor.htm", "Port Monitor"},
    {1007, "/pages/com_mapping.htm", "COM Mapping"},
    {1008, "/pages/ip_report.htm", "IP Address Report"},
    {2001, "/pages/configuration_dialog.htm", "Configuration Dialog"},
    {2002, "/pages/server_monitor_settings.htm", "Server Monitor Settings"},
    {2003, "/pages/port_monitor_settings.htm", "Port Monitor Settings"},
    {2004, "/pages/com_port_settings.htm", "COM Port Settings"},
    {2005, "/pages/ip_report_settings.htm", "IP Location Settings"},
};

// Returns the text between the first <title> and </title>, matched case-insensitively. A page with
// no title, or one whose title holds a '<', yields an empty string, which fails against every
// listed title.
std::string TitleOf(const std::string& html) {
  std::smatch match;
  static const std::regex title("<title>([^<]*)</title>", std::regex::icase);
  return std::regex_search(html, match, title) ? match[1].str() : std::string();
}

// The ASSERT on Read ends the test at the first missing page, because the next line dereferences
// the result and needs a value.
TEST(ProgramHelpFile, EveryContextNumberResolvesToItsPage) {
  std::string error;
  const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(LV_HELP_FILE, &error);
  ASSERT_NE(chm, nullptr) << error;
  for (const ContextPage& c : kContexts) {
    EXPECT_EQ(chm->ContextTopic(c.context), c.object) << c.context;
    const std::optional<std::string> page = chm->Read(c.object);
    ASSERT_TRUE(page.has_value()) << c.object;
    EXPECT_EQ(TitleOf(*page), c.title) << c.context;
  }
  // The map holds these numbers and no others.
  EXPECT_EQ(chm->ContextMap().size(), std::size(kContexts));
  // 1002 sits in the gap between 1001 and 1003, so it checks that an unmapped number gives an
  // empty topic.
  EXPECT_EQ(chm->ContextTopic(1002), "");
}

TEST(ProgramHelpFile, EveryLinkAndStyleOfThePagesIsInTheFile) {
  std::string error;
  const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(LV_HELP_FILE, &error);
  ASSERT_NE(chm, nullptr) << error;
  static const std::regex reference("(?:href|src)=\"([^\"#:]+)\"", std::regex::icase);
  for (const std::string& object : chm->Objects()) {
    // The size check comes before substr, so names shorter than four characters cannot take it out
    // of range.
    if (object.size() < 4 || object.substr(object.size() - 4) != ".htm") continue;
    const std::string page = *chm->Read(object);
    // The folder runs up to and including the last slash. For example, "/pages/main.htm" gives
    // "/pages/", so "style.css" is looked up as "/pages/style.css"; the reference is simply
    // appended.
    const std::string folder = object.substr(0, object.rfind('/') + 1);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), reference); it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(chm->Read(folder + (*it)[1].str()).has_value()) << object << " -> " << (*it)[1].str();
    }
  }
}

}  // namespace
}  // namespace hhctrl
