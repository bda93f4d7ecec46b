// The devsim engine: the device table, the UDP responder on port 4800, the
// faults and the packet log, run on one thread. The program and the tests
// use the same engine.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "devsim/device_table.h"
#include "devsim/faults.h"
#include "devsim/model/device_settings.h"
#include "devsim/packet_log.h"
#include "devsim/source_filter.h"

namespace devsim {

struct EngineConfig {
  // The devices' addresses (network order); see AddressSeries().
  std::vector<std::uint32_t> addresses;
  // Requesters beyond 127.0.0.0/8 (a test namespace's subnet only).
  std::vector<Prefix> extra_sources;
  std::uint16_t port = 4800;
  // Replies sent back to back before a short pause, so that a requester's
  // receive buffer is not flooded by hundreds of replies at once.
  int burst = 32;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Opens the socket (in the calling thread's network namespace) and starts
  // the thread. Returns an error text, empty on success.
  std::string Start();
  void Stop();

  // The devices' identities and the addresses they started with (a device
  // that took a new address at a restart answers at AddressOf).
  const std::vector<Device>& Devices() const { return devices_; }
  Faults& DeviceFaults() { return faults_; }

  // --- Addresses --------------------------------------------------------
  // Device i's address now (network order).
  std::uint32_t AddressOf(int device) const;
  // Why device i may not take addr (network order) as its address: an
  // address outside 127.0.0.0/8, a network or broadcast host number, or
  // one another device holds. Empty when it may.
  std::string AddressRefusal(int device, std::uint32_t addr) const;
  // Device i restarts: when its address setting (its first interface's
  // address) differs from its address and may be taken, the device takes
  // it, and every address listener is told. True when it moved.
  bool TakeAddressSetting(int device);
  // Called on the restarting thread after a device took a new address.
  using AddressListener = std::function<void(int device, std::uint32_t from, std::uint32_t to)>;
  void AddAddressListener(AddressListener listener);

  // A copy of device i's settings (its factory settings until changed).
  model::DeviceSettings Settings(int device);
  // Reads device i's settings in place (no copy), under the settings lock.
  void ReadSettings(int device, const std::function<void(const model::DeviceSettings&)>& read);
  // Changes device i's settings; the engine's thread sees the whole change
  // or none of it. The settings watchers are called afterwards.
  void ModifySettings(int device, const std::function<void(model::DeviceSettings&)>& change);
  // Called (on the changer's thread) after any device's settings changed;
  // the id removes it again.
  int AddSettingsWatcher(std::function<void()> watcher);
  void RemoveSettingsWatcher(int id);
  PacketLog& Log() { return log_; }

 private:
  struct Pending {
    std::uint64_t due_ms;
    int device;
    std::uint32_t to_addr;
    std::uint16_t to_port;
    std::vector<std::uint8_t> bytes;
  };

  void Run();
  // Receives and answers one datagram; false when none was waiting.
  bool HandleDatagram();
  void Send(int device, std::uint32_t to_addr, std::uint16_t to_port,
            const std::vector<std::uint8_t>& bytes);
  void SendDue();
  // Device i's settings, made from the factory settings on first use.
  // Callers hold settings_lock_.
  model::DeviceSettings& SettingsLocked(int device);
  int NextWaitMs() const;

  std::string AddressRefusalLocked(int device, std::uint32_t addr) const;

  EngineConfig config_;
  std::vector<Device> devices_;
  SourceFilter filter_;
  Faults faults_;
  mutable std::mutex settings_lock_;  // guards settings_ and live_
  // Made on first use: most devices of a large table are never queried.
  std::map<int, model::DeviceSettings> settings_;
  std::mutex watchers_lock_;
  std::map<int, std::function<void()>> watchers_;
  int next_watcher_ = 1;
  // The devices with their addresses now.
  std::vector<Device> live_;
  std::mutex listeners_lock_;
  std::vector<AddressListener> address_listeners_;
  PacketLog log_;
  int fd_ = -1;
  int wake_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<Pending> pending_;
  int sent_in_burst_ = 0;
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
};

}  // namespace devsim
