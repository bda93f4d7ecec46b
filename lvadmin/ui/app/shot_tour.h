// The screenshot tour of `./lv shot` (test hook "--lv-shot-dir=DIR"): once
// the main window is shown and its start-up search is done, it pictures
// every window of the program into DIR, one PNG each: the main window in
// each function, its File menu and a device row's popup menu, and every
// dialog the commands open (each page and each sub-dialog of the
// Configuration dialog, Add Device Servers, Monitor Settings, the file
// selection dialog and the file dialog behind it, a message box, the
// about box, the help viewer, ...). Each dialog is pictured as the screen
// shows it and then cancelled, so nothing reaches a device. The main window
// closes at the end.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>

class QWidget;

namespace lv::ui {

class MainForm;

class ShotTour : public QObject {
 public:
  ShotTour(MainForm& form, QString folder);
  void Run();
  // The pictures written so far, in order.
  const QStringList& Written() const { return written_; }

 private:
  using DialogHandler = std::function<void(QWidget&)>;

  // Waits ms milliseconds with the event loop running.
  static void Wait(int ms);
  void Shoot(QWidget& window, const QString& name);
  void ShootScreenPart(const QRect& area, const QString& name);
  // Triggers the action (later, from the event loop) and waits until what
  // it opened has been pictured and closed.
  void Trigger(const QString& action, const QString& name, DialogHandler handler = {});
  // A dialog's OK (its default button) instead of its Cancel.
  void Accept(QWidget& dialog);
  void MonitorShots();
  void ComMappingShots();
  void Poll();
  void Handle(QWidget& dialog);
  void ShootPages(QWidget& dialog, const QString& name);
  // Clicks a button of a dialog (later): the sub-dialog it opens is
  // handled as any other, named name.
  void OpenFrom(QWidget& dialog, const char* button, const QString& name);
  void HandleCfgForm(QWidget& dialog);
  void HandleFileSelect(QWidget& dialog);
  void HandleHelp();
  void MainWindowShots();
  // Closes the main window, answering its question about the changed COM
  // mapping with No.
  void Exit();

  MainForm& form_;
  QString folder_;
  int number_ = 0;
  QStringList written_;
  QTimer poll_;
  QSet<QWidget*> handled_;
  // The name the next dialog that opens is pictured under.
  QStringList expected_names_;
  std::map<QString, DialogHandler> handlers_;
  // The handler of the next dialog that opens, over the one of its name.
  DialogHandler next_handler_;
};

}  // namespace lv::ui
