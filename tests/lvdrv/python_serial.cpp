/*
 * Runs Python programs with the system interpreter for tests. HavePyserial checks that
 * /usr/bin/python3 is executable and can import serial. RunPython writes a program to a temporary
 * file, runs it through a pipe that collects standard output and error together, and then deletes
 * the file. EchoProgram only builds the text of a pyserial loopback program, which is meant to be
 * handed to RunPython.
 */
#include "tests/lvdrv/python_serial.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace lvdrvtest {

bool HavePyserial() {
  return ::access("/usr/bin/python3", X_OK) == 0 &&
         std::system("/usr/bin/python3 -c 'import serial' >/dev/null 2>&1") == 0;
}

std::string RunPython(const std::string& program, int& exit_code) {
  // The process id and this counter, shared by all threads, give each call its own file name, so
  // runs in parallel never overwrite one another's program.
  static std::atomic<int> runs{0};
  const std::string path = ::testing::TempDir() + "/serial_program_" + std::to_string(::getpid()) + "_" +
                           std::to_string(++runs) + ".py";
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    exit_code = -1;
    return "cannot write " + path;
  }
  std::fputs(program.c_str(), file);
  std::fclose(file);
  FILE* pipe = ::popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
  std::string out;
  if (pipe != nullptr) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    // pclose gives a wait status rather than the bare exit code, so zero means a normal exit with
    // code 0.
    exit_code = ::pclose(pipe);
  } else {
    exit_code = -1;
  }
  // The file is removed whether or not popen succeeded.
  std::remove(path.c_str());
  return out;
}

std::string EchoProgram(const std::string& port, int baud, int repeats) {
  return "import serial\n"
         "port = serial.Serial('" + port + "', " + std::to_string(baud) + ", timeout=10)\n"
         "data = bytes(range(256)) * " + std::to_string(repeats) + "\n"
         "port.write(data)\n"
         "back = port.read(len(data))\n"
         "print('echoed' if back == data else 'got %d bytes' % len(back))\n"
         "port.close()\n";
}

}  // namespace lvdrvtest
