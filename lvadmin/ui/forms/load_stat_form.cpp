/*
 * The job-list progress dialog. The first show starts the runner and a 50 ms timer. Each tick
 * advances the runner, shows its step text, percent and restart note, and closes the dialog with
 * the runner's result once it reports one. Every close, by result or by Cancel, passes through
 * done, which stops the timer so the runner is not ticked after the dialog ends.
 */
#include "lvadmin/ui/forms/load_stat_form.h"

#include <QVBoxLayout>

#include "lvadmin/ui/forms/dialog_frame.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/restart_notes.h"

namespace lv::ui {

LoadStatForm::LoadStatForm(JobListRunner& runner, QWidget* parent, DeviceNamer name_of)
    : QDialog(parent), runner_(runner), name_of_(std::move(name_of)) {
  setObjectName("m_load_stat");
  setWindowTitle("Processing");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel("Please wait ...", this);
  Label1->setObjectName("Label1");
  m_step = new QLabel(this);
  m_step->setObjectName("m_step");
  m_load_step = new QProgressBar(this);
  m_load_step->setObjectName("m_load_step");
  m_load_step->setRange(0, 100);
  m_restart_note = new QLabel(this);
  m_restart_note->setObjectName("m_restart_note");
  m_restart_note->setWordWrap(true);
  m_restart_note->hide();
  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName("m_cancel");
  layout->addWidget(Label1);
  layout->addWidget(m_step);
  layout->addWidget(m_load_step);
  layout->addWidget(m_restart_note);
  layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
  m_load_timer = new QTimer(this);
  m_load_timer->setObjectName("m_load_timer");
  m_load_timer->setInterval(50);
  connect(m_load_timer, &QTimer::timeout, this, &LoadStatForm::OnTimer);
  connect(m_cancel, &QPushButton::clicked, this, &LoadStatForm::reject);
  // Wide enough for "Please wait ..." and a readable bar.
  m_load_step->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
  LocalizeQtForm(*this);
  MakeFixedSizeDialog(*this);
}

void LoadStatForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A second show must not start the runner again.
  if (started_) return;
  started_ = true;
  runner_.Start();
  m_step->setText(QString::fromStdString(runner_.StepText()));
  m_load_timer->start();
}

void LoadStatForm::OnTimer() {
  const std::optional<int> end = runner_.Tick();
  m_step->setText(QString::fromStdString(runner_.StepText()));
  m_load_step->setValue(runner_.Percent());
  ShowRestartNote();
  // The step, bar and note are written before closing, so the final state is shown.
  if (end) done(*end);
}

void LoadStatForm::ShowRestartNote() {
  std::vector<std::string> labels;
  for (core::DevicePos pos : runner_.WaitingForRestart()) {
    // Each device waiting for a restart gets a label, from name_of_ or from the fixed name when no
    // namer was given.
    labels.push_back(name_of_ ? name_of_(pos) : "The Lorvane");
  }
  const QString text = QString::fromStdString(RestartWaitText(labels));
  // An unchanged text is not set again, and an empty text hides the line.
  if (text == m_restart_note->text()) return;
  m_restart_note->setText(text);
  m_restart_note->setVisible(!text.isEmpty());
}

void LoadStatForm::reject() { done(kResultCancelled); }

void LoadStatForm::done(int result) {
  m_load_timer->stop();
  QDialog::done(result);
}

}  // namespace lv::ui
