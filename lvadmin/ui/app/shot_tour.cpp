/*
 * Drives a scripted walk through the main window and the dialogs its commands open, saving one
 * numbered PNG per window it reaches into folder_. Run starts a 100 ms poll timer and then
 * triggers actions one at a time. Each action is queued on the event loop, and nested loops spin
 * until it returns. Meanwhile Poll notices each new modal widget and passes it, from a zero-delay
 * timer of its own, to Handle. Handle takes the picture name from expected_names_ (queued by
 * Trigger, OpenFrom or Exit) or from the object name. It then runs next_handler_ once, or a
 * handler from handlers_ keyed by object name, or by default pictures every tab page and closes
 * the dialog.
 */
#include "lvadmin/ui/app/shot_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>
#include <utility>

#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/ui/forms/window_shot.h"

namespace lv::ui {
namespace {

constexpr int kPaintWait = 250;  // ms for a window to be mapped and painted

// Windows that show progress and close by themselves.
bool IsProgressWindow(const QWidget& w) {
  // Matched by object name. Handle pictures these while they are still visible, but neither closes
  // them nor consumes an expected name, so a queued name stays for the dialog that follows.
  const QString name = w.objectName();
  return name == "m_load_stat" || name == "enum_form" || name == "m_status_form";
}

// Lowercases the text, keeps letters and digits, and turns each run of other characters into one
// hyphen, dropping trailing ones: "Port Event  Settings!" gives "port-event-settings", "&File"
// gives "-file" (a leading hyphen stays), and "!!" gives an empty string.
QString FileName(const QString& text) {
  QString out;
  for (const QChar c : text.toLower()) {
    if (c.isLetterOrNumber()) {
      out += c;
    } else if (!out.endsWith('-')) {
      out += '-';
    }
  }
  while (out.endsWith('-')) out.chop(1);
  return out;
}

// A dialog is rejected so that it takes its Cancel path and its exec returns; any other window
// just gets close().
void Close(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->reject();
  } else {
    window.close();
  }
}

// Runs work from the event loop and waits, with the loop running, until it
// has returned (it may run a modal dialog's own loop meanwhile).
void RunLater(QObject* context, const std::function<void()>& work) {
  // done is captured by reference; the loop below cannot exit before the lambda has set it, so the
  // local outlives every use.
  bool done = false;
  QTimer::singleShot(0, context, [&] {
    work();
    done = true;
  });
  // Each short nested loop lets the queued work start. While the work blocks in a modal dialog's
  // exec, the poll timer and other timers keep firing.
  while (!done) {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// Clicks rather than calling setChecked, so the box's own click handlers run as for a user. A
// missing, disabled or already ticked box is left alone.
void Tick(QCheckBox* box) {
  if (box != nullptr && box->isEnabled() && !box->isChecked()) box->click();
}

// Makes row 0 both current and selected; nothing happens for a missing or empty list.
void SelectFirstRow(QTreeWidget* list) {
  if (list == nullptr || list->topLevelItemCount() == 0) return;
  QTreeWidgetItem* first = list->topLevelItem(0);
  list->setCurrentItem(first);
  first->setSelected(true);
}

}  // namespace

// Parented to the form, so it is deleted with it. Poll does nothing until Run starts the timer.
// The two map entries replace the default handling for dialogs with those object names.
ShotTour::ShotTour(MainForm& form, QString folder) : QObject(&form), form_(form), folder_(std::move(folder)) {
  poll_.setInterval(100);
  connect(&poll_, &QTimer::timeout, this, &ShotTour::Poll);
  handlers_["m_cfg_form"] = [this](QWidget& d) { HandleCfgForm(d); };
  handlers_["askfirmfile_form"] = [this](QWidget& d) { HandleFileSelect(d); };
}

// A nested event loop, so timers fire and dialogs open and paint during the wait.
void ShotTour::Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The counter is zero-padded to two digits: the third picture, named "monitor-go", is saved as
// "03-monitor-go.png". The counter advances even when saving fails, but only saved files go into
// written_.
void ShotTour::Shoot(QWidget& window, const QString& name) {
  std::fprintf(stderr, "shot tour: %s\n", qPrintable(name));
  const QString path = QDir(folder_).filePath(QString("%1-%2.png").arg(++number_, 2, 10, QChar('0')).arg(name));
  if (SaveWindowShot(window, path)) written_.append(path);
}

// Grabs from the screen instead of the window, so a popup menu (a window of its own) lying over
// the main window is in the picture. The area is clipped to the screen first. With no screen at
// all it returns before the counter advances.
void ShotTour::ShootScreenPart(const QRect& area, const QString& name) {
  QScreen* screen = form_.screen() != nullptr ? form_.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QString path = QDir(folder_).filePath(QString("%1-%2.png").arg(++number_, 2, 10, QChar('0')).arg(name));
  const QRect part = area.intersected(screen->geometry());
  if (screen->grabWindow(0, part.x(), part.y(), part.width(), part.height()).save(path)) written_.append(path);
}

void ShotTour::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // Only the active modal widget is considered, and each one is handled only once while it exists.
  if (modal == nullptr || handled_.contains(modal) || !modal->isVisible()) return;
  handled_.insert(modal);
  // A later dialog may come at the address of one that is gone.
  connect(modal, &QObject::destroyed, this, [this, modal] { handled_.remove(modal); });
  // Handled from a timer of its own: a timer does not fire again while its
  // own handler runs, and this one must, for the dialogs opened from it.
  QPointer<QWidget> dialog(modal);
  QTimer::singleShot(0, this, [this, dialog] {
    if (dialog) Handle(*dialog);
  });
}

void ShotTour::Handle(QWidget& dialog) {
  Wait(kPaintWait);
  // Until the window manager has put its frame around it (a second at most).
  for (int waited = 0; waited < 1000 && dialog.isVisible() && dialog.frameGeometry() == dialog.geometry();
       waited += 50) {
    Wait(50);
  }
  if (IsProgressWindow(dialog)) {
    if (dialog.isVisible()) Shoot(dialog, "progress-" + FileName(dialog.objectName()));
    return;
  }
  // The oldest queued name is consumed: Trigger("m_about", "about") makes the about box
  // "NN-about.png". With none queued the object name is converted, and an empty result becomes
  // "message-box".
  QString name = expected_names_.isEmpty() ? FileName(dialog.objectName()) : expected_names_.takeFirst();
  if (name.isEmpty()) name = "message-box";
  if (next_handler_) {
    // std::exchange clears next_handler_ before the call, so it serves one dialog only. A dialog
    // it opens in turn falls back to the map or the default. Handlers receive the name through the
    // "lv_shot_name" property, as they take only the widget.
    const DialogHandler once = std::exchange(next_handler_, {});
    dialog.setProperty("lv_shot_name", name);
    once(dialog);
    return;
  }
  const auto handler = handlers_.find(dialog.objectName());
  if (handler != handlers_.end()) {
    dialog.setProperty("lv_shot_name", name);
    handler->second(dialog);
    return;
  }
  ShootPages(dialog, name);
  Close(dialog);
}

void ShotTour::ShootPages(QWidget& dialog, const QString& name) {
  Shoot(dialog, name);
  // Recursive through std::function. Each visible tab is shown, given time to paint, and pictured
  // as prefix-tabtext; for example, tab "Serial Port" of "configuration" becomes
  // "configuration-serial-port". Then the tab controls on that page follow, and the control ends
  // back on tab 0.
  std::function<void(QTabWidget*, const QString&)> pages = [&](QTabWidget* tabs, const QString& prefix) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      Wait(kPaintWait);
      const QString page = prefix + "-" + FileName(tabs->tabText(i));
      Shoot(dialog, page);
      // A page control on the page: each of its pages too.
      for (QTabWidget* inner : tabs->widget(i)->findChildren<QTabWidget*>()) pages(inner, page);
    }
    tabs->setCurrentIndex(0);
  };
  for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
    // Only the outermost page controls; inner ones come with their page.
    bool inner = false;
    // Walks up to the dialog; any tab widget on the way marks this one as nested.
    for (QWidget* p = tabs->parentWidget(); p != nullptr && p != &dialog; p = p->parentWidget()) {
      if (qobject_cast<QTabWidget*>(p) != nullptr) inner = true;
    }
    if (!inner) pages(tabs, name);
  }
}

