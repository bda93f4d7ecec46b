// A driver started in the test process, served by an in-process lvdrvd
// endpoint on the test's private run folder, with registry helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/daemon/endpoint.h"
#include "lvdrv/kernel/device.h"
#include "lvdrv/kernel/error_log.h"
#include "lvdrv/main/driver.h"
#include "platform/win32/devio_raw.h"
#include "tests/support/temp_store.h"

namespace lvdrvtest {

using Bytes16 = std::array<std::uint8_t, 16>;

// The bound of a wait that only a hung driver would reach.
inline constexpr std::chrono::milliseconds kHangGuard{20000};

// Polls `done` every 2 ms until it holds; false when the limit passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangGuard);

// How often `part` stands in `text` (overlapping ones counted too).
std::size_t Occurrences(const std::string& text, const std::string& part);

// A loopback octet of this process (100..249, from its id), so that two
// runs of the same test (say the ASan and the TSan build side by side)
// listen on different addresses.
int ProcessOctet();

// 127.s.a.b as the driver's 32-bit address, s being the process's octet.
inline DWORD Loopback(int a, int b) {
  return 0x7F000000u | static_cast<DWORD>(ProcessOctet()) << 16 | static_cast<DWORD>(a) << 8 | static_cast<DWORD>(b);
}

struct ServerKey {
  DWORD ip = Loopback(0, 1);
  Bytes16 port_flag{};
  Bytes16 comno{};
  Bytes16 mode{};
  Bytes16 fifo{};
};

// Registry writers for the driver's Parameters key.
void WriteDword(const std::string& key, const char* name, DWORD value);
void WriteBinary(const std::string& key, const char* name, const std::vector<std::uint8_t>& data);
void WriteParameters(DWORD servers, DWORD ports, DWORD session_recovery = 1, DWORD open_timeout = 0);
void WriteServer(int index, const ServerKey& server);
std::string ParametersKey();
std::map<std::string, std::string> SerialComm();

// Starts a device's channel server. The process octet can repeat between
// tests running side by side, so while another test holds the same address
// this waits for it (up to 30 s) instead of failing.
bool StartChannels(devsim::channels::ChannelServer& server, std::string& error);

// The 24 bytes of an add or remove request.
std::vector<std::uint8_t> AdmRequest(DWORD address, DWORD port, DWORD com, BYTE mode = 0, BYTE fifo = 0);

// Ends the test when a port did not open: skipped when its device server
// could not listen (its ports lie below 1024, so that needs root), failed
// otherwise. `why` holds the server's error.
#define LVDRV_OPENED_OR_SKIP(opened, why)                                  \
  do {                                                                     \
    if (!(opened)) {                                                       \
      if ((why).find("denied") != std::string::npos) GTEST_SKIP() << (why); \
      FAIL() << "the port did not open: " << (why);                        \
    }                                                                      \
  } while (0)

class DriverFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  // Each test its own registry, win.ini and run folder, so that the cases
  // of one process do not see each other's ports.
  lvtest::ScopedStore store_;

  // DriverEntry from the registry as it stands, then the endpoint.
  void StartDriver();
  void StopDriver();

  // Opens \\.\Lvdrvadm, sends one request, closes; the request's status.
  NTSTATUS Control(DWORD code, const std::vector<std::uint8_t>& input);
  NTSTATUS AddPort(DWORD address, DWORD port, DWORD com, BYTE mode = 0, BYTE fifo = 0);
  NTSTATUS RemovePort(DWORD com);

  lvdrv::DriverGlobals& globals() { return *static_cast<lvdrv::DriverGlobals*>(driver_->context); }
  lvdrv::PortExtension* Port(DWORD com);
  std::size_t LogCount(std::uint32_t code, const std::string& insertion = {}) { return log_.Count(code, insertion); }

  lvdrv::kernel::ErrorLog log_;
  std::unique_ptr<lvdrv::kernel::DriverObject> driver_;
  std::unique_ptr<lvdrv::daemon::Endpoint> endpoint_;
};

}  // namespace lvdrvtest
