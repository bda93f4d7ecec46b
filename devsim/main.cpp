// devsim: emulated device servers on loopback addresses, for tests and
// demos of the suite. Runs until SIGINT or SIGTERM.
//
// Every device's driver channels run on one event loop, its management
// port and sessions on one thread each: idle devices cost no CPU. Nothing
// is kept per request or per byte, so a long run does not grow.
#include <arpa/inet.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devsim/channels/channel_server.h"
#include "devsim/channels/event_loop.h"
#include "devsim/engine.h"
#include "devsim/location/location_reporter.h"
#include "devsim/program/fault_options.h"
#include "devsim/program/fault_schedule.h"
#include "devsim/session/session_server.h"
#include "devsim/udp_responder.h"
#include "platform/text/integer_text.h"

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
127.0.0.1:4002, the administrator's default report port, every 10 s),
only to dotted addresses in 127.0.0.0/8 or the --allow-source prefixes;
any other target is refused and said on stderr. Runs until SIGINT or
SIGTERM.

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
)";

constexpr const char* kHelpEnd = R"(  --help               this text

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

// What Parse gathers from the command line; the fault options are checked against the device table
// later, in main.
struct Options {
  devsim::EngineConfig config;
  bool log = false;
  bool channels = true;
  bool sessions = true;
  bool reports = true;
  std::vector<devsim::FaultOption> faults;
};

// Exit status 2 for a usage error; main returns 1 when the engine cannot start.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "devsim: %s (try --help)\n", message.c_str());
  std::exit(2);
}

// Returns the argument after the option at *i and moves *i onto it, so Parse's loop skips it.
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
      std::fputs(devsim::kFaultHelp, stdout);
      std::fputs(kHelpEnd, stdout);
      std::exit(0);
    } else if (arg == "--count") {
      std::string text = Value(argc, argv, &i);
      // Values outside 0..65535 are refused.
      std::optional<std::int64_t> read = lv::text::ReadInteger(text, 0, 65535);
      if (!read) Fail("bad --count: " + text + " (a number from 0 to 65535)");
      count = *read;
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
    } else if (arg == "--fault") {
      std::string text = Value(argc, argv, &i);
      std::string error;
      std::optional<devsim::FaultOption> fault = devsim::ParseFaultOption(text, &error);
      if (!fault) Fail("bad --fault " + text + ": " + error);
      options.faults.push_back(*fault);
    } else {
      Fail("unknown option " + arg);
    }
  }
  // Any --address replaces the whole series wherever it stands among the options; --count and
  // --first-address then have no effect.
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
  // Reached only for a value outside the three enumerators.
  return "?";
}

// One line per datagram: direction, source and destination, the size, then at most 32 bytes in
// hex, with " ..." when there are more.
void PrintDatagram(const devsim::LoggedDatagram& d) {
  std::printf("%-7s %s:%u -> %s:%u %zu bytes:", DirectionText(d.direction),
              devsim::AddressText(d.from_addr).c_str(), d.from_port,
              devsim::AddressText(d.to_addr).c_str(), d.to_port, d.bytes.size());
  for (std::size_t i = 0; i < d.bytes.size() && i < 32; ++i) std::printf(" %02x", d.bytes[i]);
  std::printf("%s\n", d.bytes.size() > 32 ? " ..." : "");
  std::fflush(stdout);
}

// The driver channels of each loopback device, by device, all on one event
// loop; a device that takes a new address at a restart gets them there,
// with its fault plans.
class Channels {
 public:
  explicit Channels(const devsim::FaultSchedule& faults) : faults_(faults) {}

