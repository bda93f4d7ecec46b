/*
 * Tests the Win32 profile calls over a win.ini file inside the store a lvtest::ScopedStore sets
 * up. GetProfileStringA and GetProfileIntA read values with defaults. WriteProfileStringA adds or
 * replaces a value, deletes a key when the value is null, and deletes a section when the key is
 * null. The tests check the file's exact bytes after writes.
 */
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/temp_store.h"

namespace {

// Reads through a 128-byte buffer and checks that the returned count equals the string's length,
// without its terminating NUL.
std::string Get(const char* section, const char* key, const char* fallback) {
  char buffer[128];
  DWORD count = GetProfileStringA(section, key, fallback, buffer, sizeof buffer);
  EXPECT_EQ(count, std::strlen(buffer));
  return buffer;
}

TEST(Profile, MissingKeyGivesTheDefault) {
  lvtest::ScopedStore store;
  EXPECT_EQ(Get("Ports", "COM9:", "9600,n,8,1"), "9600,n,8,1");
  // A null default reads back as an empty string.
  EXPECT_EQ(Get("Ports", "COM9:", nullptr), "");
  EXPECT_EQ(GetProfileIntA("Ports", "COM9:", 17), 17u);
}

TEST(Profile, WritesAreKeptExactlyAndPersist) {
  lvtest::ScopedStore store;
  ASSERT_TRUE(WriteProfileStringA("Ports", "COM5:", "9600,n,8,1 "));
  // The second write names the section in another case, so it joins [Ports]. The file keeps the
  // key spelling com6: and the trailing blank of COM5:'s value.
  ASSERT_TRUE(WriteProfileStringA("ports", "com6:", "19200,e,7,2,x"));
  EXPECT_EQ(Get("PORTS", "COM5:", ""), "9600,n,8,1 ");
  std::ifstream in(store.root() + "/win.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[Ports]\r\nCOM5:=9600,n,8,1 \r\ncom6:=19200,e,7,2,x\r\n\r\n");
}

TEST(Profile, NullValueDeletesKeyAndNullKeyDeletesSection) {
  lvtest::ScopedStore store;
  WriteProfileStringA("Ports", "COM5:", "a");
  WriteProfileStringA("Ports", "COM6:", "b");
  WriteProfileStringA("Other", "x", "c");
  ASSERT_TRUE(WriteProfileStringA("Ports", "COM5:", nullptr));
  EXPECT_EQ(Get("Ports", "COM5:", "gone"), "gone");
  char list[64];
  // A null key lists the section's key names, each ended by a NUL that the count includes: COM6:
  // is 5 characters plus 1, so 6.
  DWORD used = GetProfileStringA("Ports", nullptr, "", list, sizeof list);
  EXPECT_EQ(std::string(list, used), std::string("COM6:\0", 6));
  ASSERT_TRUE(WriteProfileStringA("Ports", nullptr, nullptr));
  // After the write with a null key and null value removed [Ports], a null section lists only
  // Other.
  used = GetProfileStringA(nullptr, nullptr, "", list, sizeof list);
  EXPECT_EQ(std::string(list, used), std::string("Other\0", 6));
}

TEST(Profile, LongValuesAreCutToTheBuffer) {
  lvtest::ScopedStore store;
  WriteProfileStringA("Ports", "COM1:", "0123456789");
  char small[5];
  // A 5-byte buffer holds 4 characters and a NUL, so 0123456789 is cut to 0123 and the count is 4.
  EXPECT_EQ(GetProfileStringA("Ports", "COM1:", "", small, sizeof small), 4u);
  EXPECT_STREQ(small, "0123");
}

// win.ini holds one entry per line: a line break in a section, key or
// value would make another entry, so such a write is refused whole.
TEST(Profile, LineBreaksAreRefusedAndNothingIsWritten) {
  lvtest::ScopedStore store;
  ASSERT_TRUE(WriteProfileStringA("Ports", "COM5:", "9600,n,8,1"));
  const std::string before = [] {
    std::ifstream in(lv::profile::WinIniPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  // A value, key or section name holding CR or LF is refused, and the file stays byte for byte as
  // before. The value here would otherwise have added an [Evil] section.
  EXPECT_FALSE(WriteProfileStringA("Ports", "COM6:", "9600,n,8,1\r\n[Evil]\r\nx=y"));
  EXPECT_FALSE(WriteProfileStringA("Ports", "COM\n7:", "9600"));
  EXPECT_FALSE(WriteProfileStringA("Po\rrts", "COM8:", "9600"));
  std::ifstream in(lv::profile::WinIniPath(), std::ios::binary);
  std::stringstream after;
  after << in.rdbuf();
  EXPECT_EQ(after.str(), before);
  EXPECT_EQ(Get("Evil", "x", "none"), "none");
}

}  // namespace
