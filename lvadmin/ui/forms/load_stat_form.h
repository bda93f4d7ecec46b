// Tm_load_stat, the job-list window: runs a JobListRunner on a 50 ms timer
// and closes with its result (2 all succeeded, 1 a failure); Cancel, Esc
// and the close box give 3. While devices restart, a line under the bar
// names them (m_restart_note).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "lvadmin/ui/presenters/job_list_runner.h"

namespace lv::ui {

class LoadStatForm : public QDialog {
  Q_OBJECT
 public:
  // name_of: a device as the restart line names it (none: "The Lorvane").
  using DeviceNamer = std::function<std::string(core::DevicePos)>;
  LoadStatForm(JobListRunner& runner, QWidget* parent = nullptr, DeviceNamer name_of = nullptr);
  QLabel* RestartNote() const { return m_restart_note; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  void done(int result) override;

 private:
  void OnTimer();

  void ShowRestartNote();

  JobListRunner& runner_;
  DeviceNamer name_of_;
  bool started_ = false;
  QLabel* Label1;
  QLabel* m_step;
  QProgressBar* m_load_step;
  QLabel* m_restart_note;
  QPushButton* m_cancel;
  QTimer* m_load_timer;
};

}  // namespace lv::ui