void ShotTour::OpenFrom(QWidget& dialog, const char* button, const QString& name) {
  auto* b = dialog.findChild<QAbstractButton*>(button);
  if (b == nullptr || !b->isEnabled()) {
    std::fprintf(stderr, "shot tour: %s of %s cannot be pressed\n", button, qPrintable(dialog.objectName()));
    return;
  }
  // The name is queued before the click and removed afterwards, whether or not a dialog used it,
  // so a button that opens nothing leaves no stale name for a later dialog.
  expected_names_.append(name);
  RunLater(&dialog, [b] { b->click(); });
  expected_names_.removeAll(name);
}

void ShotTour::Trigger(const QString& action, const QString& name, DialogHandler handler) {
  QAction* a = form_.FindAction(action);
  // A missing or disabled action is only reported on stderr; no picture is taken and nothing is
  // queued.
  if (a == nullptr || !a->isEnabled()) {
    std::fprintf(stderr, "shot tour: %s is not enabled\n", qPrintable(action));
    return;
  }
  next_handler_ = std::move(handler);
  expected_names_.append(name);
  RunLater(&form_, [a] { a->trigger(); });
  expected_names_.removeAll(name);
  // Cleared after the action has returned, so a handler no dialog used cannot catch a later one.
  next_handler_ = {};
  Wait(kPaintWait);
}

