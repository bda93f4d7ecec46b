/*
 * Builds and sends each reporting device's location datagram and, on its own thread, repeats it on
 * each device's period. Run calls SendDue, which reads each period from the engine, sends the due
 * reports through SendNow and returns the next due tick. Run then sleeps on wake_ until that tick,
 * until Stop, or until the watcher Start registers flags a settings change. Target checks the
 * configured address before any socket is made.
 */
#include "devsim/location/location_reporter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/os/clock.h"
#include "platform/time/time_constants.h"

namespace devsim::location {

namespace {


// Each item is a type byte, a one-byte length and the value, so a value's length must fit in 255.
void Item(std::vector<std::uint8_t>& out, std::uint8_t type, const void* value, std::size_t size) {
  out.push_back(type);
  out.push_back(static_cast<std::uint8_t>(size));
  const auto* bytes = static_cast<const std::uint8_t*>(value);
  out.insert(out.end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> BuildReport(const Device& device, const model::DeviceSettings& settings) {
  std::vector<std::uint8_t> report{'T', 'E', 'S', 'K'};
  // Read up to the first NUL or the field's size, so a full field without a NUL stays bounded.
  Item(report, 1, settings.name, strnlen(settings.name, sizeof settings.name));
  Item(report, 9, device.id_bytes.data(), device.id_bytes.size());
  Item(report, 2, device.type_bytes.data(), device.type_bytes.size());
  Item(report, 3, device.mac.data(), device.mac.size());
  // The first interface's address setting, as stored (network byte order).
  Item(report, 5, &settings.interfaces[0].ip, 4);
  return report;
}

LocationReporter::LocationReporter(Engine& engine, ReporterOptions options)
    : engine_(engine), options_(std::move(options)) {}

LocationReporter::~LocationReporter() { Stop(); }

void LocationReporter::Start() {
  // Written without the lock: the thread does not exist yet.
  stop_ = false;
  // A changed period takes effect at once, not after the old one.
  watcher_ = engine_.AddSettingsWatcher([this] {
    {
      std::lock_guard lock(lock_);
      settings_changed_ = true;
    }
    wake_.notify_all();
  });
  thread_ = std::thread([this] { Run(); });
}

void LocationReporter::Stop() {
  if (!thread_.joinable()) return;
  // Removed first, so the watcher is not called into this object while it is torn down.
  engine_.RemoveSettingsWatcher(watcher_);
  {
    std::lock_guard lock(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Writes addr and port only when every check passes; otherwise returns the first failed check's
// text.
std::string LocationReporter::Target(const model::DeviceSettings& settings, std::uint32_t* addr,
                                     std::uint16_t* port) const {
  const model::Interface& iface = settings.interfaces[0];
  const std::string text(iface.location_target, strnlen(iface.location_target, model::kTextSize));
  in_addr parsed{};
  // inet_pton takes only the dotted form: a name is never looked up.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
    return "IP-location target \"" + text + "\" is not a dotted address";
  }
  const bool loopback = (ntohl(parsed.s_addr) >> 24) == 127;
  bool allowed = loopback;
  for (const Prefix& prefix : options_.allowed) allowed = allowed || prefix.Contains(parsed.s_addr);
  if (!allowed) return "IP-location target " + text + " is outside 127.0.0.0/8";
  if (iface.location_port == 0) return "IP-location port 0";
  *addr = parsed.s_addr;
  *port = iface.location_port;
  return {};
}

std::string LocationReporter::SendNow(int device) {
  const Device& who = engine_.Devices().at(static_cast<std::size_t>(device));
  const model::DeviceSettings settings = engine_.Settings(device);
  std::uint32_t addr = 0;
  std::uint16_t port = 0;
  std::string error = Target(settings, &addr, &port);
  if (!error.empty()) return error;
  const std::vector<std::uint8_t> report = BuildReport(who, settings);
  // A new socket per report, bound to the device's current address with port 0 so the kernel picks
  // the source port.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("socket: ") + std::strerror(errno);
  // From the device's own address, as a device would send it.
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = engine_.AddressOf(device);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = addr;
  to.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
      sendto(fd, report.data(), report.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to) < 0) {
    error = std::string("IP-location report: ") + std::strerror(errno);
  }
  close(fd);
  return error;
}

std::uint64_t LocationReporter::SendDue(std::map<int, std::uint64_t>& last_sent) {
  const std::uint64_t now = lv::os::TickCount64();
  std::uint64_t earliest = UINT64_MAX;
  for (int device : options_.devices) {
    int period_s = 0;
    engine_.ReadSettings(device, [&](const model::DeviceSettings& settings) {
      period_s = settings.interfaces[0].location_period;
    });
    // A zero period stops the reports and forgets the last tick, so a new period reports at once.
    if (period_s == 0) {
      last_sent.erase(device);
      continue;
    }
    const auto period = static_cast<std::uint64_t>(lv::timing::Scaled(lv::timing::Ms(period_s * 1000)).count());
    // Counted from the last report with the period in force now; a device
    // that has not reported yet (or was off) reports at once.
    auto last = last_sent.find(device);
    // Example: last report at tick 5000 with a 10000 ms period is due at 15000; at tick 12000 it
    // is skipped and 15000 is a candidate for earliest.
    if (last != last_sent.end() && now < last->second + period) {
      earliest = std::min(earliest, last->second + period);
      continue;
    }
    last_sent[device] = now;
    earliest = std::min(earliest, now + period);
    const std::string error = SendNow(device);
    // on_refusal hears a refusal only when its text differs from the last one for the device; a
    // success stores the empty text, so the same refusal after a success is said again.
    std::string& said = last_refusal_[device];
    if (!error.empty() && error != said && options_.on_refusal) options_.on_refusal(error);
    said = error;
  }
  return earliest;
}

// Sleeps until the next report is due, a device's settings change, or Stop.
void LocationReporter::Run() {
  std::map<int, std::uint64_t> last_sent;
  std::unique_lock lock(lock_);
  while (!stop_) {
    if (!options_.periodic) {
      // Without periodic reports the thread only waits for Stop.
      wake_.wait(lock, [this] { return stop_; });
      break;
    }
    // Cleared before SendDue, so a change made while reports are sent ends the next wait at once.
    settings_changed_ = false;
    // Unlocked while sending, so the watcher can set the flag without waiting for the reports.
    lock.unlock();
    const std::uint64_t earliest = SendDue(last_sent);
    lock.lock();
    auto ready = [this] { return stop_ || settings_changed_; };
    if (earliest == UINT64_MAX) {
      wake_.wait(lock, ready);
    } else {
      const std::uint64_t now = lv::os::TickCount64();
      // A due tick already passed gives a zero wait, and SendDue runs again at once.
      const auto wait = std::chrono::milliseconds(earliest > now ? earliest - now : 0);
      wake_.wait_for(lock, wait, ready);
    }
  }
}

}  // namespace devsim::location
