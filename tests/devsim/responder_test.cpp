// devsim's device table, responder, faults and source filter, without the
// network.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "devsim/device_table.h"
#include "devsim/faults.h"
#include "devsim/source_filter.h"
#include "devsim/udp_responder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DeviceTable, AddressSeriesSkipsNetworkAndBroadcastOctets) {
  auto series = devsim::AddressSeries(inet_addr("127.0.1.253"), 4);
  EXPECT_EQ(series, (std::vector<std::uint32_t>{inet_addr("127.0.1.253"), inet_addr("127.0.1.254"),
                                                inet_addr("127.0.2.1"), inet_addr("127.0.2.2")}));
  EXPECT_EQ(devsim::AddressSeries(inet_addr("127.0.1.1"), 512).back(), inet_addr("127.0.3.4"));
}

// A broadcast search reaches both devices; the second reply is checked byte by byte.
TEST(Responder, SearchReplyBytes) {
  auto devices = devsim::MakeDevices({inet_addr("127.0.1.1"), inet_addr("127.0.1.2")});
  const Bytes request = {0x01, 0x00, 0x00, 0x08, 0, 0, 0, 0};
  auto replies = devsim::Answer(devices, {request.data(), request.size(), inet_addr("255.255.255.255")});
  ASSERT_EQ(replies.size(), 2u);
  // 0x81, status 0, length 24, id 0, device id 0x80007200, type 0x7229 (model
  // row 2), MAC 02:4c:56:00:00:02, IP 127.0.1.2.
  const Bytes expected = {0x81, 0x00, 0x00, 0x18, 0, 0, 0, 0, 0x00, 0x72, 0x00, 0x80,
                          0x29, 0x72, 0x02, 0x4c, 0x56, 0x00, 0x00, 0x02, 127, 0, 1, 2};
  EXPECT_EQ(replies[1].bytes, expected);
  EXPECT_EQ(replies[1].device, 1);
}

// A search of length 20 carrying device 1's id, type and MAC leaves that device silent, while
// devices 0 and 2 answer.
TEST(Responder, ListedDevicesStaySilent) {
  auto devices = devsim::MakeDevices(devsim::AddressSeries(inet_addr("127.0.1.1"), 3));
  Bytes request = {0x01, 0x00, 0x00, 8 + 12, 0, 0, 0, 0};
  const auto& listed = devices[1];
  request.insert(request.end(), listed.id_bytes.begin(), listed.id_bytes.end());
  request.insert(request.end(), listed.type_bytes.begin(), listed.type_bytes.end());
  request.insert(request.end(), listed.mac.begin(), listed.mac.end());
  auto replies = devsim::Answer(devices, {request.data(), request.size(), 0xffffffffu});
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].device, 0);
  EXPECT_EQ(replies[1].device, 2);
}

TEST(Responder, DestinationSelectsTheDevices) {
  auto devices = devsim::MakeDevices(devsim::AddressSeries(inet_addr("127.0.1.1"), 3));
  const Bytes request = {0x01, 0x00, 0x00, 0x08, 0, 0, 0, 0};
  auto to = [&](const char* address) {
    return devsim::Answer(devices, {request.data(), request.size(), inet_addr(address)}).size();
  };
  EXPECT_EQ(to("127.0.1.2"), 1u);
  EXPECT_EQ(to("127.255.255.255"), 3u);
  EXPECT_EQ(to("127.0.9.9"), 0u);
  const Bytes other_key = {0x10, 0x00, 0x00, 0x14, 0, 0, 0, 0};
  EXPECT_TRUE(devsim::Answer(devices, {other_key.data(), other_key.size(), 0xffffffffu}).empty());
  EXPECT_TRUE(devsim::Answer(devices, {request.data(), 7, 0xffffffffu}).empty());
}

TEST(SourceFilter, LoopbackAndNamedPrefixesOnly) {
  devsim::SourceFilter filter;
  EXPECT_TRUE(filter.Allows(inet_addr("127.0.0.1")));
  EXPECT_TRUE(filter.Allows(inet_addr("127.200.3.4")));
  EXPECT_FALSE(filter.Allows(inet_addr("10.9.0.1")));
  EXPECT_FALSE(filter.Allows(inet_addr("192.0.2.2")));
  devsim::Prefix prefix;
  ASSERT_TRUE(devsim::ParsePrefix("10.9.0.0/24", &prefix));
  filter.Allow(prefix);
  EXPECT_TRUE(filter.Allows(inet_addr("10.9.0.1")));
  EXPECT_FALSE(filter.Allows(inet_addr("10.9.1.1")));
  for (const char* bad : {"10.9.0.0", "10.9.0.0/0", "10.9.0.0/33", "x/8", "10.9.0.0/"}) {
    EXPECT_FALSE(devsim::ParsePrefix(bad, &prefix)) << bad;
  }
}

// One plan with every fault: the first Apply drops the reply (false); the second delivers it with
// delay 30, cut to 10 bytes, key byte 0x01 and status 0xfd. A device without a plan keeps its
// reply unchanged, and the delay is reset to 0.
TEST(Faults, EachKindChangesTheReply) {
  devsim::Faults faults;
  const Bytes good(24, 0x81);
  faults.Set(0, devsim::FaultPlan{.drop_next = 1, .delay_ms = 30, .wrong_status = 0xfd,
                                  .wrong_key = true, .short_length = 10});
  Bytes reply = good;
  int delay = -1;
  EXPECT_FALSE(faults.Apply(0, &reply, &delay));
  EXPECT_TRUE(faults.Apply(0, &reply, &delay));
  EXPECT_EQ(delay, 30);
  ASSERT_EQ(reply.size(), 10u);
  EXPECT_EQ(reply[0], 0x01);
  EXPECT_EQ(reply[1], 0xfd);
  reply = good;
  EXPECT_TRUE(faults.Apply(1, &reply, &delay));  // no plan for device 1
  EXPECT_EQ(reply, good);
  EXPECT_EQ(delay, 0);
}

}  // namespace
