/*
 * Formats dates and times in a given locale, the default one unless another is passed. The long
 * time format loses its zone part. The presenters' text callbacks are lambdas that call these
 * functions in the locale current at each call.
 */
#include "lvadmin/ui/forms/locale_date_time.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace lv::ui {

QString LongTimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  // "t" (the zone) and the blanks around it go; quoted text stays.
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
  // Any quote in the format skips the removal. For example, "HH:mm:ss t" becomes "HH:mm:ss " and,
  // once trimmed, "HH:mm:ss".
  if (!format.contains('\'')) format.replace(zone, QStringLiteral(" "));
  return format.trimmed();
}

std::string ShortDateText(const QDate& date, const QLocale& locale) {
  return locale.toString(date, locale.dateFormat(QLocale::ShortFormat)).toStdString();
}

std::string LongTimeText(const QTime& time, const QLocale& locale) {
  return locale.toString(time, LongTimeFormat(locale)).toStdString();
}

QString DateEditFormat(const QLocale& locale) {
  QString format = locale.dateFormat(QLocale::ShortFormat);
  // "yy" not inside quotes and not already "yyyy".
  if (format.contains('\'')) return format;
  // "dd/MM/yy" becomes "dd/MM/yyyy"; the look-behind and look-ahead leave "yyyy" whole.
  static const QRegularExpression two_digit_year(QStringLiteral("(?<!y)yy(?!y)"));
  format.replace(two_digit_year, QStringLiteral("yyyy"));
  return format;
}

QString LocaleDateTimeText(const QDateTime& time, const QLocale& locale) {
  return locale.toString(time, locale.dateFormat(QLocale::ShortFormat) + " " + LongTimeFormat(locale));
}

std::string DateTimeText(const QDateTime& at) { return LocaleDateTimeText(at).toStdString(); }

core::DateTimeText LocaleLogDateTimeText() {
  return [](core::LogClock::time_point time) {
    // The clock's time point becomes milliseconds since the epoch and is shown as a local date and
    // time.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return DateTimeText(QDateTime::fromMSecsSinceEpoch(ms));
  };
}

TimeOfDayText LocaleTimeOfDayText() {
  return [](double day_fraction) {
    // The fraction is multiplied by 86400000 ms, rounded, and clamped to one day. So 0.5 gives
    // 12:00:00, 1.0 or more gives the day's last millisecond, and a negative fraction gives
    // midnight.
    const auto ms = static_cast<int>(std::clamp(std::llround(day_fraction * 86400000.0), 0LL, 86399999LL));
    return LongTimeText(QTime(0, 0).addMSecs(ms));
  };
}

LogDateTimeTexts LocaleLogDateTimeTexts() {
  return {[](int y, int m, int d) { return ShortDateText(QDate(y, m, d)); },
          [](int h, int m, int s, int ms) { return LongTimeText(QTime(h, m, s, ms)); }};
}

}  // namespace lv::ui
