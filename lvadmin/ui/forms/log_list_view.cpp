/*
 * Shows log rows in a flat tree with three columns (caption, time, text) and keeps the log's
 * caption on the tab that holds the view.
 */
#include "lvadmin/ui/forms/log_list_view.h"

namespace lv::ui {

LogListView::LogListView(QTabWidget* tabs, QWidget* parent) : QTreeWidget(parent), tabs_(tabs) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
}

void LogListView::AppendRows(std::span<const core::LogRow> rows) {
  QTreeWidgetItem* last = nullptr;
  for (const core::LogRow& row : rows) {
    last = new QTreeWidgetItem(this);
    last->setText(0, QString::fromStdString(row.caption));
    last->setText(1, QString::fromStdString(row.time_text));
    last->setText(2, QString::fromStdString(row.text));
  }
  // Scrolls only when rows were added, and then to the newest row.
  if (last != nullptr) scrollToItem(last);
}

void LogListView::RemoveFrontRows(std::size_t count) {
  // Stops early if fewer rows remain than were asked for, and deletes each item it takes.
  for (std::size_t i = 0; i < count && topLevelItemCount() > 0; ++i) delete takeTopLevelItem(0);
}

void LogListView::ClearRows() { clear(); }

void LogListView::SetCaption(std::string_view caption) {
  // The view sits on its tab's page.
  const int index = tabs_->indexOf(parentWidget());
  // A view that is not on a page of tabs_ changes no caption.
  if (index < 0) return;
  const QString text = QString::fromUtf8(caption.data(), static_cast<int>(caption.size()));
  // A tab's text set again lays out and repaints the whole tab bar.
  if (tabs_->tabText(index) != text) tabs_->setTabText(index, text);
}

}  // namespace lv::ui
