// The report parser on its own: a table of datagrams and the record each
// leaves, starting from a record full of a marker byte.
#include <gtest/gtest.h>

#include "lvapi/transfer/location_report.h"
#include "query_bytes.h"

namespace lvtest {
namespace {

using lvapi::location::ParseReport;
using lvapi::location::ReportParse;

// One table row. The label names the test, and each (offset, bytes) pair overlays the 64-byte
// record expected after parsing.
struct ReportCase {
  const char* what;
  Bytes datagram;
  ReportParse result;
  // (offset, bytes) written; every other byte keeps the marker.
  std::vector<std::pair<std::size_t, Bytes>> written;
};

// The four bytes every report must start with. Other first bytes, or fewer than four, give
// kNotAReport and write nothing.
Bytes Magic() { return B({'T', 'E', 'S', 'K'}); }

class ReportParserTest : public ::testing::TestWithParam<ReportCase> {};

// The record starts full of kUntouched, so a write to any byte outside the listed fields shows up
// as a mismatch with the expected overlay.
TEST_P(ReportParserTest, WritesExactlyTheFieldsOfCompleteItems) {
  const ReportCase& c = GetParam();
  Bytes record(64, kUntouched);
  EXPECT_EQ(ParseReport(c.datagram.data(), c.datagram.size(), record.data()), c.result);
  Bytes expected(64, kUntouched);
  for (const auto& [offset, bytes] : c.written) {
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(offset));
  }
  EXPECT_EQ(record, expected);
}

// Longer than the 40-byte name field, to show truncation.
const Bytes kName60 = Bytes(60, 'n');

// Each item is a type byte, a length byte, then that many data bytes. Fields: type 1 at 0 (40), 9
// at 40 (4), 2 at 44 (2), 3 at 46 (6), 4 at 52 (4), 5 at 56 (4), 6 at 60 (2). Short fixed items
// are skipped, long ones write only their field size, and unknown types are skipped by length. A
// truncated last item or a lone type byte is ignored, yet earlier items remain and the result
// stays kOk.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportParserTest,
    ::testing::Values(
        ReportCase{"a lone address", Cat({Magic(), B({5, 4, 10, 0, 0, 7})}), ReportParse::kOk,
                   {{56, B({10, 0, 0, 7})}}},
        ReportCase{"another magic", B({'T', 'E', 'S', 'T', 5, 4, 1, 2, 3, 4}),
                   ReportParse::kNotAReport, {}},
        ReportCase{"three bytes", B({'T', 'E', 'S'}), ReportParse::kNotAReport, {}},
        ReportCase{"empty", {}, ReportParse::kNotAReport, {}},
        ReportCase{"the magic alone", Magic(), ReportParse::kOk, {}},
        ReportCase{"every known item",
                   Cat({Magic(), B({1, 3, 'a', 'b', 'c'}), B({9, 4, 0, 0x72, 0, 0x80}),
                        B({2, 2, 0x19, 0x72}), B({3, 6, 2, 0x4c, 0x56, 0, 0, 1}),
                        B({4, 4, 1, 2, 3, 4}), B({5, 4, 127, 0, 1, 1}), B({6, 2, 9, 8})}),
                   ReportParse::kOk,
                   {{0, Text("abc", 40)},
                    {40, B({0, 0x72, 0, 0x80})},
                    {44, B({0x19, 0x72})},
                    {46, B({2, 0x4c, 0x56, 0, 0, 1})},
                    {52, B({1, 2, 3, 4})},
                    {56, B({127, 0, 1, 1})},
                    {60, B({9, 8})}}},
        ReportCase{"an unknown item is skipped by its length",
                   Cat({Magic(), B({7, 3, 5, 4, 9}), B({6, 2, 1, 2})}), ReportParse::kOk,
                   {{60, B({1, 2})}}},
        ReportCase{"a 60-byte name fills 40 bytes only", Cat({Magic(), B({1, 60}), kName60}),
                   ReportParse::kOk, {{0, Bytes(40, 'n')}}},
        ReportCase{"a short name is zero-padded", Cat({Magic(), B({1, 1, 'x'})}), ReportParse::kOk,
                   {{0, Text("x", 40)}}},
        ReportCase{"an empty name clears the field", Cat({Magic(), B({1, 0})}), ReportParse::kOk,
                   {{0, Bytes(40, 0)}}},
        ReportCase{"a fixed item shorter than its field is not applied",
                   Cat({Magic(), B({5, 2, 1, 2}), B({6, 2, 3, 4})}), ReportParse::kOk,
                   {{60, B({3, 4})}}},
        ReportCase{"a longer fixed item gives its field size",
                   Cat({Magic(), B({6, 4, 1, 2, 3, 4})}), ReportParse::kOk, {{60, B({1, 2})}}},
        ReportCase{"a truncated last item is not applied",
                   Cat({Magic(), B({6, 2, 1, 2}), B({5, 4, 9, 9})}), ReportParse::kOk,
                   {{60, B({1, 2})}}},
        ReportCase{"a lone type byte at the end is not read",
                   Cat({Magic(), B({6, 2, 1, 2}), B({5})}), ReportParse::kOk, {{60, B({1, 2})}}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores. Every other character becomes
      // '_', so "a 60-byte name fills 40 bytes only" becomes a_60_byte_name_fills_40_bytes_only.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace lvtest
