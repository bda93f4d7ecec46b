// Acting on a modal dialog that a command opens further on: `act` runs on
// the first modal dialog of the type that comes up within the bound (other
// modal windows, such as the job-list window, are waited out); the test
// fails when none does. The watching timer belongs to the application, so
// it is freed with it at the latest.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

namespace lv::ui::test {

template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  auto* timer = new QTimer(QCoreApplication::instance());
  const auto give_up = std::chrono::steady_clock::now() + bound;
  QObject::connect(timer, &QTimer::timeout, [timer, act, give_up] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    } else if (std::chrono::steady_clock::now() > give_up) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the dialog never came";
    }
  });
  timer->start(10);
}

// Runs the event loop until ready() holds or the bound passes.
inline bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds bound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    QTest::qWait(10);
  }
  return true;
}

}  // namespace lv::ui::test
