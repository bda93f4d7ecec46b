// The one table of the suite's long waits.
//
// Every wait of a second or more (and the short polling periods tied to
// them) is named here with its real length. Code asks for Scaled(kName):
// in production that is the real length; tests set LV_TIME_SCALE (a factor
// such as 0.02) so that a 5 s shutdown bound takes 100 ms. A scaled wait is
// never shorter than 1 ms.
//
// Add new constants to the section of their component, real length in
// milliseconds, with a line saying what waits.
#pragma once

#include <chrono>

namespace lv::timing {

using Ms = std::chrono::milliseconds;

struct TimeConstant {
  const char* name;
  Ms real;
};

// --- lvapi ---------------------------------------------------------------

// Default wait for one UDP reply of a handle (dsc_LibSetTimeout changes it).
inline constexpr TimeConstant kLvapiReplyTimeout{"lvapi reply timeout", Ms(1000)};
// Default wait for the device to write its flash after an upload.
inline constexpr TimeConstant kLvapiUpgradeTimeout{"lvapi upgrade timeout", Ms(60000)};
// While the device writes its flash, the progress is reported this often.
inline constexpr TimeConstant kLvapiFlashPoll{"lvapi flash poll", Ms(500)};
// Default search window: a round ends after this long without a reply.
inline constexpr TimeConstant kLvapiSearchWindow{"lvapi search window", Ms(1000)};

// --- lvadmin core ----------------------------------------------------------

// Poll period of a monitor whose stored period is out of range.
inline constexpr TimeConstant kMonitorPeriodFallback{"monitor period fallback", Ms(3000)};
// A device's next job waits this long after a save-and-restart or an upgrade.
inline constexpr TimeConstant kRestartSettle{"restart settle", Ms(3501)};
// A device that saved its settings and restarted (or took an upgrade) may
// not answer for this long; until then the job-list window tries its
// operations again instead of failing them.
inline constexpr TimeConstant kDeviceRestartTime{"device restart time", Ms(60000)};
// Pause before the next try of a restarting device's operation.
inline constexpr TimeConstant kRestartRetryPause{"restart retry pause", Ms(1000)};
// Program end: bound of the job queue's drain, then of the workers' stop.
inline constexpr TimeConstant kQueueDrainBound{"job queue drain bound", Ms(5001)};
inline constexpr TimeConstant kWorkerStopBound{"worker stop bound", Ms(5001)};

// --- lvadmin user interface -------------------------------------------------

// --- COM port mapping --------------------------------------------------------

// --- lvdrv -------------------------------------------------------------------
// (The registry's OpenTimeOut, in seconds, is scaled the same way.)

// Connect timeout of each connection while a port reconnects.
inline constexpr TimeConstant kDrvReconnectConnectTimeout{"lvdrv reconnect connect timeout", Ms(3000)};
// Silence on an open port after which the keep-alive command goes out.
inline constexpr TimeConstant kDrvKeepAliveSilence{"lvdrv keep-alive silence", Ms(6000)};
// Pause between two reconnect attempts of a port whose connections dropped.
inline constexpr TimeConstant kDrvReconnectPause{"lvdrv reconnect pause", Ms(1000)};
// Claiming a port's command slot, sending one command, awaiting its reply.
inline constexpr TimeConstant kDrvCommandSlotWait{"lvdrv command slot wait", Ms(5000)};
inline constexpr TimeConstant kDrvCommandSendTimeout{"lvdrv command send timeout", Ms(5000)};
inline constexpr TimeConstant kDrvCommandReplyWait{"lvdrv command reply wait", Ms(5000)};
// The times asked of the server for its output-queue answer: a classical
// write, the close loop, the close's final flush loop.
inline constexpr TimeConstant kDrvClassicalDrainWait{"lvdrv classical drain wait", Ms(10000)};
inline constexpr TimeConstant kDrvCloseQueueWait{"lvdrv close queue wait", Ms(1000)};
inline constexpr TimeConstant kDrvCloseFlushWait{"lvdrv close flush wait", Ms(100)};
// The time asked of the server for one clean-buffer answer of a purge.
inline constexpr TimeConstant kDrvPurgeCleanWait{"lvdrv purge clean wait", Ms(1000)};
// The settle wait after a receive purge and between its emptiness checks.
inline constexpr TimeConstant kDrvPurgeSettle{"lvdrv purge settle", Ms(100)};
// How often the pty bridge looks for ports added or removed at run time.
inline constexpr TimeConstant kDrvPtyRescan{"lvdrv pty bridge rescan", Ms(1000)};
// After a program's last close, the bridge gives up sending what it wrote
// when the device takes nothing for this long.
inline constexpr TimeConstant kDrvPtyDrainStall{"lvdrv pty drain stall", Ms(5000)};
// A pty a port of the bridge let go of keeps its number this long, so that
// an open that read the port's link just before cannot reach another pty.
inline constexpr TimeConstant kDrvPtyNumberHold{"lvdrv pty number hold", Ms(1000)};
// A message the pty bridge repeats for one port is said once in this time;
// the repeats are counted and their number said when it is over.
inline constexpr TimeConstant kDrvPtyRepeatWindow{"lvdrv pty bridge repeat window", Ms(60000)};

// --- devsim ------------------------------------------------------------------

// An emulated device is unreachable this long after a save-and-restart.
inline constexpr TimeConstant kDevsimRestart{"devsim restart", Ms(30000)};
// An emulated device writes an uploaded image into its flash this long.
inline constexpr TimeConstant kDevsimFlashTime{"devsim flash time", Ms(2000)};

// The factor from LV_TIME_SCALE (default 1; values outside (0, 1] are ignored).
double Scale();

// The wait to use now: the real length times Scale(), at least 1 ms.
Ms Scaled(const TimeConstant& constant);
Ms Scaled(Ms real);

}  // namespace lv::timing
