/*
 * Turns the descriptor from CatchStopSignals into a read notifier, so signals caught by the
 * handler reach on_stop_ later from the event loop, through Drain.
 */
#include "lvadmin/ui/services/qt_stop_signals.h"

#include "platform/os/stop_signals.h"

namespace lv::ui {

QtStopSignals::QtStopSignals(std::function<void(int)> on_stop, QObject* parent)
    : QObject(parent), on_stop_(std::move(on_stop)) {
  const int fd = lv::os::CatchStopSignals();
  // A negative descriptor leaves notifier_ null, so Active reports false.
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
}

void QtStopSignals::Drain() {
  for (int signal : lv::os::TakeCaughtStopSignals()) on_stop_(signal);
}

}  // namespace lv::ui
