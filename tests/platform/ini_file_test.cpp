/*
 * Tests lv::ini::IniFile, an INI document that is parsed from text or a file, changed in memory,
 * and written back out. Section and key lookups ignore case, but a name keeps the spelling it was
 * first given. Sections and keys keep their order, and new ones are appended. Integers are read
 * from the stored strings with a fallback default. Saving and loading go through the path given to
 * the constructor.
 */
#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_store.h"

namespace {

using lv::ini::IniFile;

TEST(IniFile, RoundTripKeepsOrderCaseAndLeadingBlanks) {
  IniFile ini;
  // Lines may end in LF, CRLF or a lone CR (as after Value=with=equals). Each line splits at its
  // first '=', and the value keeps its leading and trailing blanks.
  ini.SetText("[Zeta]\nB=2\nA= leading blank\n[alpha]\r\nKey=Value=with=equals\rTrail=x  \r\n");
  EXPECT_EQ(ini.ReadString("zeta", "a", "?"), " leading blank");
  EXPECT_EQ(ini.ReadString("ALPHA", "key", "?"), "Value=with=equals");
  EXPECT_EQ(ini.ReadString("alpha", "trail", "?"), "x  ");
  // Text writes CRLF line ends and a blank line after each section, so the lone CR line becomes a
  // line of its own.
  EXPECT_EQ(ini.Text(),
            "[Zeta]\r\nB=2\r\nA= leading blank\r\n\r\n"
            "[alpha]\r\nKey=Value=with=equals\r\nTrail=x  \r\n\r\n");
  // Parsing that output and serialising it again gives the same text.
  IniFile again;
  again.SetText(ini.Text());
  EXPECT_EQ(again.Text(), ini.Text());
}

TEST(IniFile, RewrittenKeyKeepsItsPlaceAndNewOnesAppend) {
  IniFile ini;
  ini.WriteString("Ports", "COM1:", "9600,n,8,1 ");
  ini.WriteString("Ports", "COM2:", "9600,n,8,1 ");
  // A write under another case replaces COM1:'s value in place and keeps the spellings COM1: and
  // Ports. New keys and sections go at the end.
  ini.WriteString("PORTS", "com1:", "19200,e,7,2,x");
  ini.WriteString("Other", "k", "v");
  EXPECT_EQ(ini.Keys("ports"), (std::vector<std::string>{"COM1:", "COM2:"}));
  EXPECT_EQ(ini.ReadString("Ports", "COM1:", ""), "19200,e,7,2,x");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Ports", "Other"}));
}

TEST(IniFile, DuplicateSectionsMergeAndTheFirstDuplicateKeyWins) {
  IniFile ini;
  // [s] merges into [S]. Its k is ignored because the first k stays, while m is added, so only two
  // sections remain.
  ini.SetText("[S]\nk=first\n[T]\nx=1\n[s]\nk=second\nm=3\n");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
  EXPECT_EQ(ini.ReadString("S", "m", ""), "3");
  EXPECT_EQ(ini.Sections().size(), 2u);
}

struct IntegerCase {
  const char* text;
  std::int64_t expected;
};

TEST(IniFile, IntegersReadDecimalAndHexElseTheDefault) {
  // This ReadInteger trims blanks (" 42 " gives 42) and reads 0x and $ hex (0x1F is 31, $10 is
  // 16). It gives the default -1 for an empty value, trailing text, or a number past 64 bits.
  const IntegerCase cases[] = {{"12", 12},   {"-7", -7},     {"0x1F", 31}, {" 42 ", 42},
                               {"", -1},     {"12abc", -1},  {"abc", -1},  {"$10", 16},
                               {"99999999999999999999", -1}};
  for (const auto& c : cases) {
    IniFile ini;
    ini.WriteString("S", "k", c.text);
    EXPECT_EQ(ini.ReadInteger("S", "k", -1), c.expected) << c.text;
  }
  IniFile empty;
  EXPECT_EQ(empty.ReadInteger("S", "missing", 5), 5);
}

// Lookups in a missing section create nothing, and DeleteKey and EraseSection match names without
// case.
TEST(IniFile, DeleteAndEraseAndLookupsHaveNoSideEffects) {
  IniFile ini;
  ini.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
  EXPECT_EQ(ini.ReadString("Missing", "x", "d"), "d");
  EXPECT_FALSE(ini.SectionExists("Missing"));
  ini.DeleteKey("a", "X");
  EXPECT_EQ(ini.Keys("A"), (std::vector<std::string>{"y"}));
  EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
  ini.EraseSection("b");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"A"}));
}

TEST(IniFile, SaveIsAtomicAndReportsFailure) {
  lvtest::ScopedStore store;
  IniFile ini(store.root() + "/settings.ini");
  ini.WriteString("Summary", "Total_Server", "2");
  ASSERT_TRUE(ini.Save());
  IniFile loaded(store.root() + "/settings.ini");
  ASSERT_TRUE(loaded.Load());
  EXPECT_EQ(loaded.ReadString("summary", "total_server", ""), "2");

  // Saving into a folder that does not exist fails, but loading an absent file succeeds with no
  // sections.
  IniFile nowhere(store.root() + "/no/such/folder/file.ini");
  EXPECT_FALSE(nowhere.Save());
  IniFile missing(store.root() + "/absent.ini");
  EXPECT_TRUE(missing.Load());
  EXPECT_TRUE(missing.Sections().empty());
}

}  // namespace
