/*
 * Date and time texts in the default locale as it stands at each call: the short date format, and
 * the long time format with its zone part removed. DateTimeText joins the date and time parts of
 * one date-time with a blank.
 */
#include "lvadmin/ui/forms/locale_texts.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace lv::ui {

QString LongTimeFormat() {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  // "t" (the zone) and the blanks around it go; quoted text stays.
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
  // A quoted format is left whole. Otherwise each run of t, with the blanks around it, shrinks to
  // one blank, and the ends are trimmed.
  if (!format.contains('\'')) format.replace(zone, QStringLiteral(" "));
  return format.trimmed();
}

std::string ShortDateText(const QDate& date) {
  return date.toString(QLocale().dateFormat(QLocale::ShortFormat)).toStdString();
}

std::string LongTimeText(const QTime& time) { return time.toString(LongTimeFormat()).toStdString(); }

std::string DateTimeText(const QDateTime& at) {
  return ShortDateText(at.date()) + " " + LongTimeText(at.time());
}

TimeOfDayText LocaleTimeOfDayText() {
  return [](double day_fraction) {
    // Milliseconds into the day, clamped to 0..86399999, so a fraction of one or more stays on the
    // same day.
    const auto ms = static_cast<int>(std::clamp(std::llround(day_fraction * 86400000.0), 0LL, 86399999LL));
    return LongTimeText(QTime(0, 0).addMSecs(ms));
  };
}

LogDateTimeTexts LocaleLogDateTimeTexts() {
  return {[](int y, int m, int d) { return ShortDateText(QDate(y, m, d)); },
          [](int h, int m, int s, int ms) { return LongTimeText(QTime(h, m, s, ms)); }};
}

}  // namespace lv::ui
