#include "lvadmin/ui/forms/locale_date_time.h"

#include <chrono>

namespace lv::ui {

QString LocaleDateTimeText(const QDateTime& time, const QLocale& locale) {
  return locale.toString(time, locale.dateFormat(QLocale::ShortFormat) + " " +
                                   locale.timeFormat(QLocale::LongFormat));
}

core::DateTimeText LocaleLogDateTimeText() {
  return [](core::LogClock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return LocaleDateTimeText(QDateTime::fromMSecsSinceEpoch(ms)).toStdString();
  };
}

}  // namespace lv::ui
