// Runs a built program of the suite as a user would: its own environment
// changes and current folder, its output collected, a time limit.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace programtest {

struct ProgramRun {
  bool started = false;
  bool exited = false;  // false: killed by a signal (the time limit, or stop_when)
  int exit_code = -1;
  bool stopped = false;  // stop_when held and SIGTERM was sent
  long peak_kb = 0;      // the program's peak resident memory
  std::string out;
  std::string err;
};

struct RunOptions {
  // Variables to set (a value) or remove (nothing) in the program's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string folder;  // the current folder; empty: this process's
  std::chrono::milliseconds limit{20000};
  // Checked while the program runs: when it holds, SIGTERM ends the program.
  std::function<bool()> stop_when;
};

ProgramRun RunProgram(const std::vector<std::string>& args, const RunOptions& options);

}  // namespace programtest
