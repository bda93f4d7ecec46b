// devsim: emulated device servers on loopback addresses, for tests and
// demos of the suite. Runs until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <arpa/inet.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "devsim/engine.h"
#include "devsim/location/location_reporter.h"
#include "devsim/session/session_server.h"
#include "devsim/udp_responder.h"

namespace {

constexpr const char* kHelp = R"(usage: devsim [options]

Emulates device servers that answer the management protocol's search,
device information query and every settings and status query on UDP port
4800, each from its own settings (factory defaults: the model's name with
its number, one interface at its address, one serial port, the management
ports listening). A query is answered only when the request carries the
device's own id, type word and MAC. Each device also serves the virtual
serial port driver's channels: for serial port p = 1..16 the command channel
on TCP 965+p and the data channel on TCP 949+p. Each serial port answers the
driver's commands (baud rate, line format, flow control, modem lines,
break, flushes, output-queue queries) and loops the data back, paced at the
configured baud rate.

Each device also takes management sessions on TCP 4900: a login by
challenge and response against its password (empty by default), every
setting command, save-and-restart (the device is then away for its restart
time, and comes back at its address setting when that changed: the address
command takes only addresses in 127.0.0.0/8 that no other device holds, and
the device's UDP replies, sessions, driver channels and reports move with
it), uploads (kept in memory, answered after the flash time) and the
reads of its event log and user program configuration. And it sends
IP-location reports to the target of its first interface (default
127.0.0.1:4802, every 60 s), only to dotted addresses in 127.0.0.0/8 or
the --allow-source prefixes; any other target is refused and said on
stderr. Runs until SIGINT or SIGTERM.

  --count N            number of devices (default 8, at most 65535)
  --first-address A    address of the first device (default 127.0.1.1)
  --address A          give one device this address (repeatable; replaces
                       the series; the address must be local to the host or
                       to the network namespace devsim runs in)
  --allow-source P     also answer requesters in prefix P (a.b.c.d/n); only
                       for the subnet of a test's own network namespace
  --log                print every datagram received, sent or refused
  --no-channels        serve no driver channels
  --no-sessions        take no management sessions (no TCP 4900)
  --no-reports         send no IP-location reports
  --help               this text

Addresses: device i (counting from 0) gets the i-th host address counting
up from the first address, skipping last octets 0 and 255: 127.0.1.1 ...
127.0.1.254, then 127.0.2.1, and so on. Every 127.x.y.z address is local on
Linux, so no setup is needed. Device i has model i mod 5 of the model table
(device id 0x80007200; type words 0x7219, 0x7229, 0x7209, 0x7218, 0x7228)
and MAC 02:4c:56:00:hi:lo with hi:lo = i + 1.

Requests from outside 127.0.0.0/8 (and the --allow-source prefixes) are
ignored and nothing is ever sent to them. Each reply leaves from the
device's own address, unicast to the requester.

Driver channels listen only on devices with a 127.x.y.z address. Binding
ports below 1024 needs root or CAP_NET_BIND_SERVICE; without it devsim says
so in one line and goes on without driver channels.
)";

struct Options {
  devsim::EngineConfig config;
  bool log = false;
  bool channels = true;
  bool sessions = true;
  bool reports = true;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "devsim: %s (try --help)\n", message.c_str());
  std::exit(2);
}

std::string Value(int argc, char** argv, int* i) {
  if (*i + 1 >= argc) Fail(std::string("missing value after ") + argv[*i]);
  return argv[++*i];
}

std::uint32_t AddressValue(const std::string& text) {
  std::uint32_t addr = 0;
  if (!devsim::ParseAddress(text, &addr)) Fail("not an IPv4 address: " + text);
  return addr;
}

