// Writes the help file fuzz corpus: a good compiled help file and the
// damaged and hostile files made from it, into a folder.
//   write_hostile_help_files <good.chm> <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/hhctrl/hostile_help_files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <good.chm> <folder>\n", argv[0]);
    return 2;
  }
  const std::string good = hhtest::ReadWholeFile(argv[1]);
  if (good.empty()) {
    std::fprintf(stderr, "%s: %s cannot be read\n", argv[0], argv[1]);
    return 1;
  }
  std::filesystem::create_directories(argv[2]);
  std::vector<hhtest::HostileHelpFile> files = hhtest::HostileHelpFiles(good);
  files.push_back({"good.chm", good});
  for (const hhtest::HostileHelpFile& file : files) {
    std::ofstream out(std::filesystem::path(argv[2]) / file.name, std::ios::binary | std::ios::trunc);
    out << file.bytes;
    if (!out) {
      std::fprintf(stderr, "%s: %s cannot be written\n", argv[0], file.name.c_str());
      return 1;
    }
  }
  return 0;
}
