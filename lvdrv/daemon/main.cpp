// lvdrvd: runs the virtual serial port driver and serves its devices.
//
// Starts the driver from the registry store, serves \\.\Lvdrvadm and the
// COM ports on $LV_RUNDIR/lvdrvd.sock, and on SIGTERM, SIGINT or SIGHUP
// ends every client's handle and unloads the driver. It takes no arguments but
// --help; anything else is refused before anything starts.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lvdrv/config/config.h"
#include "lvdrv/daemon/endpoint.h"
#include "lvdrv/kernel/device.h"
#include "lvdrv/kernel/error_log.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/main/main.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/os/store_paths.h"

namespace {

constexpr const char* kUsage = R"(usage: lvdrvd [--help]

Runs the Lorvane virtual serial port driver until SIGTERM, SIGINT or SIGHUP.

The driver reads its ports from the registry store under $LV_ROOT
(HKLM\System\CurrentControlSet\Services\lvdrv\Parameters, written by
lvadmin's COM mapping) and serves the control device \\.\Lvdrvadm and every
mapped COM port on the socket $LV_RUNDIR/lvdrvd.sock. Ordinary Linux
programs open a port as the pseudo-terminal $LV_RUNDIR/dev/COMn. Events go
to $LV_RUNDIR/lvdrv-events.log.

Both folders must be private to the user running lvdrvd: owned by that
user, not a symbolic link, mode 0700, below folders nobody else can change.
They are made so when missing; lvdrvd refuses to start otherwise.

  --help   this text

Environment:
  LV_ROOT     the store (default $XDG_CONFIG_HOME/lorvane, else ~/.config/lorvane)
  LV_RUNDIR   the run folder (default $XDG_RUNTIME_DIR/lorvane, else $TMPDIR/lorvane-<uid>)
)";

// -1 to go on, else the exit code: --help prints the usage and ends with
// 0, any other argument is refused with 2.
int ReadArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "-h") != 0) {
      std::fprintf(stderr, "lvdrvd: unknown argument \"%s\"; lvdrvd takes none but --help\n", argv[i]);
      return 2;
    }
  }
  if (argc <= 1) return -1;
  std::fputs(kUsage, stdout);
  return 0;
}

// The run folder is made private when missing; the store is only read here,
// and refused when it exists and is not private.
bool FoldersArePrivate() {
  std::string why;
  if (!lv::os::EnsurePrivateDir(lv::os::RunDir(), &why)) {
    std::fprintf(stderr, "lvdrvd: %s\n", lv::os::RefusedFolderText("run", lv::os::RunDir(), why).c_str());
    return false;
  }
  if (lv::os::CheckPrivateDir(lv::os::StoreRoot(), &why) == lv::os::FolderState::kRefused) {
    std::fprintf(stderr, "lvdrvd: %s\n", lv::os::RefusedFolderText("store", lv::os::StoreRoot(), why).c_str());
    return false;
  }
  return true;
}

// Every mapped port holds descriptors (its pty's master, its events, its
// connections while open): the soft limit, often 1,024, would run out
// long before 256 ports do. The hard limit is what the system allows.
void RaiseFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::perror("lvdrvd: the open-file limit stays");
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = ReadArguments(argc, argv); code >= 0) return code;
  // Every thread made from here on leaves the stop signals to sigwait.
  // SIGHUP (the terminal went away) ends lvdrvd as SIGTERM does.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  RaiseFileLimit();
  if (!FoldersArePrivate()) return 1;

  lvdrv::kernel::ErrorLog log(lvdrv::kernel::ErrorLog::DefaultPath(), lvdrv::EventMessage);
  lvdrv::kernel::DriverObject driver;
  driver.error_log = &log;
  // The socket first: a second lvdrvd ends here, before it touches the
  // device map or the links of the one that serves. Programs that connect
  // meanwhile wait until the driver has made every port of the store.
  lvdrv::daemon::Endpoint endpoint(driver);
  std::string error;
  if (!endpoint.Listen(error)) {
    std::fprintf(stderr, "lvdrvd: %s\n", error.c_str());
    return 1;
  }
  // Values of ours in the volatile device map outlived a crash.
  lvdrv::ConfigRemoveStaleDeviceMap();
  // Programs that open serial devices the Linux way find the ports as
  // ptys; without them the socket still serves. The bridge comes before
  // the ports: each port is made together with its pty, and under a tight
  // open-file limit the ports that do not fit are left out, not the bridge.
  lvdrv::ptybridge::Bridge bridge(driver);
  if (!bridge.Start(error)) std::fprintf(stderr, "lvdrvd: no pty bridge: %s\n", error.c_str());
  NTSTATUS status = lvdrv::DriverEntry(driver, lvdrv::kServiceRegistryPath);
  if (!NT_SUCCESS(status)) {
    std::fprintf(stderr, "lvdrvd: the driver did not start (status 0x%08X); see %s\n",
                 static_cast<unsigned>(status), log.file_path().c_str());
    bridge.Stop();
    endpoint.Stop();
    return 1;
  }
  endpoint.Serve();
  std::fprintf(stderr, "lvdrvd: serving on %s/lvdrvd.sock, ports as ptys in %s, events in %s\n",
               lv::os::RunDir().c_str(), lvdrv::ptybridge::Bridge::LinkFolder().c_str(), log.file_path().c_str());

  int received = 0;
  sigwait(&stop_signals, &received);
  std::fprintf(stderr, "lvdrvd: signal %d, unloading\n", received);
  // As at a system shutdown: every port drops its connections for good, so
  // that no request or close of a client waits on a device any longer.
  lvdrv::kernel::IoShutdownSystem(driver);
  bridge.Stop();
  endpoint.Stop();
  lvdrv::MainUnload(driver);
  return 0;
}
