// The stop signals (SIGTERM, SIGINT, SIGHUP: a service manager, Ctrl-C, the
// end of the session) turned into bytes on a pipe, so that a program ends
// through its own close sequence instead of dying in the middle of its
// work.
//
// The handler only writes the signal's number to the pipe (safe in a
// signal handler); the program's loop watches the read end and does the
// work on its own thread.
#pragma once

#include <vector>

namespace lv::os {

// Installs the handler for each stop signal that is not ignored (one
// ignored at start, as under nohup or in a shell's background job, stays
// ignored). Returns the read end of the pipe (non-blocking, closed on
// exec), the same one on every call; -1 when no pipe could be made (the
// signals then keep their defaults).
int CatchStopSignals();

// The signals caught and not yet taken, in order of arrival; empty when
// none is pending or CatchStopSignals has not run.
std::vector<int> TakeCaughtStopSignals();

}  // namespace lv::os
