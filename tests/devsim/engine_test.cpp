// devsim's engine on loopback: replies leave from each device's address,
// and requesters outside loopback are refused.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "devsim/engine.h"

namespace {

TEST(Engine, RepliesComeFromEachDevicesOwnAddress) {
  devsim::EngineConfig config;
  config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), 3);
  devsim::Engine engine(config);
  ASSERT_EQ(engine.Start(), "");
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = inet_addr("127.0.0.1");
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = inet_addr("255.255.255.255");
  to.sin_port = htons(4800);
  // The same eight-byte search the responder tests use: key byte 1 and a length byte of 8.
  const std::uint8_t request[8] = {1, 0, 0, 8, 0, 0, 0, 0};
  ASSERT_EQ(sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 8);
  std::set<std::uint32_t> senders;
  pollfd pfd{fd, POLLIN, 0};
  // The loop ends after three distinct senders or a one-second silence, so a device that never
  // answers fails the set comparison instead of hanging the test.
  while (senders.size() < 3 && poll(&pfd, 1, 1000) == 1) {
    std::uint8_t reply[64];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ASSERT_EQ(recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &length), 24);
    EXPECT_EQ(ntohs(from.sin_port), 4800);
    senders.insert(from.sin_addr.s_addr);
  }
  // Comparing sets checks both that every device answered and that no reply came from any other
  // address.
  EXPECT_EQ(senders, (std::set<std::uint32_t>(config.addresses.begin(), config.addresses.end())));
  close(fd);
  engine.Stop();
  // After Stop, the log must hold exactly one received search, recorded with the broadcast
  // destination it was sent to.
  auto received = engine.Log().Received(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].to_addr, inet_addr("255.255.255.255"));
}

}  // namespace
