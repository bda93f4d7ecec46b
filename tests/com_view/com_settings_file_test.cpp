// The COM settings file's reader on its own: what is skipped, what is
// taken, and what makes the whole file unusable.
#include "lvadmin/ui/presenters/com_settings_file.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/commap/commap_fakes.h"

namespace lv::ui {
namespace {

// Writes the text to a temporary file named with the process id, loads it, and deletes the file
// right away. The returned TCfgFile must therefore hold everything Load read.
core::TCfgFile FileWith(const std::string& text) {
  const std::string path = ::testing::TempDir() + "/com_settings_" + std::to_string(::getpid()) + ".ini";
  std::ofstream(path, std::ios::binary) << text;
  core::TCfgFile file = core::TCfgFile::Load(path);
  std::remove(path.c_str());
  return file;
}

// max_com defaults to 256, the highest COM number a port line may name.
ComSettingsRead Read(const std::string& text, int max_com = 256) {
  return ReadComSettings(FileWith(text), commap_test::FakeModels(), max_com);
}

TEST(ComSettingsFile, ServersWithoutIdentityOrKnownModelAreSkipped) {
  // Total_Server declares five servers, but only Server4 has an identity, an IP and a known model.
  // Server5 has no section at all and is passed over without a problem.
  const ComSettingsRead read = Read(
      "[Summary]\nTotal_Server=5\n"
      "[Server1]\nAPID=0x80007200\nHWID=0x7219\n"                 // no IP
      "[Server2]\nAPID=0x80007200\nHWID=0x12340000\nIP=10.0.0.2\n"  // type word 0
      "[Server3]\nAPID=0x80007200\nHWID=0x7777\nIP=10.0.0.3\n"      // unknown model
      "[Server4]\nAPID=0x80007200\nHWID=0x17414\nIP=10.0.0.4\nPort2= 1 , 7 ,1,1,16,4,0,1,2\n"
      /* Server5 missing */);
  ASSERT_TRUE(read.ok) << read.problem;
  ASSERT_EQ(read.entries.size(), 1u);
  const _SVRCOMINFO& entry = read.entries[0];
  EXPECT_EQ(entry.info.dev_type, commap_test::kFourPorts);  // the low 16 bits
  EXPECT_EQ(entry.info.reach_ip, htonl(0x0A000004));
  EXPECT_EQ(entry.port_count, 4);
  EXPECT_EQ(ComSettingsPortLine(entry.ports[0]), "0,1,0,0,12,0,3,0,0");  // no line: disabled, 9600 8N1
  // Spaces around the values of the Port2 line are dropped.
  EXPECT_EQ(ComSettingsPortLine(entry.ports[1]), "1,7,1,1,16,4,0,1,2");
  // The COM value 7 becomes index 6, because COM indices start at zero.
  EXPECT_EQ(entry.ports[1].com_index, 6);
}

TEST(ComSettingsFile, ProblemsNameWhereTheyAre) {
  // An APID without the 0x prefix is not taken as hexadecimal.
  EXPECT_EQ(Read("[Summary]\nTotal_Server=1\n[Server1]\nAPID=80007200\nHWID=0x7219\nIP=10.0.0.1\n").problem,
            "[Server1] APID or HWID is not a hexadecimal number");
  EXPECT_EQ(Read("[Summary]\nTotal_Server=1\n[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.0.255\n"
                 "Port1=1,1,0,0,12,0,3,0,0\n")
                .problem,
            "");  // a host address ending in 255 is still a server address
  EXPECT_EQ(Read("[Summary]\nTotal_Server=1\n[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=255.255.255.255\n")
                .problem,
            "[Server1] IP \"255.255.255.255\" is not a server address");
  // With max_com at 128, the COM value 129 is out of range, and the problem names the server and
  // the port line.
  EXPECT_EQ(Read("[Summary]\nTotal_Server=1\n[Server1]\nAPID=0x80007200\nHWID=0x7219\nIP=10.0.0.1\n"
                 "Port1=1,129,0,0,12,0,3,0,0\n",
                 128)
                .problem,
            "[Server1] Port1: the COM value \"129\" is not a number from 1 to 128");
}

}  // namespace
}  // namespace lv::ui
