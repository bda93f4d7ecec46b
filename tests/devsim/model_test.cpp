// devsim's settings model and its query answers, without the network.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "devsim/device_table.h"
#include "devsim/model/device_settings.h"
#include "devsim/model/query_encoders.h"
#include "devsim/udp_responder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using devsim::model::DeviceSettings;

class ModelTest : public ::testing::Test {
 protected:
  ModelTest()
      : devices_(devsim::MakeDevices(devsim::AddressSeries(inet_addr("127.0.1.1"), 2))) {
    for (int i = 0; i < 2; ++i) {
      settings_[i] = devsim::model::DefaultSettings("LV-7210S", i, devices_[static_cast<std::size_t>(i)].addr);
    }
  }

  // A query to device i with its own identity and the payload.
  Bytes Query(int i, std::uint8_t key, const Bytes& payload) const {
    const devsim::Device& d = devices_[static_cast<std::size_t>(i)];
    // Header: key, two zero bytes, a length byte of 20 plus the payload, four zero bytes; then id,
    // type and MAC complete the 20 bytes before the payload.
    Bytes request = {key, 0, 0, static_cast<std::uint8_t>(20 + payload.size()), 0, 0, 0, 0};
    request.insert(request.end(), d.id_bytes.begin(), d.id_bytes.end());
    request.insert(request.end(), d.type_bytes.begin(), d.type_bytes.end());
    request.insert(request.end(), d.mac.begin(), d.mac.end());
    request.insert(request.end(), payload.begin(), payload.end());
    return request;
  }

  std::vector<devsim::Reply> Send(const Bytes& request, std::uint32_t destination) {
    return devsim::Answer(devices_, {request.data(), request.size(), destination},
                          [this](int i) -> const DeviceSettings& { return settings_[i]; });
  }

  Bytes Encode(int i, std::uint8_t key, const Bytes& payload) {
    Bytes request = Query(i, key, payload);
    auto reply = devsim::model::EncodeQuery(settings_[i], request.data(), request.size());
    // An encoder that declines to answer yields an empty vector.
    return reply ? *reply : Bytes{};
  }

  std::vector<devsim::Device> devices_;
  DeviceSettings settings_[2];
};

// Device index 1 gets the suffix "-2", its own address on its one interface, one port "Port1" in
// op mode 2 and three connections.
TEST_F(ModelTest, FactorySettingsArePlausible) {
  const DeviceSettings& s = settings_[1];
  EXPECT_STREQ(s.name, "LV-7210S-2");
  EXPECT_EQ(s.interface_count, 1);
  EXPECT_EQ(s.interfaces[0].ip, inet_addr("127.0.1.2"));
  EXPECT_EQ(s.port_count, 1);
  EXPECT_STREQ(s.ports[0].name, "Port1");
  EXPECT_EQ(s.ports[0].op_mode, 2);
  EXPECT_EQ(s.connection_count, 3);
  EXPECT_EQ(s.fs_info[0], 1);
}

// Key 0x10 is answered with key 0x90 and length 60, but only when sent to the device's own
// address, carrying its exact identity, in at least 20 bytes.
TEST_F(ModelTest, OnlyTheAddressedDeviceWithItsOwnIdentityAnswers) {
  Bytes request = Query(1, 0x10, {});
  auto replies = Send(request, inet_addr("127.0.1.2"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].device, 1);
  Bytes header(replies[0].bytes.begin(), replies[0].bytes.begin() + 20);
  Bytes expected = {0x90, 0, 0, 60, 0, 0, 0, 0};
  // Bytes 8 to 19 of the request, the identity, are echoed after the reply header.
  expected.insert(expected.end(), request.begin() + 8, request.begin() + 20);
  EXPECT_EQ(header, expected);
  EXPECT_TRUE(Send(request, inet_addr("127.0.1.1")).empty());        // another device's address
  EXPECT_TRUE(Send(request, inet_addr("127.255.255.255")).empty());  // broadcast
  // Flipping the low bit of the last MAC byte makes the identity another device's.
  request[19] ^= 1;                                                  // another MAC
  EXPECT_TRUE(Send(request, inet_addr("127.0.1.2")).empty());
  EXPECT_TRUE(Send(Bytes(request.begin(), request.begin() + 19), inet_addr("127.0.1.2")).empty());
}

// With 20 ports, port 0 gets a 4-byte field after the 20-byte header (echoed port 0, count 20)
// plus one byte per port: 44 bytes; port 20 gets 25; port 21 is refused through Send with the
// refused status.
TEST_F(ModelTest, PortZeroReportsEveryPortAndPortsBeyondAreRefused) {
  settings_[0].port_count = 20;
  Bytes all = Encode(0, 0x41, {0});
  ASSERT_EQ(all.size(), 24u + 20u);
  EXPECT_EQ(all[20], 0);
  EXPECT_EQ(all[21], 20);
  Bytes one = Encode(0, 0x41, {20});
  ASSERT_EQ(one.size(), 25u);
  EXPECT_EQ(one[20], 20);  // the requested port, echoed
  EXPECT_EQ(one[21], 1);
  auto refused = Send(Query(0, 0x41, {21}), inet_addr("127.0.1.1"));
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].bytes[1], devsim::kRefusedStatus);
}

// 150 connections in pages of 64, 16 bytes each: pages 0 and 1 both serve 64 and report page 1,
// page 2 serves 64 and reports 2, and page 3 serves the remaining 150 - 128 = 22 and reports 0. A
// remaining value of 256 is capped at 64; a remaining value of 10 cuts page 3 to 10.
TEST_F(ModelTest, ConnectionPagesCountFromOne) {
  settings_[0].connection_count = 150;
  settings_[0].netstat_page_size = 64;
  struct Page {
    Bytes request;
    int count;
    int page_value;
  };
  // remaining (big-endian), page (little-endian)
  for (const Page& p : {Page{{1, 0, 0, 0}, 64, 1}, Page{{1, 0, 1, 0}, 64, 1},
                        Page{{1, 0, 2, 0}, 64, 2}, Page{{1, 0, 3, 0}, 22, 0},
                        Page{{0, 10, 3, 0}, 10, 0}}) {
    Bytes reply = Encode(0, 0x1d, p.request);
    EXPECT_EQ((reply[20] << 8) | reply[21], p.count);
    EXPECT_EQ(reply[22] | (reply[23] << 8), p.page_value);
    EXPECT_EQ(reply.size(), 24u + 16u * static_cast<std::size_t>(p.count));
  }
}

// Index 255 selects the first interface, answering with its four address bytes; index 1 gets no
// answer when there is one interface.
TEST_F(ModelTest, InterfaceTwoFiftyFiveIsTheFirst) {
  Bytes reply = Encode(0, 0x21, {255, 0});
  ASSERT_EQ(reply.size(), 24u);
  EXPECT_EQ(Bytes(reply.begin() + 20, reply.end()), (Bytes{127, 0, 1, 1}));
  EXPECT_TRUE(Encode(0, 0x21, {1, 0}).empty());
}

}  // namespace
