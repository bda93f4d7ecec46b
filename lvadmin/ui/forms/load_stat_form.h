// Tm_load_stat, the job-list window: runs a JobListRunner on a 50 ms timer
// and closes with its result (2 all succeeded, 1 a failure); Cancel, Esc
// and the close box give 3.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "lvadmin/ui/presenters/job_list_runner.h"

namespace lv::ui {

class LoadStatForm : public QDialog {
  Q_OBJECT
 public:
  LoadStatForm(JobListRunner& runner, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
  void done(int result) override;

 private:
  void OnTimer();

  JobListRunner& runner_;
  bool started_ = false;
  QLabel* Label1;
  QLabel* m_step;
  QProgressBar* m_load_step;
  QPushButton* m_cancel;
  QTimer* m_load_timer;
};

}  // namespace lv::ui
