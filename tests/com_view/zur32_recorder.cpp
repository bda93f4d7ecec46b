// A stand-in for Zur32.dll that records its calls: each call of FreshPort
// appends one line to the file named by LV_ZUR32_RECORD.
#include <cstdio>
#include <cstdlib>

extern "C" int FreshPort() {
  if (const char* path = std::getenv("LV_ZUR32_RECORD")) {
    if (FILE* file = std::fopen(path, "a")) {
      std::fputs("FreshPort\n", file);
      std::fclose(file);
    }
  }
  return 1;
}
