// Forms made at start besides the main window: the monitor alert box
// (Tm_mon_box, the event log's alert view) and the about box (TAboutBox).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "lvadmin/core/logs/log_view.h"

namespace lv::ui {

class MonBox : public QDialog, public core::AlertBoxView {
  Q_OBJECT
 public:
  explicit MonBox(QWidget* parent = nullptr);
  bool IsShown() const override { return isVisible(); }
  void Show() override { show(); }
  void Hide() override { hide(); }
  void AppendLine(std::string_view line) override;
  void RemoveFirstLine() override;
  std::size_t LineCount() const override;
  void SetEventCount(std::string_view text) override;

 private:
  QLabel* m_evt_cnt;
  QPlainTextEdit* m_alert_msg;
};

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace lv::ui