Options Parse(int argc, char** argv) {
  Options options;
  long count = 8;
  std::uint32_t first = AddressValue("127.0.1.1");
  std::vector<std::uint32_t> explicit_addresses;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (arg == "--count") {
      std::string text = Value(argc, argv, &i);
      char* end = nullptr;
      count = std::strtol(text.c_str(), &end, 10);
      if (*end != '\0' || count < 0 || count > 65535) Fail("bad --count: " + text);
    } else if (arg == "--first-address") {
      first = AddressValue(Value(argc, argv, &i));
    } else if (arg == "--address") {
      explicit_addresses.push_back(AddressValue(Value(argc, argv, &i)));
    } else if (arg == "--allow-source") {
      devsim::Prefix prefix;
      std::string text = Value(argc, argv, &i);
      if (!devsim::ParsePrefix(text, &prefix)) Fail("bad prefix: " + text);
      options.config.extra_sources.push_back(prefix);
    } else if (arg == "--log") {
      options.log = true;
    } else if (arg == "--no-channels") {
      options.channels = false;
    } else if (arg == "--no-sessions") {
      options.sessions = false;
    } else if (arg == "--no-reports") {
      options.reports = false;
    } else {
      Fail("unknown option " + arg);
    }
  }
  options.config.addresses = explicit_addresses.empty()
                                 ? devsim::AddressSeries(first, static_cast<int>(count))
                                 : explicit_addresses;
  return options;
}

const char* DirectionText(devsim::LoggedDatagram::Direction direction) {
  switch (direction) {
    case devsim::LoggedDatagram::Direction::kReceived: return "recv";
    case devsim::LoggedDatagram::Direction::kSent: return "sent";
    case devsim::LoggedDatagram::Direction::kRefused: return "refused";
  }
  return "?";
}

void PrintDatagram(const devsim::LoggedDatagram& d) {
  std::printf("%-7s %s:%u -> %s:%u %zu bytes:", DirectionText(d.direction),
              devsim::AddressText(d.from_addr).c_str(), d.from_port,
              devsim::AddressText(d.to_addr).c_str(), d.to_port, d.bytes.size());
  for (std::size_t i = 0; i < d.bytes.size() && i < 32; ++i) std::printf(" %02x", d.bytes[i]);
  std::printf("%s\n", d.bytes.size() > 32 ? " ..." : "");
  std::fflush(stdout);
}

// The driver channels of each loopback device, by device; a device that
// takes a new address at a restart gets them there.
class Channels {
 public:
  // The first failure (most often: no right to bind ports below 1024) is
  // said in one line, and devsim goes on without driver channels.
  bool Start(const std::vector<devsim::Device>& devices) {
    std::vector<int> loopback;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if ((ntohl(devices[i].addr) >> 24) == 127) loopback.push_back(static_cast<int>(i));
    }
    if (loopback.empty()) return false;
    if (!devsim::channels::ChannelServer::RaiseFileLimit(loopback.size())) {
      std::fprintf(stderr, "devsim: no driver channels: the descriptor limit is too low for %zu devices\n",
                   loopback.size());
      return false;
    }
    std::lock_guard lock(lock_);
    for (int device : loopback) {
      std::string error;
      auto server = Make(devices[static_cast<std::size_t>(device)].addr, error);
      if (!server) {
        const bool denied = error.find("denied") != std::string::npos;
        std::fprintf(stderr, "devsim: no driver channels: %s%s\n", error.c_str(),
                     denied ? " (ports below 1024 need root or CAP_NET_BIND_SERVICE)" : "");
        servers_.clear();
        return false;
      }
      servers_[device] = std::move(server);
    }
    return true;
  }
  std::size_t Count() {
    std::lock_guard lock(lock_);
    return servers_.size();
  }
  // The device's channels close at its old address and open at its new one.
  void Move(int device, std::uint32_t to) {
    std::lock_guard lock(lock_);
    auto found = servers_.find(device);
    if (found == servers_.end()) return;
    found->second.reset();
    std::string error;
    found->second = Make(to, error);
    if (!found->second) {
      std::fprintf(stderr, "devsim: device %d: no driver channels at %s: %s\n", device,
                   devsim::AddressText(to).c_str(), error.c_str());
      servers_.erase(found);
    }
  }
  void Stop() {
    std::lock_guard lock(lock_);
    servers_.clear();
  }

 private:
  static std::unique_ptr<devsim::channels::ChannelServer> Make(std::uint32_t addr, std::string& error) {
    devsim::channels::ChannelOptions options;
    options.address = ntohl(addr);
    options.serial = devsim::channels::SerialOptions{};
    auto server = std::make_unique<devsim::channels::ChannelServer>(options);
    if (!server->Start(error)) return nullptr;
    return server;
  }

  std::mutex lock_;
  std::map<int, std::unique_ptr<devsim::channels::ChannelServer>> servers_;
};

