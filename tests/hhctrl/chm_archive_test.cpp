// Reading compiled help files: the context map's raw layout, names written
// as absolute build paths, and files that are damaged or not help files.
#include <gtest/gtest.h>

#include <fstream>

#include "hhctrl/chm_archive.h"
#include "tests/support/temp_store.h"

namespace hhctrl {
namespace {

std::string LittleEndian32(std::uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(ChmArchive, TheBuiltFilesMapIsCountThenPairsOfNumberAndStringOffset) {
  std::string error;
  const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(LV_HELP_FILE, &error);
  ASSERT_NE(chm, nullptr) << error;
  const std::string ivb = *chm->Read("/#IVB");
  const std::string strings = *chm->Read("/#STRINGS");
  ASSERT_GE(ivb.size(), 12u);
  EXPECT_EQ(ivb.substr(0, 4), LittleEndian32(static_cast<std::uint32_t>(ivb.size() - 4)));
  EXPECT_EQ(ivb.substr(4, 4), LittleEndian32(1001));
  const std::uint32_t offset = static_cast<std::uint8_t>(ivb[8]) | (static_cast<std::uint8_t>(ivb[9]) << 8);
  const std::string name = strings.substr(offset, strings.find('\0', offset) - offset);
  // The compiler wrote the page's path as it saw it when building.
  EXPECT_EQ(name.substr(name.size() - std::string("/pages/main.htm").size()), "/pages/main.htm");
  EXPECT_EQ(chm->ResolveName(name), "/pages/main.htm");
}

TEST(ChmArchive, NamesResolveToTheLongestObjectPathThatEndsThem) {
  std::string error;
  const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(LV_HELP_FILE, &error);
  ASSERT_NE(chm, nullptr);
  EXPECT_EQ(chm->ResolveName("pages/main.htm"), "/pages/main.htm");
  EXPECT_EQ(chm->ResolveName("/build/x/pages/MAIN.HTM"), "/pages/main.htm");
  EXPECT_EQ(chm->ResolveName("C:\\help\\pages\\style.css"), "/pages/style.css");
  EXPECT_EQ(chm->ResolveName("/elsewhere/ain.htm"), "");
  EXPECT_EQ(chm->ResolveName("xmain.htm"), "");  // only whole path parts
  EXPECT_EQ(chm->ResolveName(""), "");
  EXPECT_EQ(chm->Read("/pages/none.htm"), std::nullopt);
}

TEST(ChmArchive, AFileThatIsNoHelpFileIsRefusedWithAReason) {
  const std::string dir = lvtest::MakeTempDir("chm");
  const std::string bogus = dir + "/bogus.chm";
  std::ofstream(bogus) << "not a compiled help file at all";
  std::string error;
  EXPECT_EQ(ChmArchive::Open(bogus, &error), nullptr);
  EXPECT_NE(error.find("bogus.chm"), std::string::npos);
  EXPECT_EQ(ChmArchive::Open(dir + "/missing.chm", &error), nullptr);
  // A help file cut short opens or not, but never reads past its end.
  std::ifstream in(LV_HELP_FILE, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = dir + "/cut.chm";
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
  if (const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(cut, &error)) {
    for (const std::string& object : chm->Objects()) (void)chm->Read(object);
    (void)chm->ContextTopic(1001);
  }
  lvtest::RemoveTree(dir);
}

}  // namespace
}  // namespace hhctrl
