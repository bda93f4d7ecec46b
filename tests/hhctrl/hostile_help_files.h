// Damaged and hostile compiled help files, made from a good one by changing
// the fields that a reader trusts: a directory chunk whose "next" is itself,
// an LZX window size of 0, files cut short, and header and table sizes far
// beyond the file.
#pragma once

#include <string>
#include <vector>

namespace hhtest {

struct HostileHelpFile {
  std::string name;  // also a file name
  std::string bytes;
};

// Every case, from the bytes of a good help file (as chmcmd builds it).
std::vector<HostileHelpFile> HostileHelpFiles(const std::string& good);

// The bytes of a file.
std::string ReadWholeFile(const std::string& path);

}  // namespace hhtest
