// lvdrvd: runs the virtual serial port driver and serves its devices.
//
// Starts the driver from the registry store, serves \\.\Lvdrvadm and the
// COM ports on $LV_RUNDIR/lvdrvd.sock, and on SIGTERM or SIGINT ends every
// client's handle and unloads the driver.
#include <signal.h>

#include <cstdio>
#include <string>

#include "lvdrv/config/config.h"
#include "lvdrv/daemon/endpoint.h"
#include "lvdrv/kernel/device.h"
#include "lvdrv/kernel/error_log.h"
#include "lvdrv/main/event_codes.h"
#include "lvdrv/main/main.h"
#include "lvdrv/ptybridge/bridge.h"
#include "platform/os/store_paths.h"

int main() {
  // Every thread made from here on leaves the two signals to sigwait.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (!lv::os::EnsurePrivateDir(lv::os::RunDir())) {
    std::fprintf(stderr, "lvdrvd: cannot make the run folder %s\n", lv::os::RunDir().c_str());
    return 1;
  }
  // Values of ours in the volatile device map outlived a crash.
  lvdrv::ConfigRemoveStaleDeviceMap();

  lvdrv::kernel::ErrorLog log(lvdrv::kernel::ErrorLog::DefaultPath(), lvdrv::EventMessage);
  lvdrv::kernel::DriverObject driver;
  driver.error_log = &log;
  NTSTATUS status = lvdrv::DriverEntry(driver, lvdrv::kServiceRegistryPath);
  if (!NT_SUCCESS(status)) {
    std::fprintf(stderr, "lvdrvd: the driver did not start (status 0x%08X); see %s\n",
                 static_cast<unsigned>(status), log.file_path().c_str());
    return 1;
  }
  lvdrv::daemon::Endpoint endpoint(driver);
  std::string error;
  if (!endpoint.Start(error)) {
    std::fprintf(stderr, "lvdrvd: %s\n", error.c_str());
    lvdrv::MainUnload(driver);
    return 1;
  }
  // Programs that open serial devices the Linux way find the ports as
  // ptys; without them the socket still serves.
  lvdrv::ptybridge::Bridge bridge(driver);
  if (!bridge.Start(error)) std::fprintf(stderr, "lvdrvd: no pty bridge: %s\n", error.c_str());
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
