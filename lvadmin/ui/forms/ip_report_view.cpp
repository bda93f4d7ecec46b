/*
 * Runs the IP Address Report in the window. Go starts the controller on the configured port. A
 * repeating timer then pulls updates from the controller, and a socket notifier lets the socket be
 * read between ticks. Each update names an entry position: Show makes a tree row for a new
 * position, rewrites its seven cells from the report list and sorts again. Each row carries its
 * position in column 0's user role, which Compare uses to look entries up. Stop ends reading in a
 * fixed order: the timers, then the notifier, then the controller, and last it shows the updates
 * read since the final tick.
 */
#include "lvadmin/ui/forms/ip_report_view.h"

#include "lvadmin/ui/forms/iploc_form.h"
#include "lvadmin/ui/forms/locale_date_time.h"

namespace lv::ui {
namespace {
// Column 0's user role holds the entry's report position. It is set when the row is made and read
// back by Compare.
constexpr int kRolePos = Qt::UserRole;
// The rest after a read on the socket's readability: at most 100 reads a
// second, each within the controller's bounds; a flood of 30 Mbit/s puts
// some 50 datagrams in the socket's buffer meanwhile, far below what it
// holds.
constexpr int kReadRestMs = 10;
}  // namespace

IpReportView::IpReportView(core::TDsList& list, core::ProgramSettings& settings, core::TDsMessage& log,
                           MessageBoxes& boxes, uikit::TkTListView& view, QWidget* window,
                           std::unique_ptr<IpLocationApi> api)
    : QObject(window),
      list_(list),
      settings_(settings),
      boxes_(boxes),
      view_(view),
      window_(window),
      api_(std::move(api)),
      controller_(list.IpReports(), *api_, log) {
  m_iploc_timer = new QTimer(this);
  m_iploc_timer->setObjectName("m_iploc_timer");
  connect(m_iploc_timer, &QTimer::timeout, this, &IpReportView::Tick);
  rest_ = new QTimer(this);
  rest_->setSingleShot(true);
  rest_->setInterval(kReadRestMs);
  // Ends the rest after a read, so the notifier, if it still exists, may fire again.
  connect(rest_, &QTimer::timeout, this, [this] {
    if (readable_) readable_->setEnabled(true);
  });
  view_.SetCompareHandler([this](const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    return Compare(a, b, column);
  });
}

void IpReportView::Settings() {
  if (Running()) return;
  IpLocForm form(boxes_, settings_.IpReportPort, window_);
  // Result 2 is the form's Cancel. Any other result takes the form's port, which is still the
  // given one when the field was not offered.
  if (form.exec() != 2) settings_.IpReportPort = form.Port();
}

void IpReportView::Go() {
  if (Running()) return;
  const IpReportController::GoResult result = controller_.Go(settings_.IpReportPort);
  if (!result.started) {
    boxes_.Tell(BoxKind::kError, result.error);
    return;
  }
  // A period of zero or less falls back to kIpReportPeriodMs.
  m_iploc_timer->setInterval(settings_.IpReportPeriod > 0 ? settings_.IpReportPeriod : core::kIpReportPeriodMs);
  m_iploc_timer->start();
  started_ = QDateTime::currentDateTime();
  WatchSocket();
}

void IpReportView::WatchSocket() {
  const int descriptor = controller_.WakeDescriptor();
  // With a negative descriptor the report still runs on ticks alone, with no reads between them.
  if (descriptor < 0) return;
  readable_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  connect(readable_.get(), &QSocketNotifier::activated, this, &IpReportView::ReadWhenReadable);
}

void IpReportView::ReadWhenReadable() {
  // The notifier stays off while reading and resting, so a flood triggers at most one read per
  // rest. rest_'s timeout turns it back on.
  readable_->setEnabled(false);
  controller_.Read();
  rest_->start();
}

void IpReportView::Stop() {
  m_iploc_timer->stop();
  rest_->stop();
  readable_.reset();  // before the socket closes
  controller_.Stop();
  Show(controller_.TakeUpdates());  // what was read since the last tick
}

void IpReportView::Clear() {
  controller_.Clear();
  rows_.clear();
  view_.clear();
}

void IpReportView::Tick() { Show(controller_.Tick()); }

void IpReportView::Show(const std::vector<IpReportUpdate>& updates) {
  if (updates.empty()) return;
  // Repaints are held while many rows change, and the list is sorted once after all rows are
  // written.
  view_.setUpdatesEnabled(false);
  for (const IpReportUpdate& update : updates) {
    const auto pos = static_cast<std::size_t>(update.pos);
    // A row is made only for a new entry whose slot is empty. For example, pos 3 with two rows
    // grows rows_ to four and leaves slot 2 null. An update for a position with no row and no
    // made_new flag is dropped by the test below.
    if (update.made_new && (pos >= rows_.size() || rows_[pos] == nullptr)) {
      if (rows_.size() <= pos) rows_.resize(pos + 1, nullptr);
      auto* item = new QTreeWidgetItem(&view_);
      item->setData(0, kRolePos, update.pos);
      rows_[pos] = item;
    }
    if (pos < rows_.size() && rows_[pos] != nullptr) WriteRow(*rows_[pos], update.pos);
  }
  view_.setUpdatesEnabled(true);
  view_.SortAgain();
}

void IpReportView::WriteRow(QTreeWidgetItem& item, std::int32_t pos) {
  const core::_IPLINFO* entry = list_.IpReports().IpReportAt(static_cast<std::size_t>(pos));
  if (entry == nullptr) return;
  const auto cells = IpReportCells(*entry, static_cast<std::size_t>(pos), LocaleTimeOfDayText());
  // The cells fill columns 0 to 6 in order.
  for (int c = 0; c < 7; ++c) item.setText(c, QString::fromStdString(cells[static_cast<std::size_t>(c)]));
}

int IpReportView::Compare(const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) const {
  const auto pa = static_cast<std::size_t>(a->data(0, kRolePos).toInt());
  const auto pb = static_cast<std::size_t>(b->data(0, kRolePos).toInt());
  const core::_IPLINFO* ea = list_.IpReports().IpReportAt(pa);
  const core::_IPLINFO* eb = list_.IpReports().IpReportAt(pb);
  // When an entry is missing, the rows fall back to the order of their positions, so the sort
  // stays consistent.
  if (ea == nullptr || eb == nullptr) return pa < pb ? -1 : (pa > pb ? 1 : 0);
  return CompareIpReports(*ea, pa, *eb, pb, column);
}

void IpReportView::FillStatus(MainStatusInput& in) const {
  in.running = Running();
  if (!in.running) return;
  in.start_time_text = DateTimeText(started_);
  // The milliseconds since Go, divided by a day's 86400000; twelve hours of running give 0.5.
  in.running_days = static_cast<double>(started_.msecsTo(QDateTime::currentDateTime())) / 86400000.0;
}

void IpReportView::Shutdown() { Stop(); }

}  // namespace lv::ui