// The first enabled default push button is clicked; without one the dialog is closed, which for a
// QDialog means rejected.
void ShotTour::Accept(QWidget& dialog) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    if (b->isDefault() && b->isEnabled()) {
      b->click();
      return;
    }
  }
  Close(dialog);
}

void ShotTour::MonitorShots() {
  // Targets added (every device), the monitor run for a while, stopped.
  const auto add = [this](QWidget& d) {
    Shoot(d, d.property("lv_shot_name").toString());
    Accept(d);
  };
  // Function indexes follow MainWindowShots' list: 1 is monitor, 2 is port-monitor.
  form_.SelectFunction(1);
  Trigger("m_mon_add", "add-device-servers-monitor", add);
  Trigger("m_mon_go", "monitor-go");
  Wait(1500);
  Shoot(form_, "main-monitor-running");
  Trigger("m_mon_stop", "monitor-stop");
  Shoot(form_, "main-monitor-stopped");
  form_.SelectFunction(2);
  Trigger("m_monp_add", "add-device-servers-port-monitor", add);
  Trigger("m_monp_go", "port-monitor-go");
  Wait(1500);
  Shoot(form_, "main-port-monitor-running");
  Trigger("m_monp_stop", "port-monitor-stop");
}

void ShotTour::ComMappingShots() {
  // Index 3 is com-mapping. The add dialog is accepted to create mapping rows, and the first row
  // is selected so that the settings command has a row to act on.
  form_.SelectFunction(3);
  Trigger("m_com_add", "add-device-servers-com-mapping", [this](QWidget& d) {
    Shoot(d, d.property("lv_shot_name").toString());
    Accept(d);
  });
  Wait(kPaintWait);
  Shoot(form_, "main-com-mapping-rows");
  if (auto* view = form_.findChild<QTreeWidget*>("m_com_view")) SelectFirstRow(view);
  Trigger("m_com_set", "com-port-settings");
}