  // The first failure (most often: no right to bind ports below 1024) is
  // said in one line, and devsim goes on without driver channels.
  bool Start(const std::vector<devsim::Device>& devices) {
    // Only 127.x.y.z devices get channels; LoopbackDevices applies the same test.
    std::vector<int> loopback;
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if ((ntohl(devices[i].addr) >> 24) == 127) loopback.push_back(static_cast<int>(i));
    }
    if (loopback.empty()) return false;
    // The descriptor limit is raised once for every loopback device, before any listener opens.
    if (!devsim::channels::ChannelServer::RaiseFileLimit(loopback.size())) {
      std::fprintf(stderr, "devsim: no driver channels: the descriptor limit is too low for %zu devices\n",
                   loopback.size());
      return false;
    }
    std::string error;
    if (!loop_.Start(error)) {
      std::fprintf(stderr, "devsim: no driver channels: %s\n", error.c_str());
      return false;
    }
    // Held while the servers are made, so Move and With on other threads wait for the whole set.
    std::lock_guard lock(lock_);
    for (int device : loopback) {
      auto server = Make(device, devices[static_cast<std::size_t>(device)].addr, error);
      if (!server) {
        // A permission failure is recognised only by the word "denied" in the error text.
        const bool denied = error.find("denied") != std::string::npos;
        std::fprintf(stderr, "devsim: no driver channels: %s%s\n", error.c_str(),
                     denied ? " (ports below 1024 need root or CAP_NET_BIND_SERVICE)" : "");
        // Start leaves no partial set: servers already made are closed when one fails.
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
  // Runs work on the device's channel server, if it has one, while the
  // server cannot be replaced.
  void With(int device, const std::function<void(devsim::channels::ChannelServer&)>& work) {
    std::lock_guard lock(lock_);
    auto found = servers_.find(device);
    // work runs under lock_, so a Move of the same device waits until it returns.
    if (found != servers_.end()) work(*found->second);
  }
  // The device's channels close at its old address and open at its new one.
  void Move(int device, std::uint32_t to) {
    std::lock_guard lock(lock_);
    auto found = servers_.find(device);
    if (found == servers_.end()) return;
    // The old server is destroyed first, so its listeners close before new ones open.
    found->second.reset();
    std::string error;
    found->second = Make(device, to, error);
    // When the new address cannot be served, the device is dropped from servers_ and Count
    // shrinks.
    if (!found->second) {
      std::fprintf(stderr, "devsim: device %d: no driver channels at %s: %s\n", device,
                   devsim::AddressText(to).c_str(), error.c_str());
      servers_.erase(found);
      return;
    }
    // Fault plans are applied again, since the new server starts without them.
    faults_.ApplyToChannels(device, *found->second);
  }
  void Stop() {
    {
      std::lock_guard lock(lock_);
      // Servers close before their event loop stops.
      servers_.clear();
    }
    loop_.Stop();
  }

 private:
  std::unique_ptr<devsim::channels::ChannelServer> Make(int device, std::uint32_t addr, std::string& error) {
    devsim::channels::ChannelOptions options;
    // ChannelOptions takes the address in host byte order.
    options.address = ntohl(addr);
    options.serial = devsim::channels::SerialOptions{};
    options.serial->record_commands = false;
    // Ports the fault schedule marks as closed are not opened.
    options.closed_ports = faults_.ClosedPorts(device);
    options.loop = &loop_;
    options.record_events = false;
    auto server = std::make_unique<devsim::channels::ChannelServer>(options);
    // On failure the error text is left in error and no server is kept.
    if (!server->Start(error)) return nullptr;
    return server;
  }

  const devsim::FaultSchedule& faults_;
  devsim::channels::EventLoop loop_;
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
  options.record = false;
  // No loopback devices: no server and no message.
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
  // Report targets are allowed in the same extra prefixes as requesters.
  reporter.allowed = options.config.extra_sources;
  reporter.on_refusal = [](const std::string& error) {
    std::fprintf(stderr, "devsim: refused: %s\n", error.c_str());
  };
  auto reports = std::make_unique<devsim::location::LocationReporter>(engine, reporter);
  reports->Start();
  return reports;
}

// Waits for SIGINT or SIGTERM, taking devices offline and back on the
// way; returns the signal.
int WaitForStop(const sigset_t& stop_signals, devsim::FaultSchedule& faults,
                const devsim::Emulation& emulation) {
  // Fault times count milliseconds from the start of waiting, on the steady clock.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Advance acts on the changes due by now and returns the wait to the next one; a negative
    // value means only a signal is waited for.
    const int wait_ms = faults.Advance(emulation, static_cast<std::uint64_t>(since.count()));
    int signal = 0;
    if (wait_ms < 0) {
      sigwait(&stop_signals, &signal);
      return signal;
    }
    // Example: 1500 ms becomes 1 s and 500000000 ns.
    timespec wait{wait_ms / 1000, static_cast<long>(wait_ms % 1000) * 1000000L};
    // Returns -1 when the time runs out, and the loop asks Advance again.
    signal = sigtimedwait(&stop_signals, nullptr, &wait);
    if (signal > 0) return signal;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  // Block the stop signals before any thread exists, then wait for one of
  // them here.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Threads made later inherit this mask, so SIGINT and SIGTERM are taken only by the waits in
  // WaitForStop.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  devsim::Engine engine(options.config);
  std::string fault_error;
  // Fault options are checked against the device table before anything starts; a bad one exits
  // with status 2.
  std::optional<devsim::FaultSchedule> faults =
      devsim::FaultSchedule::Make(options.faults, engine.Devices(), &fault_error);
  if (!faults) Fail("bad --fault: " + fault_error);
  // Datagrams are not kept; with --log each one is only passed to PrintDatagram.
  engine.Log().SetRecording(false);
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
  Channels channels(*faults);
  // Without channels devsim goes on; Start has already said why.
  if (options.channels && channels.Start(devices)) {
    std::printf("devsim: driver channels on %zu devices, TCP 950..965 (data) and 966..981 (command)\n",
                channels.Count());
    std::fflush(stdout);
  }
  // Called on the restarting thread; it moves the device's channels, and the sessions that restart
  // devices stop before channels does.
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

  // Gives the fault schedule the engine, the sessions (null when off) and a device's channels
  // through Channels::With.
  devsim::Emulation emulation{&engine, sessions.get(),
                              [&channels](int device, const auto& work) { channels.With(device, work); }};
  faults->ApplyAtStart(emulation);
  faults->OnOffline([&engine](int device, bool offline) {
    // AddressOf gives the current address, so a moved device is shown at its new one.
    std::printf("devsim: device %d (%s) %s\n", device, devsim::AddressText(engine.AddressOf(device)).c_str(),
                offline ? "goes offline" : "is back");
    std::fflush(stdout);
  });
  if (!faults->Empty()) {
    std::printf("devsim: %zu fault option(s) in force\n", options.faults.size());
    std::fflush(stdout);
  }

  int signal = WaitForStop(stop_signals, *faults, emulation);
  // Shutdown goes from the users of the engine down: reports and sessions first, then channels,
  // then the engine's thread.
  reports.reset();
  sessions.reset();
  channels.Stop();
  engine.Stop();
  // Only SIGINT and SIGTERM are waited for, so any other value is printed as SIGTERM.
  std::printf("devsim: stopped (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  return 0;
}
