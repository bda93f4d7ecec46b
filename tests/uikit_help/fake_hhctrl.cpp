// A stand-in HTML Help control for the help bridge's tests: it records
// every call and answers HH_HELP_CONTEXT with the window it is told to.
// Built three times: complete, without "HtmlHelpA", and without a version.
#include <cstdint>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string calls;
std::uintptr_t window_to_return = 0x1234;

std::uintptr_t Record(const char* entry, const std::string& file, unsigned command, std::uintptr_t data) {
  calls += std::string(entry) + " " + std::to_string(command) + " " + (command == 28 ? "&cookie" : std::to_string(data)) +
           " [" + file + "];";
  if (command == 28 && data != 0) *reinterpret_cast<std::uint32_t*>(data) = 77;
  return command == 15 ? window_to_return : 0;
}
}  // namespace

#ifndef FAKE_WITHOUT_HTMLHELPA
FAKE_EXPORT std::uintptr_t HtmlHelpA(std::uintptr_t, const char* file, unsigned command, std::uintptr_t data) {
  return Record("A", file != nullptr ? file : "", command, data);
}
#endif

FAKE_EXPORT std::uintptr_t HtmlHelpW(std::uintptr_t, const char16_t* file, unsigned command, std::uintptr_t data) {
  return Record("W", file != nullptr ? "(wide)" : "", command, data);
}

#ifndef FAKE_WITHOUT_VERSION
FAKE_EXPORT int LvFileVersion(std::uint32_t* ms, std::uint32_t* ls) {
  *ms = (4u << 16) | 74u;
  *ls = (8857u << 16) | 3u;
  return 1;
}
#endif

// What the test reads and sets.
FAKE_EXPORT const char* FakeHhCalls() { return calls.c_str(); }
FAKE_EXPORT void FakeHhSetWindow(std::uintptr_t window) { window_to_return = window; }
