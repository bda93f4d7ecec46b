/*
 * Shows the log device's event-log rows in a tree-list view and sorts them by the rows kept in
 * rows_, not by the item texts. The constructor gives DeviceLogCommands a copy of the services
 * whose fill callback is Fill, so the commands can refresh the view after they act. Two menus, a
 * popup for the view and a hidden menu-bar menu, each carry their own items that forward to the
 * shared Connect and Clear actions and follow their state.
 */
#include "lvadmin/ui/forms/device_log_view.h"

#include <QMenuBar>

#include "lvadmin/ui/forms/locale_texts.h"

namespace lv::ui {
namespace {
constexpr int kRoleNumber = Qt::UserRole;

// Takes the services by value and swaps in the given fill callback, so the caller's services are
// left as they were.
DeviceLogServices WithFill(DeviceLogServices services, std::function<void()> fill) {
  services.fill = std::move(fill);
  return services;
}
}  // namespace

DeviceLogView::DeviceLogView(DeviceLogServices services, uikit::TkTListView& view, QAction& connect_action,
                             QAction& clear_action, QMenuBar& menu_bar, QWidget* window)
    : QObject(window),
      list_(services.list),
      commands_(WithFill(services, [this] { Fill(); })),
      view_(view) {
  // Each item holds its row number in column 0 under kRoleNumber; the handler uses that number as
  // an index into rows_ and compares those rows for the clicked column.
  view_.SetCompareHandler([this](const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    const auto ia = static_cast<std::size_t>(a->data(0, kRoleNumber).toInt());
    const auto ib = static_cast<std::size_t>(b->data(0, kRoleNumber).toInt());
    // An index that is not in rows_ makes the two items compare as equal (0), so the sort never
    // reads past the vector.
    if (ia >= rows_.size() || ib >= rows_.size()) return 0;
    return CompareDeviceLogRows(rows_[ia], rows_[ib], column);
  });
  m_log_menu = Menu(window, "m_log_menu", "Connect1", "ClearLog1", connect_action, clear_action);
  view_.setContextMenuPolicy(Qt::CustomContextMenu);
  // The view reports the click in viewport coordinates, so the position is mapped from the
  // viewport, not from the view, before the popup opens there.
  connect(&view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_log_menu->popup(view_.viewport()->mapToGlobal(at)); });
  // The function's menu of the menu bar exists but is never shown.
  m_log_mnu = Menu(&menu_bar, "m_log_mnu", "Connect2", "ClearLog2", connect_action, clear_action);
  m_log_mnu->setTitle("Log Managment");
  menu_bar.addMenu(m_log_mnu);
  m_log_mnu->menuAction()->setVisible(false);
}

// Builds a menu of two fresh items, one each for Connect and Clear, so that each menu has its own
// object names while both still drive the same two actions.
QMenu* DeviceLogView::Menu(QWidget* parent, const char* name, const char* connect_item, const char* clear_item,
                           QAction& connect_action, QAction& clear_action) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  for (auto [item_name, action] : {std::pair<const char*, QAction*>{connect_item, &connect_action},
                                   {clear_item, &clear_action}}) {
    // A named item of its own that runs the action and follows its state.
    auto* item = new QAction(action->text(), menu);
    item->setObjectName(item_name);
    item->setEnabled(action->isEnabled());
    // Triggering the item triggers the shared action, so the action's own handlers do the work.
    connect(item, &QAction::triggered, action, &QAction::trigger);
    // Enabled state and text follow the action from then on; the initial enabled state is copied
    // just above because enabledChanged only reports later changes.
    connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    connect(action, &QAction::changed, item, [item, action] { item->setText(action->text()); });
    menu->addAction(item);
  }
  return menu;
}

// Rebuilds rows_ from the device list with the locale's date and time texts, then replaces every
// item in the view.
void DeviceLogView::Fill() {
  rows_ = LogDeviceRows(list_, LocaleLogDateTimeTexts());
  // Updates stay off while the items are cleared and added, so the view is repainted once at the
  // end rather than once per row.
  view_.setUpdatesEnabled(false);
  view_.clear();
  for (const DeviceLogRow& row : rows_) {
    auto* item = new QTreeWidgetItem(&view_);
    // Each row supplies five cells, one per column of the view.
    for (int c = 0; c < 5; ++c) item->setText(c, QString::fromStdString(row.cells[c]));
    item->setData(0, kRoleNumber, row.number);
  }
  view_.setUpdatesEnabled(true);
  // New items are not placed by the current sort, so the sort is applied again through the compare
  // handler above.
  view_.SortAgain();
}

}  // namespace lv::ui
