// The 256 COM numbers: which ones the system's serial device map lists and
// which ones this mapping has assigned.
#pragma once

#include <array>
#include <cstdint>

namespace lv::commap {

// The highest COM number offered: 128 on the 9x family, 256 otherwise.
int MaxComPorts();

inline constexpr int kNoFreeCom = -1;

class ComNumbers {
 public:
  static constexpr uint8_t kInUse = 0x01;     // listed in the system's serial device map
  static constexpr uint8_t kAssigned = 0x02;  // mapped to an enabled port of the working list

  void Reset() { bits_.fill(0); }
  // Reads HKLM\HARDWARE\DEVICEMAP\SERIALCOMM into the in-use bits. When the
  // map does not open nothing changes and the answer is false.
  bool ScanSystemComPorts();

  // The first unused COM index below MaxComPorts, or kNoFreeCom.
  int FirstFree() const;
  // The first unused COM index after the given one, below MaxComPorts, or
  // kNoFreeCom.
  int NextFree(int com_index) const;

  void MarkAssigned(int com_index);
  void UnmarkAssigned(int com_index);
  void ClearAssigned();

  bool IsInUse(int com_index) const;
  bool IsAssigned(int com_index) const;
  // The number of COM numbers in use or assigned. Counted from the bitmap,
  // so a mapped port that the system map lists too counts once.
  int UsedCount() const;

  uint8_t Bits(int com_index) const;

 private:
  static bool Valid(int com_index) { return com_index >= 0 && com_index < 256; }

  std::array<uint8_t, 256> bits_{};
};

}  // namespace lv::commap
