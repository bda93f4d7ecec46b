/*
 * Adapts MonitorController to a Qt tree view: the controller pushes rows in through SetRows and
 * WriteRows, reads them back through Rows, and sorts items by the integer each item stores as its
 * row data. Each command notes whether the monitor was running before the controller acts, so
 * AfterCommand can stamp the start time and sync the Go action's check. The writing_ flag is
 * raised while the code itself fills items, so the itemChanged signals from those writes are not
 * taken as the user ticking a port check box. RunMonitorSettings copies the values into a MonForm
 * and copies them back only after modal result 1.
 */
#include "lvadmin/ui/forms/monitor_view.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "lvadmin/ui/forms/locale_date_time.h"
#include "lvadmin/ui/forms/mon_form.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "lvadmin/ui/presenters/sort_state.h"
#include "lvadmin/uikit/xp_contrast.h"
#include "lvadmin/uikit/xp_system_palette.h"
#include "platform/time/time_constants.h"

namespace lv::ui {
namespace {

// Row data lives under this role on column 0; the compare handler, Rows and OnItemChanged read it
// back, and items_ is keyed by the same value.
constexpr int kRoleData = Qt::UserRole;

// The monitor's grey, red and black on a light list. On a dark one black is
// the list's own text colour, and grey and red are lightened until they
// read on the list's background.
QColor StyleColour(RowStyle style, const QPalette& palette) {
  // Only kGrey and kBoldRed pick their own colour; any other style falls through to black.
  const QColor design = style == RowStyle::kGrey      ? QColor(128, 128, 128)
                        : style == RowStyle::kBoldRed ? QColor(255, 0, 0)
                                                      : QColor(0, 0, 0);
  const uikit::Rgb base = uikit::ToRgb(palette.color(QPalette::Base));
  const uikit::Rgb text = uikit::ToRgb(palette.color(QPalette::Text));
  // When ToneOf classes the list's base and text as light, the design colour is used unchanged.
  if (uikit::ToneOf(base, text) == uikit::Tone::kLight) return design;
  // Otherwise black becomes the palette's own Text colour, so it reads as ordinary text on the
  // dark list.
  if (style == RowStyle::kBlack) return palette.color(QPalette::Text);
  // Grey and red are passed through ReadableOn against the list's base colour.
  return uikit::ToQColor(uikit::ReadableOn(base, uikit::ToRgb(design)));
}

}  // namespace

void QtMonitorTimer::SetInterval(std::chrono::milliseconds interval) {
  // The unscaled interval is kept for Interval(); only the QTimer gets the value passed through
  // Scaled, cast to int milliseconds.
  interval_ = interval;
  // A running timer starts its count again, as the class library's does.
  timer_.setInterval(static_cast<int>(lv::timing::Scaled(interval).count()));
}

// Members are built in declaration order, so timer_ exists before timer_adapter_ wraps it, and
// both exist before controller_ takes the adapter; reordering the fields in the header would hand
// the controller an unbuilt timer.
MonitorView::MonitorView(MonitorKind kind, MonitorViewServices services, uikit::TkTListView& view, QAction& go,
                         QWidget* window)
    : QObject(window),
      kind_(kind),
      s_(std::move(services)),
      view_(view),
      go_(go),
      window_(window),
      timer_(new QTimer(this)),
      timer_adapter_(*timer_),
      controller_(kind,
                  MonitorServices{s_.core.List(), s_.core.Jobs(), s_.core.ComMapping(), s_.core.Texts(),
                                  s_.core.Settings(), s_.core.Messages(), s_.boxes, s_.add_dialog, *this},
                  *this, timer_adapter_) {
  const bool server = kind_ == MonitorKind::kServerMonitor;
  timer_->setObjectName(server ? "m_mon_timer" : "m_monport_timer");
  // Only the Server Monitor's Go action is checkable; AfterCommand also sets its check only for
  // that kind.
  go_.setCheckable(server);
  connect(timer_, &QTimer::timeout, this, [this] { controller_.Tick(); });
  // Sorting asks the controller with the two items' row data and the column, so the order follows
  // the controller's rows, not the shown text.
  view_.SetCompareHandler([this](const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    return controller_.Compare(a->data(0, kRoleData).toInt(), b->data(0, kRoleData).toInt(), column);
  });
  // Only the Port Monitor listens, since only its items are made checkable in SetRows.
  if (!server) connect(&view_, &QTreeWidget::itemChanged, this, &MonitorView::OnItemChanged);
}

void MonitorView::AfterCommand(bool was_running) {
  // started_ changes only on a stopped-to-running change; a command issued while already running
  // keeps the first start time.
  if (!was_running && Running()) started_ = QDateTime::currentDateTime();
  if (kind_ == MonitorKind::kServerMonitor) go_.setChecked(Running());
}

void MonitorView::Go() {
  const bool was = Running();
  controller_.Go();
  AfterCommand(was);
}

void MonitorView::Stop() {
  const bool was = Running();
  controller_.Stop();
  AfterCommand(was);
}

void MonitorView::Add() {
  const bool was = Running();
  controller_.Add();
  AfterCommand(was);
}

void MonitorView::Remove() {
  const bool was = Running();
  controller_.Remove();
  AfterCommand(was);
}

void MonitorView::LoadConfiguredComPorts() {
  const bool was = Running();
  controller_.LoadConfiguredComPorts();
  AfterCommand(was);
}

void MonitorView::Settings() {
  const bool was = Running();
  controller_.Settings();
  AfterCommand(was);
}

void MonitorView::FillStatus(MainStatusInput& in) const {
  in.running = Running();
  if (!in.running) return;
  in.start_time_text = DateTimeText(started_);
  // Elapsed milliseconds over one day's milliseconds: 36 hours is 129600000 / 86400000 = 1.5 days.
  // When not running, the times already in `in` are left untouched.
  in.running_days = static_cast<double>(started_.msecsTo(QDateTime::currentDateTime())) / 86400000.0;
}

void MonitorView::ShowColumns(const std::vector<int>& column_numbers) {
  view_.clear();
  // items_ is cleared together with the view, so no pointer to a deleted item stays in the map.
  items_.clear();
  AddReportColumns(view_, column_numbers);
  view_.SetSortColumn(0, kSortAscending);
}

void MonitorView::SetRows(const std::vector<MonitorViewRow>& rows) {
  const bool port = kind_ == MonitorKind::kPortMonitor;
  // setCheckState below fires itemChanged; writing_ keeps OnItemChanged from passing those writes
  // on.
  writing_ = true;
  view_.setUpdatesEnabled(false);
  view_.clear();
  items_.clear();
  for (const MonitorViewRow& row : rows) {
    auto* item = new QTreeWidgetItem(&view_);
    item->setData(0, kRoleData, row.data);
    // The shown number is one more than the data: data 0 shows "1".
    item->setText(0, QString::number(row.data + 1));
    if (port) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    // If two rows share the same data, the map keeps the later item.
    items_[row.data] = item;
  }
  view_.setUpdatesEnabled(true);
  writing_ = false;
}

std::vector<MonitorViewRow> MonitorView::Rows() const {
  const bool port = kind_ == MonitorKind::kPortMonitor;
  std::vector<MonitorViewRow> rows;
  for (int i = 0; i < view_.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view_.topLevelItem(i);
    // Rows come in the view's current, sorted order; on the Server Monitor checked is always true
    // because its items have no check box.
    rows.push_back({item->data(0, kRoleData).toInt(), !port || item->checkState(0) == Qt::Checked,
                    item->isSelected()});
  }
  return rows;
}

void MonitorView::WriteRows(const std::vector<MonitorRow>& rows) {
  writing_ = true;
  view_.setUpdatesEnabled(false);
  const int columns = view_.columnCount();
  for (const MonitorRow& row : rows) {
    auto found = items_.find(row.data);
    // Rows with no item for their data are skipped.
    if (found == items_.end()) continue;
    QTreeWidgetItem* item = found->second;
    const QBrush colour(StyleColour(row.style, view_.palette()));
    QFont font = view_.font();
    font.setBold(row.style == RowStyle::kBoldRed);
    for (int c = 0; c < columns; ++c) {
      const auto at = static_cast<std::size_t>(c);
      // Columns past the end of row.texts are blanked: three texts in five columns empty the last
      // two.
      item->setText(c, at < row.texts.size() ? QString::fromStdString(row.texts[at]) : QString());
      item->setForeground(c, colour);
      item->setFont(c, font);
    }
  }
  view_.setUpdatesEnabled(true);
  // Changed texts can change the order, so the view is sorted again before writing_ is lowered.
  view_.SortAgain();
  writing_ = false;
}

void MonitorView::OnItemChanged(QTreeWidgetItem* item, int column) {
  // m_monp_viewClick: a check box the user changed.
  if (writing_ || column != 0 || item == nullptr) return;
  const int data = item->data(0, kRoleData).toInt();
  const bool checked = item->checkState(0) == Qt::Checked;
  const MonitorRow* row = controller_.RowOf(data);
  // A change that leaves the check as the controller already has it goes no further; if RowOf
  // finds no row, the change is still passed on.
  if (row != nullptr && row->checked == checked) return;
  controller_.SetChecked(data, checked);
}

bool MonitorView::RunMonitorSettings(MonitorSettingsValues& values) {
  // The one static instance outlives every form and stands in when there is no sound service or it
  // returns null.
  static SilentAlarm silent;  // "Try play" before the alert box exists
  AlarmSound* sound = s_.sound ? s_.sound() : nullptr;
  MonForm form(s_.core.Settings(), s_.boxes, sound != nullptr ? *sound : silent, window_);
  form.Logic().is_port = values.is_port;
  form.Logic().SetItems(values.items);
  form.m_box->setChecked(values.event_window);
  form.m_music->setChecked(values.music);
  form.m_sndfile->setText(QString::fromStdString(values.music_file));
  form.m_log->setChecked(values.alive_log);
  form.m_mon_period->setText(QString::fromStdString(values.period));
  form.m_savelist->setChecked(values.save_list);
  // Any result but 1 leaves `values` untouched and returns false.
  if (form.exec() != 1) return false;
  values.items = form.Logic().GetItems();
  values.event_window = form.m_box->isChecked();
  values.music = form.m_music->isChecked();
  values.music_file = form.m_sndfile->text().toStdString();
  values.alive_log = form.m_log->isChecked();
  values.period = form.m_mon_period->text().toStdString();
  values.save_list = form.m_savelist->isChecked();
  return true;
}

}  // namespace lv::ui
