// The queries' edge cases: argument checks, port-table counting, the paged
// connection table and its end, outputs left alone on failure, the
// digital I/O channels and the device's identity check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <functional>

#include "devsim/model/device_settings.h"
#include "tests/lvapi/lvapi_fixture.h"
#include "tests/lvapi/query_bytes.h"

namespace lvtest {
namespace {

using devsim::FaultPlan;
using devsim::model::DeviceSettings;

class QueryEdgeTest : public LvapiTest {
 protected:
  // Starts a single device and attaches to it using the short timeout that most of the edge tests
  // want.
  int32_t Device0(int timeout_ms = 100, int retries = 1) {
    StartDevices(1);
    return Attach(RecordOf(0), timeout_ms, retries);
  }
  // Each entry's local port is its index plus one, so the position of an entry is readable from
  // the output. States cycle through 1..7. page_size sets how many entries the device puts in one
  // page of the paged form.
  void Connections(int count, int page_size = 64) {
    engine_->ModifySettings(0, [=](DeviceSettings& s) {
      s.connection_count = count;
      s.netstat_page_size = page_size;
      for (int i = 0; i < count; ++i) {
        s.connections[i] = {};
        s.connections[i].local_port = static_cast<std::uint16_t>(i + 1);
        s.connections[i].state = static_cast<std::uint8_t>(i % 7 + 1);
      }
    });
  }
  // Datagrams of queries that reached devsim. Searches are left out: other
  // programs' searches on this host's loopback may reach it too.
  std::size_t Traffic() {
    std::size_t count = 0;
    for (const auto& d : engine_->Log().Snapshot()) {
      // Masking with 0x7f clears the reply bit 0x80, so both search requests and search replies
      // (key 1) are left out of the count.
      if (!d.bytes.empty() && (d.bytes[0] & 0x7f) != 0x01) ++count;
    }
    return count;
  }

};

// --- argument checks -----------------------------------------------------------

struct BadCall {
  const char* name;
  // call receives the handle and a buffer. Buf fills the buffer before the call, so a call that
  // passes only nullptr leaves the buffer empty.
  std::function<int32_t(int32_t h, Bytes* out)> call;
};

// This makes gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const BadCall& c, std::ostream* out) { *out << c.name; }

std::uint8_t* Buf(Bytes* out) {
  // 4096 bytes of kUntouched cover every output here, so any byte the library writes shows up as a
  // difference.
  out->assign(4096, kUntouched);
  return out->data();
}
int32_t* I32(Bytes* out) { return reinterpret_cast<int32_t*>(Buf(out)); }

// Each entry breaks exactly one rule while its other arguments stay usable. The rules cover a null
// output pointer, a table maximum outside 1..256 (1..64 for the interface table), and a port or
// interface number out of range.
const BadCall kBadArguments[] = {
    {"Name_null", [](int32_t h, Bytes*) { return dsc_GetName(h, nullptr); }},
    {"TimeZone_second_null", [](int32_t h, Bytes* o) { return dsc_GetTimeZone(h, I32(o), nullptr); }},
    {"Alert_third_null", [](int32_t h, Bytes* o) {
       // p and p + 1 point into the buffer; only the third pointer is null.
       auto* p = reinterpret_cast<uint16_t*>(Buf(o));
       return dsc_GetAlert(h, p, p + 1, nullptr);
     }},
    {"Netstat_max_0", [](int32_t h, Bytes* o) { return dsc_GetNetstat(h, 0, I32(o), o->data() + 4); }},
    {"Netstat_max_257", [](int32_t h, Bytes* o) { return dsc_GetNetstat(h, 257, I32(o), o->data() + 4); }},
    {"Netstat_count_null", [](int32_t h, Bytes* o) { return dsc_GetNetstat(h, 4, nullptr, Buf(o)); }},
    {"NetstatEx_max_0", [](int32_t h, Bytes* o) { return dsc_GetNetstat_ex(h, 0, I32(o), o->data() + 4); }},
    {"NetstatEx_max_257", [](int32_t h, Bytes* o) { return dsc_GetNetstat_ex(h, 257, I32(o), o->data() + 4); }},
    {"NetstatEx_entries_null", [](int32_t h, Bytes* o) { return dsc_GetNetstat_ex(h, 4, I32(o), nullptr); }},
    {"IfConfig_max_0", [](int32_t h, Bytes* o) { return dsc_GetIfConfig(h, 0, I32(o), o->data() + 4); }},
    {"IfConfig_max_65", [](int32_t h, Bytes* o) { return dsc_GetIfConfig(h, 65, I32(o), o->data() + 4); }},
    {"IP_iface_65", [](int32_t h, Bytes* o) { return dsc_GetIP(h, 65, reinterpret_cast<uint32_t*>(Buf(o))); }},
    {"IP_iface_254", [](int32_t h, Bytes* o) { return dsc_GetIP(h, 254, reinterpret_cast<uint32_t*>(Buf(o))); }},
    {"IPConfig_iface_minus_1", [](int32_t h, Bytes* o) { return dsc_GetIPConfig(h, -1, I32(o)); }},
    {"DNS_second_null", [](int32_t h, Bytes* o) {
       return dsc_GetDNS(h, 255, reinterpret_cast<uint32_t*>(Buf(o)), nullptr);
     }},
    {"OpMode_port_17", [](int32_t h, Bytes* o) { return dsc_GetOpMode(h, 17, I32(o)); }},
    {"OpMode_port_minus_1", [](int32_t h, Bytes* o) { return dsc_GetOpMode(h, -1, I32(o)); }},
    {"IOCtl_null", [](int32_t h, Bytes*) { return dsc_GetSerialIOCtl(h, 1, 0, nullptr); }},
    {"TCPClientMode_port_0", [](int32_t h, Bytes* o) { return dsc_GetTCPClientMode(h, 0, Buf(o)); }},
    {"TCPClientMode_port_17", [](int32_t h, Bytes* o) { return dsc_GetTCPClientMode(h, 17, Buf(o)); }},
    {"IPFilter_mode_null", [](int32_t h, Bytes* o) { return dsc_GetIPFilter(h, 0, nullptr, Buf(o)); }},
    {"PortAlert_port_17", [](int32_t h, Bytes* o) {
       return dsc_GetPortAlert(h, 17, reinterpret_cast<uint32_t*>(Buf(o)));
     }},
    {"DIOMode_first_plus_count_5", [](int32_t h, Bytes* o) { return dsc_GetDIOMode(h, 3, 2, I32(o)); }},
    // A negative first or count must not pass as first + count <= 4.
    {"DIOMode_first_minus_1", [](int32_t h, Bytes* o) { return dsc_GetDIOMode(h, -1, 2, I32(o)); }},
    {"DIOState_count_minus_1", [](int32_t h, Bytes* o) { return dsc_GetDIOState(h, 2, -1, I32(o)); }},
    {"DIOState_null", [](int32_t h, Bytes*) { return dsc_GetDIOState(h, 0, 1, nullptr); }},
    {"MaxDIO_null", [](int32_t h, Bytes*) { return dsc_GetMaxDIO(h, nullptr); }},
};

class QueryBadArgument : public QueryEdgeTest, public ::testing::WithParamInterface<BadCall> {};

// A rejected argument must be caught before anything is sent or written: the result is -5, the
// buffer is unchanged, and devsim logs no query datagram.
TEST_P(QueryBadArgument, GivesMinus5AndSendsAndWritesNothing) {
  int32_t handle = Device0();
  Bytes out;
  EXPECT_EQ(GetParam().call(handle, &out), -5);
  // For the entries that pass only nullptr, out stays empty, and it compares equal to an empty
  // untouched buffer.
  EXPECT_EQ(out, Bytes(out.size(), kUntouched));
  EXPECT_EQ(Traffic(), 0u);
}

// The lambda names each instance after its table entry, for example
// Table/QueryBadArgument.Netstat_max_0.
INSTANTIATE_TEST_SUITE_P(Table, QueryBadArgument, ::testing::ValuesIn(kBadArguments),
                         [](const auto& info) { return std::string(info.param.name); });

// Every export checks its handle, the digital I/O ones included.
const BadCall kEveryExport[] = {
    {"Locate", [](int32_t h, Bytes*) { return dsc_Locate(h, 1); }},
    {"GetName", [](int32_t h, Bytes* o) { return dsc_GetName(h, reinterpret_cast<char*>(Buf(o))); }},
    {"GetFsInfo", [](int32_t h, Bytes* o) { return dsc_GetFsInfo(h, Buf(o)); }},
    {"GetWatchdog", [](int32_t h, Bytes* o) { return dsc_GetWatchdog(h, I32(o)); }},
    {"GetAPInfo", [](int32_t h, Bytes* o) { return dsc_GetAPInfo(h, reinterpret_cast<_APINFO*>(Buf(o))); }},
    {"GetSNMP", [](int32_t h, Bytes* o) { return dsc_GetSNMP(h, Buf(o)); }},
    {"GetNetstat", [](int32_t h, Bytes* o) { return dsc_GetNetstat(h, 4, I32(o), o->data() + 4); }},
    {"GetNetstat_ex", [](int32_t h, Bytes* o) { return dsc_GetNetstat_ex(h, 4, I32(o), o->data() + 4); }},
    {"GetIfConfig", [](int32_t h, Bytes* o) { return dsc_GetIfConfig(h, 4, I32(o), o->data() + 4); }},
    {"GetDNS", [](int32_t h, Bytes* o) {
       // Both pointers are valid, so only the handle can cause the rejection.
       auto* p = reinterpret_cast<uint32_t*>(Buf(o));
       return dsc_GetDNS(h, 255, p, p + 1);
     }},
    {"GetOpMode", [](int32_t h, Bytes* o) { return dsc_GetOpMode(h, 0, I32(o)); }},
    {"GetIPFilter", [](int32_t h, Bytes* o) { return dsc_GetIPFilter(h, 0, I32(o), o->data() + 4); }},
    {"GetPortAlert", [](int32_t h, Bytes* o) { return dsc_GetPortAlert(h, 0, reinterpret_cast<uint32_t*>(Buf(o))); }},
    {"GetMaxDIO", [](int32_t h, Bytes* o) { return dsc_GetMaxDIO(h, I32(o)); }},
    {"GetDIOMode", [](int32_t h, Bytes* o) { return dsc_GetDIOMode(h, 0, 4, I32(o)); }},
    {"GetDIOState", [](int32_t h, Bytes* o) { return dsc_GetDIOState(h, 0, 4, I32(o)); }},
};

class QueryBadHandle : public QueryEdgeTest, public ::testing::WithParamInterface<BadCall> {};

// -1 lies below the table and 512 above it; the detached handle was valid until dsc_Detach, so all
// three must be rejected in the same way.
TEST_P(QueryBadHandle, MinusOne512AndDetachedGiveMinus5) {
  int32_t detached = Device0();
  ASSERT_EQ(dsc_Detach(detached), 1);
  for (int32_t handle : {-1, 512, detached}) {
    Bytes out;
    EXPECT_EQ(GetParam().call(handle, &out), -5) << "handle " << handle;
    EXPECT_EQ(out, Bytes(out.size(), kUntouched));
  }
  EXPECT_EQ(Traffic(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, QueryBadHandle, ::testing::ValuesIn(kEveryExport),
                         [](const auto& info) { return std::string(info.param.name); });

// --- port tables -----------------------------------------------------------------

TEST_F(QueryEdgeTest, TwentyPortsFillSixteenEntriesForPortZero) {
  int32_t handle = Device0();
  engine_->ModifySettings(0, [](DeviceSettings& s) {
    // Only 16 entries fit in one reply. Op modes of i - 8 make the first eight negative, which
    // checks that the signed byte is sign-extended into int32_t.
    s.port_count = 20;
    for (int i = 0; i < devsim::model::kStoredPorts; ++i) s.ports[i].op_mode = static_cast<std::int8_t>(i - 8);
  });
  int32_t modes[20];
  std::fill(std::begin(modes), std::end(modes), -99);
  ASSERT_EQ(dsc_GetOpMode(handle, 0, modes), 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(modes[i], i - 8) << i;  // sign-extended
  for (int i = 16; i < 20; ++i) EXPECT_EQ(modes[i], -99) << i;
  // Payload byte 20 of the first 0x41 request carries the requested port, which is 0 here.
  EXPECT_EQ(engine_->Log().Received(0x41)[0].bytes[20], 0);

  std::fill(std::begin(modes), std::end(modes), -99);
  ASSERT_EQ(dsc_GetOpMode(handle, 3, modes), 1);
  // For a nonzero port the reply holds one entry, with port numbers counted from 1: port 3 is
  // stored entry 2, so the expected mode is 2 - 8 = -6.
  EXPECT_EQ(modes[0], 3 - 1 - 8);  // the first entry of the reply: port 3's
  EXPECT_EQ(modes[1], -99);
  EXPECT_EQ(engine_->Log().Received(0x41)[1].bytes[20], 3);
}

TEST_F(QueryEdgeTest, IoCtlOutputBytesSixAndSevenStayZero) {
  int32_t handle = Device0();
  // Wire bytes 6 and 7 that are not zero do not reach the caller.
  engine_->DeviceFaults().SetRewrite(0, [](Bytes* reply) {
    // 0xb1 is the reply to key 0x31; the rewrite sets bytes 6 and 7 of the output, which start at
    // offset 24 of the datagram.
    if ((*reply)[0] == 0xb1) (*reply)[24 + 6] = (*reply)[24 + 7] = 0x5a;
  });
  Bytes out(8, kUntouched);
  ASSERT_EQ(dsc_GetSerialIOCtl(handle, 1, 0, out.data()), 1);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(out[7], 0);
}

TEST_F(QueryEdgeTest, PortTableTakesOnlyEntriesThatArrived) {
  int32_t handle = Device0();
  engine_->ModifySettings(0, [](DeviceSettings& s) { s.port_count = 3; });
  // The count says 16, but three entries came.
  engine_->DeviceFaults().SetRewrite(0, [](Bytes* reply) { (*reply)[21] = 16; });
  int32_t modes[16];
  std::fill(std::begin(modes), std::end(modes), -99);
  ASSERT_EQ(dsc_GetOpMode(handle, 0, modes), 1);
  EXPECT_EQ(modes[2], 2);
  EXPECT_EQ(modes[3], -99);
}

// --- connection tables -------------------------------------------------------------

TEST_F(QueryEdgeTest, NetstatCountIsTheSmallerOfMaximumAndTable) {
  // The count written is the smaller of the maximum and the table size: a maximum of 256 gives 10
  // for a 10-entry table, and a maximum of 4 gives 4.
  int32_t handle = Device0();
  Connections(10);
  int32_t count = -1;
  Bytes entries(256 * 16, kUntouched);
  ASSERT_EQ(dsc_GetNetstat(handle, 256, &count, entries.data()), 1);
  EXPECT_EQ(count, 10);
  ASSERT_EQ(dsc_GetNetstat(handle, 4, &count, entries.data()), 1);
  EXPECT_EQ(count, 4);
}

TEST_F(QueryEdgeTest, TwoHundredConnectionsThroughBothForms) {
  int32_t handle = Device0();
  // With 64 entries per page, 200 connections take four pages (64 + 64 + 64 + 8), which is four
  // requests.
  Connections(200, 64);
  int32_t count = -1;
  Bytes single(256 * 16, kUntouched);
  ASSERT_EQ(dsc_GetNetstat(handle, 256, &count, single.data()), 1);
  ASSERT_EQ(count, 200);
  Bytes paged(256 * 16, kUntouched);
  count = -1;
  ASSERT_EQ(dsc_GetNetstat_ex(handle, 256, &count, paged.data()), 1);
  ASSERT_EQ(count, 200);
  // Both forms give the same 200 entries; the paged one zeroes the rest.
  EXPECT_TRUE(std::equal(single.begin(), single.begin() + 200 * 16, paged.begin()));
  // The paged form zeroes the 256 - 200 = 56 entries it did not fill, 16 bytes each.
  EXPECT_EQ(Bytes(paged.begin() + 200 * 16, paged.end()), Bytes(56 * 16, 0));
  // Entries are 16 bytes long and the local port sits at offset 8; entry 199 holds port 199 + 1 =
  // 200.
  EXPECT_EQ(paged[199 * 16 + 8], 200);  // local port of the last entry
  // Remaining count (big-endian) and page (little-endian) of each request;
  // the next page is the reply's page value + 1.
  auto requests = engine_->Log().Received(0x1d);
  ASSERT_EQ(requests.size(), 4u);
  // Worked through: the first request asks for 256 (bytes 1,0) from page 0. The next asks for 256
  // - 64 = 192 from page 2, so the first reply said page 1. The remaining count then falls by 64
  // per page, to 128 and then 64.
  const Bytes expected[] = {B({1, 0, 0, 0}), B({0, 192, 2, 0}), B({0, 128, 3, 0}), B({0, 64, 4, 0})};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Bytes(requests[i].bytes.begin() + 20, requests[i].bytes.end()), expected[i]) << i;
  }
}

TEST_F(QueryEdgeTest, PagedTableStopsAtTheMaximum) {
  int32_t handle = Device0();
  Connections(200, 64);
  int32_t count = -1;
  Bytes entries(100 * 16, kUntouched);
  ASSERT_EQ(dsc_GetNetstat_ex(handle, 100, &count, entries.data()), 1);
  EXPECT_EQ(count, 100);
  auto requests = engine_->Log().Received(0x1d);
  ASSERT_EQ(requests.size(), 2u);
  // After one page of 64, only 100 - 64 = 36 entries are still wanted; that second request is the
  // last one.
  EXPECT_EQ(Bytes(requests[1].bytes.begin() + 20, requests[1].bytes.end()), B({0, 36, 2, 0}));
}

TEST_F(QueryEdgeTest, PagedTableStopsOnAPageThatAddsNothing) {
  int32_t handle = Device0();
  Connections(5);
  // A device that always announces another page and never sends an entry.
  engine_->DeviceFaults().SetRewrite(0, [](Bytes* reply) {
    // The rewritten reply is only a header and four payload bytes, so it carries no entries while
    // still pointing on to another page.
    reply->resize(24);
    (*reply)[2] = 0;
    (*reply)[3] = 24;
    (*reply)[20] = (*reply)[21] = 0;
    (*reply)[22] = 7;
    (*reply)[23] = 0;
  });
  int32_t count = -1;
  Bytes entries(16 * 16, kUntouched);
  ASSERT_EQ(dsc_GetNetstat_ex(handle, 16, &count, entries.data()), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(entries, Bytes(16 * 16, 0));
  // One request only: a page that adds no entry ends the loop, so a device like this one cannot
  // keep the library asking forever.
  EXPECT_EQ(engine_->Log().Received(0x1d).size(), 1u);
}

// --- outputs on failure ------------------------------------------------------------

TEST_F(QueryEdgeTest, FailedQueriesWriteNoOutput) {
  int32_t handle = Device0(30, 1);
  // Dropping the next 1000 datagrams makes every query below time out with -2.
  engine_->DeviceFaults().Set(0, FaultPlan{.drop_next = 1000});
  Bytes out(512, kUntouched);
  auto* i32 = reinterpret_cast<int32_t*>(out.data());
  auto* u16 = reinterpret_cast<uint16_t*>(out.data());
  EXPECT_EQ(dsc_GetDebug(handle, i32), -2);
  EXPECT_EQ(dsc_GetConsole(handle, i32), -2);
  EXPECT_EQ(dsc_GetTime(handle, out.data()), -2);
  EXPECT_EQ(dsc_GetTimeServer(handle, reinterpret_cast<char*>(out.data())), -2);
  EXPECT_EQ(dsc_GetTimeZone(handle, i32, i32 + 1), -2);
  EXPECT_EQ(dsc_GetDNS(handle, 255, reinterpret_cast<uint32_t*>(i32), reinterpret_cast<uint32_t*>(i32 + 1)), -2);
  EXPECT_EQ(dsc_GetSNMP(handle, out.data()), -2);
  EXPECT_EQ(dsc_GetMailAlert(handle, out.data()), -2);
  EXPECT_EQ(dsc_GetAlert(handle, u16, u16 + 1, u16 + 2), -2);
  EXPECT_EQ(dsc_GetOpMode(handle, 0, i32), -2);
  EXPECT_EQ(dsc_GetNetstat(handle, 8, i32, out.data() + 4), -2);
  // Every failed query leaves its outputs exactly as the caller set them.
  EXPECT_EQ(out, Bytes(512, kUntouched));
}

TEST_F(QueryEdgeTest, PagedTableFailingOnItsSecondPageWritesNothing) {
  int32_t handle = Device0(30, 1);
  Connections(100, 64);
  // The counter is held in a shared_ptr so the rewrite owns its own reference, and it is atomic
  // because the rewrite runs in the engine and not on the test thread.
  auto replies = std::make_shared<std::atomic<int>>(0);
  engine_->DeviceFaults().SetRewrite(0, [replies](Bytes* reply) {
    // From the second reply on, the status byte is set to 0xfd. The library does not take that
    // reply as an answer, so it waits until the timeout.
    if (++*replies > 1) (*reply)[1] = 0xfd;  // refused: the library waits in vain
  });
  int32_t count = -1;
  Bytes entries(100 * 16, kUntouched);
  EXPECT_EQ(dsc_GetNetstat_ex(handle, 100, &count, entries.data()), -2);
  // The first page arrived, yet neither the count nor the entries were written. The paged result
  // is passed to the caller only once the whole table has come in.
  EXPECT_EQ(count, -1);
  EXPECT_EQ(entries, Bytes(100 * 16, kUntouched));
  EXPECT_EQ(engine_->Log().Received(0x1d).size(), 2u);
}

TEST_F(QueryEdgeTest, FailedIfConfigWritesACountOfZeroOnly) {
  int32_t handle = Device0(30, 1);
  engine_->DeviceFaults().Set(0, FaultPlan{.drop_next = 1000});
  int32_t count = -1;
  Bytes entries(64 * 16, kUntouched);
  EXPECT_EQ(dsc_GetIfConfig(handle, 64, &count, entries.data()), -2);
  // Unlike the other queries, a failed interface table sets the count to zero, while the entry
  // area stays untouched.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(entries, Bytes(64 * 16, kUntouched));
}

// --- texts, digital I/O, identity ----------------------------------------------------

TEST_F(QueryEdgeTest, LongNameIsCutTo39CharactersAndTerminated) {
  int32_t handle = Device0();
  engine_->DeviceFaults().SetRewrite(0, [](Bytes* reply) {
    // 0x90 is the reply to key 0x10. The rewrite fills the 40-byte name field that starts at
    // offset 20 with no terminator.
    if ((*reply)[0] == 0x90) std::memset(reply->data() + 20, 'x', 40);
  });
  char name[41];
  std::memset(name, kUntouched, sizeof name);
  ASSERT_EQ(dsc_GetName(handle, name), 1);
  EXPECT_EQ(std::string(name), std::string(39, 'x'));
  // The output takes 39 characters plus a NUL, so byte 40 of the caller's buffer is never written.
  EXPECT_EQ(static_cast<std::uint8_t>(name[40]), kUntouched);
}

TEST_F(QueryEdgeTest, MaxDioTestsTheTypeWordsSecondByte) {
  StartDevices(1);
  struct Case {
    std::uint8_t type_bytes[2];
    int32_t channels;
  };
  // Each type word is written in the order its bytes sit in memory. Only a second byte of 0x72
  // yields 4 channels, whatever the first byte is; 0x72 in the first byte alone gives 0.
  for (const Case& c : {Case{{0x19, 0x72}, 4}, Case{{0x00, 0x72}, 4}, Case{{0x72, 0x19}, 0},
                        Case{{0x00, 0x42}, 0}}) {
    _DS_INFO info = RecordOf(0);
    std::memcpy(&info.dev_type, c.type_bytes, 2);
    int32_t handle = Attach(info);
    int32_t channels = -1;
    ASSERT_EQ(dsc_GetMaxDIO(handle, &channels), 1);
    EXPECT_EQ(channels, c.channels) << int(c.type_bytes[0]) << "," << int(c.type_bytes[1]);
  }
  // The channel count comes from the attach record alone, so no query reaches the device.
  EXPECT_EQ(Traffic(), 0u);
}

TEST_F(QueryEdgeTest, DioCountZeroAsksAndWritesNothing) {
  int32_t handle = Device0();
  int32_t states[4] = {-9, -9, -9, -9};
  // A count of zero still sends a request and still succeeds, but it writes no state.
  ASSERT_EQ(dsc_GetDIOState(handle, 4, 0, states), 1);
  EXPECT_EQ(states[0], -9);
  auto requests = engine_->Log().Received(0x63);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(Bytes(requests[0].bytes.begin() + 20, requests[0].bytes.end()), B({0, 4, 0}));
}

TEST_F(QueryEdgeTest, DeviceAnswersOnlyItsOwnIdentity) {
  StartDevices(1);
  struct Change {
    const char* name;
    std::function<void(_DS_INFO&)> apply;
  };
  // Each change alters one field of the identity that the request carries.
  for (const Change& change : {Change{"id", [](_DS_INFO& i) { i.dev_id ^= 1; }},
                               Change{"type", [](_DS_INFO& i) { i.dev_type ^= 0x0100; }},
                               Change{"mac", [](_DS_INFO& i) { i.mac[0] ^= 0x80; }}}) {
    _DS_INFO info = RecordOf(0);
    change.apply(info);
    int32_t handle = Attach(info, 30, 1);
    char name[40];
    EXPECT_EQ(dsc_GetName(handle, name), -2) << change.name;
  }
  // All three requests reached the device, yet none got a reply. The library sees only silence,
  // which is why each call gives -2.
  EXPECT_EQ(engine_->Log().Received(0x10).size(), 3u);
  EXPECT_TRUE(SentReplies(0x10).empty());
}

TEST_F(QueryEdgeTest, UnknownPortOrInterfaceIsRefused) {
  int32_t handle = Device0(30, 1);
  int32_t mode = -1;
  uint32_t ip = 0;
  // The device has only port 1 and one interface. It answers these requests with a refusal, and
  // the library gives -2 for them.
  EXPECT_EQ(dsc_GetOpMode(handle, 2, &mode), -2);  // one port only
  EXPECT_EQ(dsc_GetIP(handle, 3, &ip), -2);        // one interface only
  // Each call waits until at least one reply of its key appears in devsim's log, because devsim
  // logs a reply only after sending it.
  auto refusals = SentReplies(0x41, 1);
  auto more = SentReplies(0x21, 1);
  refusals.insert(refusals.end(), more.begin(), more.end());
  ASSERT_EQ(refusals.size(), 2u);
  // 0xfb is the status byte devsim puts in a refused reply.
  for (const auto& d : refusals) EXPECT_EQ(d.bytes[1], 0xfb);
}

}  // namespace
}  // namespace lvtest
