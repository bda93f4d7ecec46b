/*
 * Tests the win.ini [Ports] line for one COM port. FormatPortsLine and WritePortSettings turn a
 * port's five setting indexes into a line of the form "baud,parity,data,stop[,flow]".
 * ParsePortsLine and ReadPortSettings turn such a line back into indexes, and any item they cannot
 * use reads as its default. When the line is missing, ReadPortSettings reads the defaults and
 * writes them back to the file.
 */
#include "lvadmin/commap/winini_ports.h"

#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "tests/support/temp_store.h"

using namespace lv::commap;

namespace {

struct LineCase {
  int baud, parity, data, stop, flow;
  const char* line;
};

// From these lines: baud indexes 0, 5, 12, 13 and 16 give 50, 300, 9600, 19200 and 115200. Parity
// 0 to 4 gives n, o, e, m, s, and data 0 to 3 gives 5 to 8 bits. Stop 0, 1 and 2 give "1", "1.5"
// and "2 ". Flow 0, 1 and 2 append " ", ",p" and ",x", so stop 2 with flow 0 ends in "2  ".
const LineCase kWritten[] = {
    {12, 0, 3, 0, 0, "9600,n,8,1 "},
    {13, 2, 2, 2, 2, "19200,e,7,2 ,x"},
    {16, 1, 0, 1, 1, "115200,o,5,1.5,p"},
    {0, 3, 1, 2, 0, "50,m,6,2  "},
    {5, 4, 3, 0, 2, "300,s,8,1,x"},
};

// Only the five setting indexes are set; every other field keeps ComMapPort's default.
ComMapPort Port(const LineCase& c) {
  ComMapPort port;
  port.baud_index = c.baud;
  port.parity = c.parity;
  port.data_bits = c.data;
  port.stop_bits = c.stop;
  port.flow = c.flow;
  return port;
}

void ExpectSettings(const ComMapPort& port, int baud, int parity, int data, int stop, int flow, const char* line) {
  EXPECT_EQ(port.baud_index, baud) << line;
  EXPECT_EQ(port.parity, parity) << line;
  EXPECT_EQ(port.data_bits, data) << line;
  EXPECT_EQ(port.stop_bits, stop) << line;
  EXPECT_EQ(port.flow, flow) << line;
}

std::string StoredLine(const char* key) {
  char buffer[128] = {};
  GetProfileStringA("Ports", key, "<none>", buffer, sizeof buffer);
  return buffer;
}

}  // namespace

TEST(WinIniPorts, LinesAreWrittenExactlyAndReadBack) {
  lvtest::ScopedStore store;
  for (const LineCase& c : kWritten) {
    ASSERT_TRUE(WritePortSettings(7, Port(c)));
    // The stored line has to match exactly, trailing blanks included, before it is read back.
    EXPECT_EQ(StoredLine("COM7:"), c.line);
    ComMapPort read;
    ASSERT_TRUE(ReadPortSettings(7, read));
    ExpectSettings(read, c.baud, c.parity, c.data, c.stop, c.flow, c.line);
  }
}

TEST(WinIniPorts, ParsesHandWrittenLines) {
  struct {
    const char* line;
    int baud, parity, data, stop, flow;
  } cases[] = {
      {"19200,e,7,2,x", 13, 2, 2, 2, 2},
      {" 4800 , o , 7 , 1.5 , p ", 10, 1, 2, 1, 1},
      {"14400,E,9,3,y", 12, 0, 3, 0, 0},  // unknown rate, upper case, out of range
      {"57600", 15, 0, 3, 0, 0},
      {"abc,n,8,1", 12, 0, 3, 0, 0},
      {"0000115200,n,8,1", 16, 0, 3, 0, 0},      // leading zeros do not change the rate
      {"99999999999999999999,o", 12, 1, 3, 0, 0},  // no rate of the table, however long
  };
  for (const auto& c : cases) {
    ComMapPort port;
    // ParsePortsLine is given a freshly constructed port, so the defaults checked come from the
    // parser itself.
    ParsePortsLine(c.line, port);
    ExpectSettings(port, c.baud, c.parity, c.data, c.stop, c.flow, c.line);
  }
}

TEST(WinIniPorts, MissingLineIsReadAsDefaultAndWrittenBack) {
  lvtest::ScopedStore store;
  ComMapPort port;
  // A value other than the default is set first, to prove that a missing line overwrites it with
  // index 12.
  port.baud_index = 3;
  ASSERT_TRUE(ReadPortSettings(12, port));
  EXPECT_EQ(port.baud_index, 12);
  EXPECT_EQ(port.data_bits, 3);
  // The default line is written back without the trailing blank that FormatPortsLine adds.
  EXPECT_EQ(StoredLine("COM12:"), "9600,n,8,1");
}

TEST(WinIniPorts, OutOfRangeSettingsWriteTheDefaults) {
  lvtest::ScopedStore store;
  ComMapPort port;
  port.baud_index = 40;
  port.parity = 9;
  port.data_bits = -1;
  port.stop_bits = 3;
  port.flow = 7;
  // Each setting that is out of range falls back to its own default, which gives the same line as
  // kWritten's first case.
  EXPECT_EQ(FormatPortsLine(port), "9600,n,8,1 ");
}
