// A port of devsim's modelled device server, mapped as COM5 and opened
// through the daemon's socket; the device's clock runs as fast as the
// test's scaled waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "lvdrv/main/driver.h"
#include "lvdrv/main/main.h"
#include "lvdrv/serial/serial_ioctl.h"
#include "platform/win32/devio_raw.h"
#include "tests/lvdrv/driver_fixture.h"
#include "tests/lvdrv/scaled_model_clock.h"
#include "tests/lvdrv/serial_bytes.h"

namespace lvdrvtest {

// A scripted far end of the line: the test reads what left on it.
inline devsim::channels::SerialOptions Peer(bool paced) {
  devsim::channels::SerialOptions options;
  options.mode = devsim::channels::DataMode::kScriptedPeer;
  options.paced = paced;
  return options;
}

inline Bytes Pattern(std::size_t size) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + i / 241);
  return data;
}

class ModelledPortTest : public DriverFixture {
 protected:
  using Clock = std::chrono::steady_clock;
  using ChannelServer = devsim::channels::ChannelServer;
  using SerialOptions = devsim::channels::SerialOptions;
  using Irp = lvdrv::kernel::Irp;
  using IrpMajor = lvdrv::kernel::IrpMajor;
  using IrpPtr = lvdrv::kernel::IrpPtr;

  void TearDown() override { Reset(); }

  // Closes the port, unloads the driver and stops the device, so that a
  // case of a table can start afresh.
  void Reset() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    DriverFixture::TearDown();
    server_.reset();
  }

  // Port 1 of a modelled device at 127.s.group.n, mapped as COM5 and
  // opened. False with `skipped_` set when the device cannot listen.
  bool Open(int n, SerialOptions serial, BYTE mode = 0, DWORD recovery = 1, int group = 50) {
    if (!serial.clock) serial.clock = ScaledModelClock();
    server_ = std::make_unique<ChannelServer>(
        devsim::channels::ChannelOptions{Loopback(group, n), false, {}, false, serial});
    if (!StartChannels(*server_, skipped_)) return false;
    WriteParameters(0, 0, recovery, 0);
    StartDriver();
    if (AddPort(Loopback(group, n), 1, 5, mode) != STATUS_SUCCESS) return false;
    NTSTATUS status = STATUS_SUCCESS;
    handle_ = lv::devio::RawOpen("\\\\.\\COM5", status);
    return handle_ != INVALID_HANDLE_VALUE;
  }

  devsim::channels::SerialPort& Device() { return *server_->Serial(1); }
  lvdrv::kernel::DeviceObject& PortDevice() { return *Port(5)->config.device; }

  lv::devio::RawResult Ioctl(DWORD code, const Bytes& in = {}, DWORD out = 0) {
    return lv::devio::RawIoctl(handle_, code, in, out);
  }

  // Waits until the RX ring holds `count` bytes.
  bool WaitInQueue(DWORD count) {
    auto deadline = Clock::now() + kHangGuard;
    while (Ioctl(lvdrv::serial::IOCTL_LVDRV_IN_QUEUE, {}, 4).output != U32(count)) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  IrpPtr StartRead(DWORD length) {
    auto irp = Irp::Make(IrpMajor::kRead);
    irp->output_length = length;
    lvdrv::MainRead(PortDevice(), irp);
    return irp;
  }

  IrpPtr StartWrite(const Bytes& data) {
    auto irp = Irp::Make(IrpMajor::kWrite);
    irp->input = data;
    lvdrv::MainWrite(PortDevice(), irp);
    return irp;
  }

  IrpPtr StartIoctl(DWORD code, const Bytes& in, DWORD out = 0) {
    auto irp = Irp::Make(IrpMajor::kDeviceControl, code);
    irp->input = in;
    irp->output_length = out;
    lvdrv::MainIoctl(PortDevice(), irp);
    return irp;
  }

  bool SupportsClean() {
    std::lock_guard lock(Port(5)->cancel_lock);
    return Port(5)->serial.command.supports_clean;
  }

  std::size_t RecordCount() { return Device().Records().size(); }
  std::vector<Bytes> FramesFrom(std::size_t from) {
    std::vector<Bytes> frames;
    auto records = Device().Records();
    for (std::size_t i = from; i < records.size(); ++i) frames.push_back(records[i].frame);
    return frames;
  }

  std::unique_ptr<ChannelServer> server_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string skipped_;
};

#define OPEN_MODELLED(...) LVDRV_OPENED_OR_SKIP(Open(__VA_ARGS__), skipped_)

}  // namespace lvdrvtest
