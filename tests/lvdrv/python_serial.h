// Ordinary Linux programs on a mapped port: a Python program with pyserial,
// run by the system's interpreter.
#pragma once

#include <string>

namespace lvdrvtest {

// True when /usr/bin/python3 has the serial module (python3-serial).
bool HavePyserial();

// Runs the program with /usr/bin/python3: its output, standard error
// included; exit_code is pclose's status.
std::string RunPython(const std::string& program, int& exit_code);

// A program that opens the port at the rate, writes the bytes 0..255
// `repeats` times, reads as many back and prints "echoed" when they came
// back unchanged ("got N bytes" otherwise).
std::string EchoProgram(const std::string& port, int baud, int repeats = 1);

}  // namespace lvdrvtest
