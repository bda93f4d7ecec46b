// The devices' IP-location reports: a "TESK" datagram with the device's
// name, id, type word, MAC and address, sent to the target its first
// interface names (key 0x25: target, port, period in seconds), on demand
// and, for a non-zero period, periodically.
//
// The target must be a dotted address in 127.0.0.0/8 or in one of the
// allowed prefixes (a test's own namespace); it is never resolved by name.
// Any other target is refused, told to the refusal listener, and nothing
// is sent.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devsim/engine.h"
#include "devsim/source_filter.h"

namespace devsim::location {

struct ReporterOptions {
  std::vector<int> devices;         // engine device indices that report
  std::vector<Prefix> allowed;      // targets beyond 127.0.0.0/8
  bool periodic = true;             // send on each device's period
  std::function<void(const std::string&)> on_refusal;
};

// The report of device `index` with `settings`.
std::vector<std::uint8_t> BuildReport(const Device& device, const model::DeviceSettings& settings);

class LocationReporter {
 public:
  LocationReporter(Engine& engine, ReporterOptions options);
  ~LocationReporter();
  LocationReporter(const LocationReporter&) = delete;
  LocationReporter& operator=(const LocationReporter&) = delete;

  void Start();
  void Stop();

  // Sends device's report now; an error text (the refusal), empty when sent.
  std::string SendNow(int device);

 private:
  void Run();
  // Sends the reports due by now (last_sent: tick of each device's last
  // report); returns the tick of the next one, UINT64_MAX for none.
  std::uint64_t SendDue(std::map<int, std::uint64_t>& last_sent);
  // The target of the device's settings, or an error text.
  std::string Target(const model::DeviceSettings& settings, std::uint32_t* addr,
                     std::uint16_t* port) const;

  Engine& engine_;
  ReporterOptions options_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool settings_changed_ = false;  // a period may have changed: look again
  int watcher_ = 0;
  std::map<int, std::string> last_refusal_;  // the thread's: said once per target
};

}  // namespace devsim::location
