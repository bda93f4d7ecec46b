/*
 * Supplies the Qt implementation of the help services and a way to replace it: Services() returns
 * the object given to SetHelpServices, or else a function-local Qt instance. SpawnDetached starts
 * a program with posix_spawn and hands its pid to a detached thread that waits for it.
 */
#include "lvadmin/uikit/help/help_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QWidget>
#include <cerrno>
#include <thread>

#include "lvadmin/uikit/title_bar.h"

extern char** environ;

namespace lv::uikit {
namespace {

class QtHelpServices : public HelpServices {
 public:
  void Warning(const std::string& text) override {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    SetTitleAndCloseOnly(box);
    // The box is modal, so this returns only after the user closes it.
    box.exec();
  }
  int StartProgram(const std::string& program, const std::vector<std::string>& args) override {
    return SpawnDetached(program, args);
  }
  std::string TimeText() override {
    const QLocale locale;
    return QTime::currentTime().toString(locale.timeFormat(QLocale::LongFormat)).toStdString();
  }
  std::string DateTimeText() override {
    const QLocale locale;
    return QDateTime::currentDateTime()
        .toString(locale.dateFormat(QLocale::ShortFormat) + " " + locale.timeFormat(QLocale::LongFormat))
        .toStdString();
  }
  hhctrl::HhWindow DesktopWindow() override { return 0; }
  void SetForegroundWindow(hhctrl::HhWindow window) override {
    // Maps the native id back to a widget of this process; an id that names no such widget changes
    // nothing.
    QWidget* widget = QWidget::find(static_cast<WId>(window));
    if (widget == nullptr) return;
    widget->raise();
    widget->activateWindow();
  }
};

HelpServices*& Current() {
  // Not owned: whoever sets it must keep the object alive until it is reset with nullptr.
  static HelpServices* current = nullptr;
  return current;
}

}  // namespace

HelpServices& Services() {
  static QtHelpServices qt_services;
  return Current() != nullptr ? *Current() : qt_services;
}

void SetHelpServices(HelpServices* services) { Current() = services; }

int SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  // argv holds pointers into program and args, which outlive the call: program "/bin/x" with args
  // {"a"} gives {"/bin/x", "a", NULL}.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so program has to be a path; its nonzero result is the error
  // number that is returned.
  const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return rc;
  // The program runs on its own; it is reaped when it ends, so no zombie
  // is left behind.
  std::thread([pid] {
    int status = 0;
    // The wait is retried only when a signal interrupted it; any other failure ends the thread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

}  // namespace lv::uikit
