// A port of a scripted device server (tests/lvdrv/scripted_device.h),
// opened through the daemon's socket as COM7.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "platform/win32/devio_raw.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/scripted_device.h"
#include "tests/lvdrv/serial_bytes.h"

namespace lvdrvtest {

class PortSessionTest : public DriverFixture {
 protected:
  void TearDown() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (device_) device_->Stop();
    DriverFixture::TearDown();
    if (device_) device_.reset();
    server_.reset();
  }

  // Starts the device at 127.s.30.n and opens its port 1 as COM7.
  // `stall_data`: the device never reads the data connection.
  bool OpenPort(int n, BYTE mode = 0, DWORD recovery = 1, DWORD resent = 0, bool stall_data = false) {
    server_ = std::make_unique<devsim::channels::ChannelServer>(
        devsim::channels::ChannelOptions{Loopback(30, n), false, {}, stall_data});
    std::string error;
    if (!StartChannels(*server_, error)) {
      skipped_ = error;
      return false;
    }
    device_ = std::make_unique<ScriptedDevice>(*server_, 1);
    device_->Start();
    WriteParameters(0, 0, recovery, 0);
    WriteDword(ParametersKey(), "ResentTimeOut", resent);
    StartDriver();
    if (AddPort(Loopback(30, n), 1, 7, mode) != STATUS_SUCCESS) return false;
    NTSTATUS status = STATUS_SUCCESS;
    handle_ = lv::devio::RawOpen("\\\\.\\COM7", status);
    return handle_ != INVALID_HANDLE_VALUE;
  }

  lv::devio::RawResult Ioctl(DWORD code, const Bytes& in = {}, DWORD out = 0) {
    return lv::devio::RawIoctl(handle_, code, in, out);
  }

  // Frames of the device log starting at `from`.
  std::vector<Bytes> CommandsFrom(std::size_t from) {
    auto all = device_->Commands();
    return std::vector<Bytes>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }

  bool SendCommand(const Bytes& bytes) { return server_->Send(device_->CommandPort(), bytes); }
  bool SendData(const Bytes& bytes) { return server_->Send(device_->DataPort(), bytes); }

  lvdrv::kernel::DeviceObject& Device() { return *Port(7)->config.device; }

  // Bytes the port has sent on the data connection (GET_STATS).
  std::size_t Transmitted() {
    auto stats = Ioctl(lvdrv::serial::IOCTL_SERIAL_GET_STATS, {}, 24).output;
    if (stats.size() < 8) return 0;
    return static_cast<std::size_t>(stats[4] | stats[5] << 8 | stats[6] << 16) |
           static_cast<std::size_t>(stats[7]) << 24;
  }

  std::unique_ptr<devsim::channels::ChannelServer> server_;
  std::unique_ptr<ScriptedDevice> device_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string skipped_;
};

#define OPEN_PORT(...) LVDRV_OPENED_OR_SKIP(OpenPort(__VA_ARGS__), skipped_)

}  // namespace lvdrvtest
