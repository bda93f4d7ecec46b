// A log tab's list (message log, event log): rows drained by the message
// timer, the tab caption from the log.
#pragma once

#include <QTabWidget>
#include <QTreeWidget>

#include "lvadmin/core/logs/log_view.h"

namespace lv::ui {

class LogListView : public QTreeWidget, public core::LogView {
  Q_OBJECT
 public:
  LogListView(QTabWidget* tabs, QWidget* parent);
  void AppendRows(std::span<const core::LogRow> rows) override;
  void RemoveFrontRows(std::size_t count) override;
  void ClearRows() override;
  void SetCaption(std::string_view caption) override;

 private:
  QTabWidget* tabs_;
};

}  // namespace lv::ui
