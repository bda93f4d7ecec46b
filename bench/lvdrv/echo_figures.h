// Figures of one echo path: 16 MiB written and read back through a file
// descriptor, with the CPU time a process between the two ends spent on
// them, and the round trip of one byte.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lvbench {

// Writes 16 MiB through `fd` (on a thread of its own) while reading them
// back and checks them. `middle` is the process between the two ends (0:
// none); its CPU seconds for the transfer go to `cpu_s` (-1 without one).
// False when the bytes do not come back whole and unchanged.
bool MeasureBulk(int fd, pid_t middle, double& mib_per_s, double& cpu_s);

// One byte written and read back; false when it does not come back.
bool RoundTrip(int fd, unsigned char byte, double& us);

// The CPU seconds (user + system, every thread) the process has used.
double ProcessCpuSeconds(pid_t pid);

// The median of the values (0 without any).
double Median(std::vector<double> values);

// Opens a terminal in raw mode, as a serial program would; -1 on failure.
int OpenRawTerminal(const std::string& path);

}  // namespace lvbench
