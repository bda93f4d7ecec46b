// The stop signals (SIGTERM, SIGINT, SIGHUP) seen by the GUI thread: the
// callback runs from the event loop, never inside the signal handler.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace lv::ui {

class QtStopSignals : public QObject {
 public:
  // Catches the stop signals (lv::os::CatchStopSignals); on_stop(signal)
  // runs once per signal, on the thread that made this object. Make it
  // once the application object exists.
  explicit QtStopSignals(std::function<void(int signal)> on_stop, QObject* parent = nullptr);
  // False when the signals could not be caught (they keep their defaults).
  bool Active() const { return notifier_ != nullptr; }

 private:
  void Drain();

  std::function<void(int)> on_stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lv::ui
