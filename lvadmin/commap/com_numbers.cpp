/*
 * Keeps one byte of flags per COM number. The scan sets the in-use bit from the system map, and
 * the mapping sets and clears the assigned bit. A number counts as free only when both bits are
 * clear. The scan resets the whole bitmap, so assigned bits must be marked again after it.
 */
#include "lvadmin/commap/com_numbers.h"

#include <algorithm>
#include <cctype>

#include "platform/os/os_class.h"
#include "platform/registry/registry.h"

namespace lv::commap {

int MaxComPorts() { return lv::os::OsClass() == 1 ? 128 : 256; }

namespace {

// The decimal number after the first three characters ("COM5" gives 5);
// 0 when there is none.
int ComNumberOf(const char* data, DWORD size) {
  long number = 0;
  // Digits are read from offset 3 up to the returned data size, so a value such as COM12 gives 12.
  // The loop stops at the first non-digit or once the number passes 100000.
  for (DWORD i = 3; i < size && std::isdigit(static_cast<unsigned char>(data[i])); ++i) {
    number = number * 10 + (data[i] - '0');
    if (number > 100000) break;
  }
  return static_cast<int>(number);
}

}  // namespace

bool ComNumbers::ScanSystemComPorts() {
  HKEY map = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_ALL_ACCESS, &map) !=
      ERROR_SUCCESS) {
    return false;
  }
  // The reset comes only after the key has opened, so a failed open leaves both bits untouched.
  Reset();
  for (DWORD index = 0;; ++index) {
    char name[260];
    char data[260];
    DWORD name_size = sizeof name;
    DWORD data_size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueA(map, index, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data),
                      &data_size) != ERROR_SUCCESS) {
      break;
    }
    int number = ComNumberOf(data, data_size);
    // Numbers outside 1..256 are ignored; COM1 sets index 0.
    if (number >= 1 && number <= 256) bits_[number - 1] = kInUse;
  }
  RegCloseKey(map);
  return true;
}

int ComNumbers::FirstFree() const { return NextFree(-1); }

int ComNumbers::NextFree(int com_index) const {
  // A start of -1 or less begins at index 0, which is how FirstFree works.
  for (int i = std::max(com_index + 1, 0); i < MaxComPorts(); ++i) {
    if (bits_[i] == 0) return i;
  }
  return kNoFreeCom;
}

void ComNumbers::MarkAssigned(int com_index) {
  if (Valid(com_index)) bits_[com_index] |= kAssigned;
}

void ComNumbers::UnmarkAssigned(int com_index) {
  if (Valid(com_index)) bits_[com_index] &= static_cast<uint8_t>(~kAssigned);
}

void ComNumbers::ClearAssigned() {
  for (uint8_t& bits : bits_) bits &= static_cast<uint8_t>(~kAssigned);
}

bool ComNumbers::IsInUse(int com_index) const { return Valid(com_index) && (bits_[com_index] & kInUse); }

bool ComNumbers::IsAssigned(int com_index) const { return Valid(com_index) && (bits_[com_index] & kAssigned); }

int ComNumbers::UsedCount() const {
  return static_cast<int>(std::count_if(bits_.begin(), bits_.end(), [](uint8_t bits) { return bits != 0; }));
}

uint8_t ComNumbers::Bits(int com_index) const { return Valid(com_index) ? bits_[com_index] : 0; }

}  // namespace lv::commap
