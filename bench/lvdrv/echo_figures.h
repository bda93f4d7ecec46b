// Figures of one echo path: 16 MiB written and read back through a file
// descriptor, the median round trip of one byte, and the CPU time a
// process between the two ends spent on the transfer.
#pragma once

#include <sys/types.h>

#include <string>

namespace lvbench {

struct EchoFigures {
  double mib_per_s = 0;
  double rtt_us = 0;
  double cpu_s = -1;  // CPU of the middle process for the 16 MiB; -1: none
};

// Writes 16 MiB through `fd` (on a thread of its own) while reading them
// back, checks them, then times 500 one-byte round trips. `middle` is the
// process between the two ends (0: none); its CPU time is read around the
// 16 MiB. False when the bytes do not come back whole and unchanged.
bool MeasureEcho(int fd, pid_t middle, EchoFigures& figures);

// The CPU seconds (user + system, every thread) the process has used.
double ProcessCpuSeconds(pid_t pid);

// Opens a terminal in raw mode, as a serial program would; -1 on failure.
int OpenRawTerminal(const std::string& path);

}  // namespace lvbench
