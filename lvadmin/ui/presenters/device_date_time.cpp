/*
 * Converts between the device's 16-byte time record and the DeviceDateTime shown to the user, and
 * shifts a shown time by a number of seconds. The record is eight little-endian 16-bit words at
 * the positions below. StoreDeviceTime writes the year as an offset from 1900 and the month
 * counted from 0. Reading goes through the system-time layout and clamps out-of-range fields.
 */
#include "lvadmin/ui/presenters/device_date_time.h"

#include <algorithm>

#include "lvadmin/core/devices/device_layouts.h"
#include "lvadmin/core/shared/text_functions.h"

namespace lv::ui {
namespace {

// Word positions of the system-time layout.
constexpr int kYear = 0, kMonth = 1, kWeekday = 2, kDay = 3, kHour = 4, kMinute = 5, kSecond = 6,
              kMillisecond = 7;

// Word i sits at byte offset 2*i.
int Word(const std::uint8_t* t, int i) { return core::ReadLe16(t + 2 * i); }
void SetWord(std::uint8_t* t, int i, int v) { core::WriteLe16(t + 2 * i, static_cast<std::uint16_t>(v)); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, since kDays is indexed by m - 1.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March so the leap day falls last; e.g. 1970-01-01 gives y 1969, doy 306, doe
  // 135080, and a result of 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

DeviceDateTime ShownDeviceTime(const std::uint8_t device_time[16]) {
  std::uint8_t system_time[16];
  core::DeviceTimeToSystemTime(device_time, system_time);
  DeviceDateTime t;
  // The year is clamped first so the day can be capped by that year's month length; e.g. day 30 of
  // February 2023 shows as 28.
  t.year = std::clamp(Word(system_time, kYear), 1900, 9999);
  t.month = Word(system_time, kMonth);
  t.day = std::min(Word(system_time, kDay), DaysInMonth(t.year, t.month));
  t.hour = std::min(Word(system_time, kHour), 23);
  t.minute = std::min(Word(system_time, kMinute), 59);
  t.second = std::min(Word(system_time, kSecond), 59);
  t.millisecond = std::min(Word(system_time, kMillisecond), 999);
  return t;
}

void StoreDeviceTime(const DeviceDateTime& shown, std::uint8_t device_time[16]) {
  // A year below 1900 is stored as it stands, not as an offset.
  const int year = shown.year >= 1900 ? shown.year - 1900 : shown.year;
  // The weekday word is recomputed only when the date changes, so an unchanged date keeps the
  // device's own weekday.
  const bool same_date = Word(device_time, kYear) == year && Word(device_time, kMonth) == shown.month - 1 &&
                         Word(device_time, kDay) == shown.day;
  SetWord(device_time, kYear, year);
  SetWord(device_time, kMonth, shown.month - 1);
  SetWord(device_time, kDay, shown.day);
  if (!same_date) {
    // 1970-01-01 was a Thursday; Sunday is 0.
    const std::int64_t days = DaysFromCivil(shown.year, shown.month, shown.day);
    // Adding 7 keeps the result non-negative for dates before 1970; e.g. days 0 gives (0+7+4)%7 =
    // 4, Thursday.
    SetWord(device_time, kWeekday, static_cast<int>(((days % 7) + 7 + 4) % 7));
  }
  SetWord(device_time, kHour, shown.hour);
  SetWord(device_time, kMinute, shown.minute);
  SetWord(device_time, kSecond, shown.second);
  SetWord(device_time, kMillisecond, shown.millisecond);
}

DeviceDateTime ShiftedBySeconds(const DeviceDateTime& t, std::int64_t seconds) {
  const std::int64_t total = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
                             t.second + seconds;
  // Integer division truncates toward zero, so negative totals are corrected below; e.g. total -1
  // becomes day -1 and 86399, that is 23:59:59 on 1969-12-31.
  std::int64_t days = total / 86400;
  std::int64_t in_day = total % 86400;
  if (in_day < 0) {
    in_day += 86400;
    --days;
  }
  DeviceDateTime out = t;
  CivilFromDays(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(in_day / 3600);
  out.minute = static_cast<int>(in_day / 60 % 60);
  out.second = static_cast<int>(in_day % 60);
  // A result outside 1900 to 9999 returns the input unchanged rather than a clamped time. The
  // millisecond always carries over from t.
  if (out.year < 1900 || out.year > 9999) return t;
  return out;
}

}  // namespace lv::ui
