// Dates and times as the user's locale writes them: its short date format,
// a blank, its long time format (without the time zone, which Qt's long
// format appends and the platform's long time format does not have). The
// status bar, both logs, the IP Address Report and the device log view use
// these, so the window shows one form of date and time everywhere.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <string>

#include "lvadmin/core/logs/log_view.h"
#include "lvadmin/ui/presenters/device_log.h"
#include "lvadmin/ui/presenters/ip_report.h"

namespace lv::ui {

QString LongTimeFormat(const QLocale& locale = QLocale());
std::string ShortDateText(const QDate& date, const QLocale& locale = QLocale());
std::string LongTimeText(const QTime& time, const QLocale& locale = QLocale());
// The short date format for a date field the user edits: the locale's
// short format with its year always in four digits (a two-digit year would
// leave the century to guess).
QString DateEditFormat(const QLocale& locale = QLocale());
// Short date, a blank, long time.
QString LocaleDateTimeText(const QDateTime& time, const QLocale& locale = QLocale());
std::string DateTimeText(const QDateTime& at);

// The texts the presenters and logs take, in the default locale at the time
// of each call (QLocale()).
core::DateTimeText LocaleLogDateTimeText();
// A date-time value's day fraction as a long time.
TimeOfDayText LocaleTimeOfDayText();
LogDateTimeTexts LocaleLogDateTimeTexts();

}  // namespace lv::ui
