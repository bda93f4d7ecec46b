// The device's clock as the configuration dialog shows and edits it: a
// calendar date and a time of day, moved by whole seconds when the time
// zone changes.
#pragma once

#include <cstdint>

namespace lv::ui {

struct DeviceDateTime {
  int year = 1900;  // 1900..9999
  int month = 1;    // 1..12
  int day = 1;      // 1..days of the month
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const DeviceDateTime&) const = default;
};

// The record's device time (eight little-endian 16-bit words, year - 1900,
// month from 0) as the date and time pickers show it: the system time of
// DeviceTimeToSystemTime with every field brought into its range (the day
// at most the month's last, the year 1900..9999, the time of day valid).
DeviceDateTime ShownDeviceTime(const std::uint8_t device_time[16]);

// Writes the pickers back: year - 1900 (from 1900 on), month - 1, the day,
// the time of day. The day-of-week word is recomputed when the date
// changed and kept otherwise.
void StoreDeviceTime(const DeviceDateTime& shown, std::uint8_t device_time[16]);

// The same instant moved by `seconds` (either sign), over midnight and
// month and year ends.
DeviceDateTime ShiftedBySeconds(const DeviceDateTime& t, std::int64_t seconds);

}  // namespace lv::ui
