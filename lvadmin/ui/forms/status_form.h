// Tm_status_form, the upgrade status window: one row per device with the
// state of its upgrade jobs, refreshed by its own 200 ms timer; the status
// column is as wide as its longest text and the window grows to show every
// column, within the screen (on a screen too narrow for that the status
// column takes what is left, its whole text in its tool tip). Once every
// device has finished, Cancel turns into "&Close" and "Processing, please
// wait..." goes. Cancel, Esc and the close box before that give 3; closing
// releases and cancels the jobs.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "lvadmin/core/devlist/record_store.h"
#include "lvadmin/ui/presenters/upgrade_status.h"

namespace lv::ui {

class StatusForm : public QDialog {
  Q_OBJECT
 public:
  StatusForm(UpgradeStatus& status, const core::RecordStore& records, QWidget* parent = nullptr);

  QPushButton* CancelButton() const { return m_cancel; }
  QTreeWidget* List() const { return m_dslist; }
  QLabel* WaitingLabel() const { return Label1; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;  // Cancel, Esc and the close box
  void done(int result) override;

 private:
  void OnTimer();
  // Widens the status column to its texts (never narrower than given) and
  // the window to its columns, within the screen.
  void FitColumns();

  UpgradeStatus& status_;
  const core::RecordStore& records_;
  bool started_ = false;
  QLabel* Label1;
  QTreeWidget* m_dslist;
  QPushButton* m_cancel;
  QTimer* m_status_timer;
};

}  // namespace lv::ui
