// Dates and times as the user's locale writes them: the short date format
// and the long time format (without the time zone, which Qt's long format
// appends).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <string>

#include "lvadmin/ui/presenters/device_log.h"
#include "lvadmin/ui/presenters/ip_report.h"

namespace lv::ui {

QString LongTimeFormat();
std::string ShortDateText(const QDate& date);
std::string LongTimeText(const QTime& time);
// Short date, a blank, long time.
std::string DateTimeText(const QDateTime& at);
// A date-time value's day fraction as a long time.
TimeOfDayText LocaleTimeOfDayText();
LogDateTimeTexts LocaleLogDateTimeTexts();

}  // namespace lv::ui