void ShotTour::HandleCfgForm(QWidget& d) {
  const QString name = d.property("lv_shot_name").toString();
  ShootPages(d, name);
  auto* pages = d.findChild<QTabWidget*>("m_cfg_page");
  struct Sub {
    int page;
    const char* modify;
    const char* list;
    const char* button;
    const char* shot;
  };
  // Each entry gives the tab index, the modify check box to tick so that the group's controls are
  // enabled, the list whose first row is selected, the button that opens the sub-dialog, and the
  // suffix of its picture name.
  const Sub subs[] = {
      {2, "m_chg_serial", "m_serlist", "m_port_set", "-serial-port-settings"},
      {3, "m_chg_opmode", "m_opmode_list", "m_opmode_set", "-operating-mode-settings"},
      {4, "m_chg_ipfilter", "m_ipfilter_list", "m_ipfilter_set", "-accessible-ip-rule"},
      {5, "m_chg_portalert", "m_palert_list", "m_palert_set", "-port-event-settings"},
      {8, "m_chg_dio", "m_dio_list", "m_dio_set", "-digital-io-settings"},
  };
  for (const Sub& sub : subs) {
    if (pages != nullptr) pages->setCurrentIndex(sub.page);
    // Compared as string_view because modify is a const char*; comparing the pointers would
    // compare addresses.
    if (std::string_view(sub.modify) == "m_chg_portalert") {
      // The port event entry also needs tab 2 of m_warn_page to be visible; otherwise that
      // sub-dialog is skipped.
      if (auto* warn = d.findChild<QTabWidget*>("m_warn_page"); warn != nullptr && warn->isTabVisible(2)) {
        warn->setCurrentIndex(2);
      } else {
        continue;
      }
    }
    Tick(d.findChild<QCheckBox*>(sub.modify));
    SelectFirstRow(d.findChild<QTreeWidget*>(sub.list));
    Wait(kPaintWait);
    OpenFrom(d, sub.button, name + sub.shot);
  }
  // The mail account: fetched from the device first, then its dialog.
  if (pages != nullptr) pages->setCurrentIndex(5);
  if (auto* warn = d.findChild<QTabWidget*>("m_warn_page")) warn->setCurrentIndex(0);
  Tick(d.findChild<QCheckBox*>("m_chg_mailpass"));
  Tick(d.findChild<QCheckBox*>("m_authmail"));
  Wait(kPaintWait);
  OpenFrom(d, "m_mailpass_set", name + "-mail-authentication");
  // The first page with its groups ticked for change.
  if (pages != nullptr) pages->setCurrentIndex(0);
  for (const char* box : {"m_chg_svrname", "m_chg_time", "m_chg_console"}) Tick(d.findChild<QCheckBox*>(box));
  Wait(kPaintWait);
  Shoot(d, name + "-basic-modify");
  // Closing rejects the dialog, so the groups ticked for change during the tour are not applied.
  Close(d);
}

void ShotTour::HandleFileSelect(QWidget& d) {
  const QString name = d.property("lv_shot_name").toString();
  Shoot(d, name);
  // The file dialog opened from the selection dialog is handled by default under
  // "name-file-dialog" before the selection dialog itself is closed.
  OpenFrom(d, "Button1", name + "-file-dialog");
  Close(d);
}

void ShotTour::HandleHelp() {
  Trigger("m_help", "help");
  Wait(800);
  // The viewer is not found through Poll, since only the active modal widget is polled. It is
  // looked up by object name among the top-level windows after a longer wait, and then closed.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "lv_help_viewer" && w->isVisible()) {
      Shoot(*w, "help-viewer");
      w->close();
    }
  }
}

