/*
 * Helpers shared by the driver tests: polling and counting utilities, a per-process loopback
 * octet, registry writers that lay out the driver's Parameters key and its Server subkeys, and the
 * fixture that starts the driver and its endpoint. The fixture calls DriverEntry on whatever the
 * registry holds at that moment, so a test writes its keys before StartDriver. Control requests
 * open \\.\Lvdrvadm fresh each time. TearDown stops the endpoint before unloading and clears fail
 * points last.
 */
#include "tests/lvdrv/driver_fixture.h"

#include <chrono>
#include <thread>

#include <unistd.h>

#include "lvdrv/adm/adm.h"
#include "lvdrv/config/config.h"
#include "lvdrv/kernel/fail_point.h"
#include "lvdrv/main/main.h"
#include "platform/registry/registry.h"

namespace lvdrvtest {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // done is checked before the deadline, so a condition that already holds returns true even with
  // a zero limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Searching again from at + 1 counts overlapping matches: "aa" in "aaa" counts 2.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// getpid() % 150 lies in 0..149, so the octet lies in 100..249. For pid 4321 it is 100 + 121 =
// 221.
int ProcessOctet() { return 100 + static_cast<int>(::getpid() % 150); }

bool StartChannels(devsim::channels::ChannelServer& server, std::string& error) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    error.clear();
    if (server.Start(error)) return true;
    // Only an "in use" error is retried, every 100 ms until 30 s have passed. Any other error,
    // such as a denied bind, fails at once.
    if (error.find("in use") == std::string::npos || std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string ParametersKey() { return "System\\CurrentControlSet\\Services\\lvdrv\\Parameters"; }

static HKEY CreateKey(const std::string& key) {
  HKEY handle = nullptr;
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &handle, nullptr));
  return handle;
}

void WriteDword(const std::string& key, const char* name, DWORD value) {
  HKEY handle = CreateKey(key);
  // REG_DWORD data is little-endian: 0x0102 becomes 02 01 00 00.
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(handle, name, 0, REG_DWORD, bytes, 4));
  RegCloseKey(handle);
}

void WriteBinary(const std::string& key, const char* name, const std::vector<std::uint8_t>& data) {
  HKEY handle = CreateKey(key);
  EXPECT_EQ(ERROR_SUCCESS,
            RegSetValueExA(handle, name, 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())));
  RegCloseKey(handle);
}

void WriteParameters(DWORD servers, DWORD ports, DWORD session_recovery, DWORD open_timeout) {
  WriteDword(ParametersKey(), "Servers", servers);
  WriteDword(ParametersKey(), "SessionRecovery", session_recovery);
  WriteDword(ParametersKey(), "OpenTimeOut", open_timeout);
  // ResentTimeOut is always written as 0. The other values come from the caller or the defaults in
  // the header.
  WriteDword(ParametersKey(), "ResentTimeOut", 0);
  WriteDword(ParametersKey(), "Ports", ports);
}

void WriteServer(int index, const ServerKey& server) {
  std::string key = ParametersKey() + "\\Server" + std::to_string(index);
  WriteDword(key, "APID", 0x1234);
  WriteDword(key, "HWID", 0x0102);
  WriteDword(key, "IPAddress", server.ip);
  WriteBinary(key, "PortFlag", {server.port_flag.begin(), server.port_flag.end()});
  WriteBinary(key, "COMNO", {server.comno.begin(), server.comno.end()});
  WriteBinary(key, "TransmissionMode", {server.mode.begin(), server.mode.end()});
  WriteBinary(key, "FIFO", {server.fifo.begin(), server.fifo.end()});
}

std::map<std::string, std::string> SerialComm() {
  std::map<std::string, std::string> values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, lvdrv::kSerialCommKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD index = 0;; ++index) {
    char name[256];
    BYTE data[256];
    DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
    if (RegEnumValueA(key, index, name, &name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS) break;
    EXPECT_EQ(REG_SZ, type);
    // data_size counts the terminating NUL, so one byte is dropped. An empty value gives an empty
    // string.
    values[name] = std::string(reinterpret_cast<char*>(data), data_size > 0 ? data_size - 1 : 0);
  }
  RegCloseKey(key);
  return values;
}

std::vector<std::uint8_t> AdmRequest(DWORD address, DWORD port, DWORD com, BYTE mode, BYTE fifo) {
  // Layout: bytes 0–3 hold the address, 4–7 the port and 8–11 the COM number, each little-endian.
  // Byte 12 holds the mode, byte 13 the fifo, and the rest stay zero. COM 30 gives bytes[8] =
  // 0x1E.
  std::vector<std::uint8_t> bytes(24, 0);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<std::uint8_t>(address >> (8 * i));
    bytes[4 + i] = static_cast<std::uint8_t>(port >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(com >> (8 * i));
  }
  bytes[12] = mode;
  bytes[13] = fifo;
  return bytes;
}

void DriverFixture::StartDriver() {
  driver_ = std::make_unique<lvdrv::kernel::DriverObject>();
  // The log is attached before DriverEntry so that the start-up events are counted too.
  driver_->error_log = &log_;
  ASSERT_EQ(STATUS_SUCCESS, lvdrv::DriverEntry(*driver_, lvdrv::kServiceRegistryPath));
  endpoint_ = std::make_unique<lvdrv::daemon::Endpoint>(*driver_);
  std::string error;
  // The ASSERTs return from this void method early, leaving the test to stop at its next fatal
  // check.
  ASSERT_TRUE(endpoint_->Listen(error)) << error;
  endpoint_->Serve();
}

void DriverFixture::StopDriver() {
  // The endpoint stops first, so no client request reaches a driver that is being unloaded.
  if (endpoint_) endpoint_->Stop();
  endpoint_.reset();
  // A null context means DriverEntry failed or unload already ran, so there is nothing to unload.
  // A second StopDriver is harmless.
  if (driver_ && driver_->context != nullptr) lvdrv::MainUnload(*driver_);
}

void DriverFixture::TearDown() {
  StopDriver();
  // Fail points are disarmed after the driver stops, so an armed point cannot spill into the next
  // test.
  lvdrv::kernel::DisarmAllFailPoints();
}

NTSTATUS DriverFixture::Control(DWORD code, const std::vector<std::uint8_t>& input) {
  NTSTATUS status = STATUS_SUCCESS;
  HANDLE handle = lv::devio::RawOpen("\\\\.\\Lvdrvadm", status);
  // When the control device cannot be opened, the open's own status is returned.
  if (handle == INVALID_HANDLE_VALUE) return status;
  auto result = lv::devio::RawIoctl(handle, code, input, 0);
  CloseHandle(handle);
  return result.status;
}

NTSTATUS DriverFixture::AddPort(DWORD address, DWORD port, DWORD com, BYTE mode, BYTE fifo) {
  return Control(lvdrv::IOCTL_LVDRV_ADD_PORT, AdmRequest(address, port, com, mode, fifo));
}

NTSTATUS DriverFixture::RemovePort(DWORD com) {
  return Control(lvdrv::IOCTL_LVDRV_REMOVE_PORT, AdmRequest(Loopback(0, 1), 1, com));
}

lvdrv::PortExtension* DriverFixture::Port(DWORD com) {
  std::lock_guard lock(globals().slots_lock);
  // The slot index is com % 256, so COM256 uses slot 0. The lock covers only the lookup, so the
  // returned pointer is read without it.
  return globals().kavix_dev[com % 256].extension;
}

}  // namespace lvdrvtest
