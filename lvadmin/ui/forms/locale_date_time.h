// Dates and times as the user's locale writes them: its short date format,
// a blank, its long time format. The status bar and both logs use it, so
// the window shows one form of date and time everywhere.
#pragma once

#include <QDateTime>
#include <QLocale>

#include "lvadmin/core/logs/log_view.h"

namespace lv::ui {

QString LocaleDateTimeText(const QDateTime& time, const QLocale& locale = QLocale());

// The logs' date-and-time text in the default locale at the time of the
// call (QLocale()).
core::DateTimeText LocaleLogDateTimeText();

}  // namespace lv::ui