void ShotTour::MainWindowShots() {
  // The order of these names must match the function indexes passed to SelectFunction.
  const char* functions[5] = {"configuration", "monitor", "port-monitor", "com-mapping", "ip-address-report"};
  for (int f = 0; f < 5; ++f) {
    form_.SelectFunction(f);
    Wait(kPaintWait);
    Shoot(form_, QString("main-%1").arg(functions[f]));
  }
  form_.SelectFunction(0);
  SelectFirstRow(form_.DeviceView());
  form_.DeviceView()->setFocus();
  Wait(kPaintWait);
  Shoot(form_, "main-configuration-row-selected");
  if (auto* file = form_.findChild<QMenu*>("File1")) {
    // Making the File menu's action active opens that menu. The shot then covers the union of the
    // window frame and the menu, because the menu lies outside the window.
    form_.menuBar()->setActiveAction(file->menuAction());
    Wait(kPaintWait);
    ShootScreenPart(form_.frameGeometry().united(file->geometry()), "main-file-menu");
    file->hide();
    form_.menuBar()->setActiveAction(nullptr);
  }
  if (auto* popup = form_.findChild<QMenu*>("m_mag_menu"); popup != nullptr && form_.DeviceView()->topLevelItemCount() > 0) {
    QTreeWidget* view = form_.DeviceView();
    const QRect row = view->visualItemRect(view->topLevelItem(0));
    // The popup menu opens at the centre of the first row, as a right-click there would place it.
    popup->popup(view->viewport()->mapToGlobal(row.center()));
    Wait(kPaintWait);
    ShootScreenPart(form_.frameGeometry().united(popup->geometry()), "main-device-popup-menu");
    popup->hide();
  }
}

void ShotTour::Exit() {
  // Closing asks whether to apply the COM mapping the tour changed: that
  // box is pictured too and answered No, so that the program ends without
  // touching the driver (its Esc would keep the program open).
  next_handler_ = [this](QWidget& box) {
    Shoot(box, box.property("lv_shot_name").toString());
    auto* question = qobject_cast<QMessageBox*>(&box);
    QAbstractButton* no = question != nullptr ? question->button(QMessageBox::No) : nullptr;
    if (no != nullptr) {
      no->click();
    } else {
      Close(box);
    }
  };
  // This name is used by the question box that closing raises. Both the name and the handler are
  // cleared once close() has returned.
  expected_names_.append("message-box-exit-com-mapping-changed");
  RunLater(&form_, [this] { form_.close(); });
  expected_names_.clear();
  next_handler_ = {};
}

void ShotTour::Run() {
  // The folder is created first and polling starts before any action is triggered, so that every
  // dialog is seen.
  QDir().mkpath(folder_);
  poll_.start();
  MainWindowShots();

  form_.SelectFunction(0);
  // The first row is selected again before each device command, since the dialog before it may
  // have changed the selection.
  SelectFirstRow(form_.DeviceView());
  Trigger("m_addip_action", "add-by-ip-address");
  Trigger("m_cfg_action", "configuration");
  Trigger("m_export_action", "export-configuration");
  SelectFirstRow(form_.DeviceView());
  Trigger("m_import_action", "import-configuration");
  SelectFirstRow(form_.DeviceView());
  Trigger("m_upgrade_action", "upgrade-firmware");
  SelectFirstRow(form_.DeviceView());
  Trigger("m_assignip_action", "assign-ip-address");
  SelectFirstRow(form_.DeviceView());
  Trigger("m_locate_action", "locate");

  form_.SelectFunction(1);
  Trigger("m_mon_com", "message-box-load-configured-com-port");
  Trigger("m_mon_set", "monitor-settings");
  form_.SelectFunction(2);
  Trigger("m_monp_set", "port-monitor-settings");
  MonitorShots();
  ComMappingShots();
  form_.SelectFunction(4);
  Trigger("m_iploc_set", "ip-address-report-settings");
  form_.SelectFunction(0);
  Trigger("m_about", "about");
  Trigger("m_msg_save", "save-message-log");
  HandleHelp();
  Exit();
  poll_.stop();
  // Printed to stdout and flushed, so the count is out even if the program ends right after the
  // main window has closed.
  std::printf("shot tour: %lld pictures in %s\n", static_cast<long long>(written_.size()), qPrintable(folder_));
  std::fflush(stdout);
}

}  // namespace lv::ui