std::vector<int> LoopbackDevices(const std::vector<devsim::Device>& devices) {
  std::vector<int> indices;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if ((ntohl(devices[i].addr) >> 24) == 127) indices.push_back(static_cast<int>(i));
  }
  return indices;
}

// One session listener per loopback device, all on one thread. A failure
// (most often: port 4900 taken by another devsim) is said in one line and
// devsim goes on without sessions.
std::unique_ptr<devsim::session::SessionServer> StartSessions(devsim::Engine& engine) {
  devsim::session::SessionOptions options;
  options.devices = LoopbackDevices(engine.Devices());
  if (options.devices.empty()) return nullptr;
  if (!devsim::channels::ChannelServer::RaiseFileLimit(options.devices.size())) {
    std::fprintf(stderr, "devsim: no sessions: the descriptor limit is too low for %zu devices\n",
                 options.devices.size());
    return nullptr;
  }
  auto server = std::make_unique<devsim::session::SessionServer>(engine, options);
  if (std::string error = server->Start(); !error.empty()) {
    std::fprintf(stderr, "devsim: no sessions: %s\n", error.c_str());
    return nullptr;
  }
  std::printf("devsim: sessions on %zu devices, TCP port %u\n", options.devices.size(),
              devsim::session::kSessionPort);
  std::fflush(stdout);
  return server;
}

std::unique_ptr<devsim::location::LocationReporter> StartReports(devsim::Engine& engine,
                                                                 const Options& options) {
  devsim::location::ReporterOptions reporter;
  reporter.devices = LoopbackDevices(engine.Devices());
  reporter.allowed = options.config.extra_sources;
  reporter.on_refusal = [](const std::string& error) {
    std::fprintf(stderr, "devsim: refused: %s\n", error.c_str());
  };
  auto reports = std::make_unique<devsim::location::LocationReporter>(engine, reporter);
  reports->Start();
  return reports;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  // Block the stop signals before the engine's thread exists, then wait
  // for one of them here.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  devsim::Engine engine(options.config);
  if (options.log) engine.Log().SetListener(PrintDatagram);
  std::string error = engine.Start();
  if (!error.empty()) {
    std::fprintf(stderr, "devsim: %s\n", error.c_str());
    return 1;
  }
  const auto& devices = engine.Devices();
  std::printf("devsim: %zu devices", devices.size());
  if (!devices.empty()) {
    std::printf(", %s .. %s", devsim::AddressText(devices.front().addr).c_str(),
                devsim::AddressText(devices.back().addr).c_str());
  }
  std::printf(", UDP port %u\n", devsim::kManagementPort);
  std::fflush(stdout);
  Channels channels;
  if (options.channels && channels.Start(devices)) {
    std::printf("devsim: driver channels on %zu devices, TCP 950..965 (data) and 966..981 (command)\n",
                channels.Count());
    std::fflush(stdout);
  }
  engine.AddAddressListener([&channels](int device, std::uint32_t from, std::uint32_t to) {
    std::printf("devsim: device %d moved from %s to %s\n", device, devsim::AddressText(from).c_str(),
                devsim::AddressText(to).c_str());
    std::fflush(stdout);
    channels.Move(device, to);
  });

  std::unique_ptr<devsim::session::SessionServer> sessions;
  if (options.sessions) sessions = StartSessions(engine);
  std::unique_ptr<devsim::location::LocationReporter> reports;
  if (options.reports) reports = StartReports(engine, options);

  int signal = 0;
  sigwait(&stop_signals, &signal);
  reports.reset();
  sessions.reset();
  channels.Stop();
  engine.Stop();
  std::printf("devsim: stopped (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  return 0;
}
