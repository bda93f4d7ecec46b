#include "lvadmin/ui/forms/status_form.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "lvadmin/uikit/screen_fit.h"

namespace lv::ui {
namespace {
constexpr int kStatusColumn = 4;
}  // namespace

StatusForm::StatusForm(UpgradeStatus& status, const core::RecordStore& records, QWidget* parent)
    : QDialog(parent), status_(status), records_(records) {
  setObjectName("m_status_form");
  setWindowTitle("Status");
  // No border icons: the window ends through its button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel("Processing, please wait...", this);
  Label1->setObjectName("Label1");
  m_dslist = new QTreeWidget(this);
  m_dslist->setObjectName("m_dslist");
  m_dslist->setRootIsDecorated(false);
  AddReportColumns(*m_dslist, {10, 11, 12, 13, 14});
  m_cancel = new QPushButton("Cancel", this);
  m_cancel->setObjectName("m_cancel");
  layout->addWidget(Label1);
  layout->addWidget(m_dslist);
  layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
  m_status_timer = new QTimer(this);
  m_status_timer->setObjectName("m_status_timer");
  m_status_timer->setInterval(200);
  connect(m_status_timer, &QTimer::timeout, this, &StatusForm::OnTimer);
  connect(m_cancel, &QPushButton::clicked, this, &StatusForm::reject);
  resize(560, 260);
  LocalizeQtForm(*this);
}

void StatusForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  m_dslist->clear();
  for (std::size_t i = 0; i < status_.DeviceCount(); ++i) {
    const _DS_INFO info = records_.InfoAt(status_.DeviceAt(i));
    auto* item = new QTreeWidgetItem(m_dslist);
    item->setText(0, QString::number(i + 1));
    item->setText(1, QString::fromStdString(core::ModelName(info.dev_id, info.dev_type)));
    item->setText(2, QString::fromStdString(core::MacText(info.mac)));
    item->setText(3, QString::fromStdString(core::IpText(info.reach_ip, false)));
  }
  FitColumns();
  m_status_timer->start();
}

void StatusForm::OnTimer() {
  const bool finished = status_.Tick();
  const auto& texts = status_.StatusTexts();
  bool changed = false;
  for (int i = 0; i < m_dslist->topLevelItemCount() && static_cast<std::size_t>(i) < texts.size(); ++i) {
    const QString text = QString::fromStdString(texts[static_cast<std::size_t>(i)]);
    if (m_dslist->topLevelItem(i)->text(kStatusColumn) == text) continue;
    m_dslist->topLevelItem(i)->setText(kStatusColumn, text);
    m_dslist->topLevelItem(i)->setToolTip(kStatusColumn, text);
    changed = true;
  }
  if (changed) FitColumns();
  if (!finished) return;
  m_status_timer->stop();
  m_cancel->setText("&Close");
  // The work has ended: nothing to wait for.
  Label1->clear();
}

void StatusForm::FitColumns() {
  // "(web)Write Flash - 100%" must show whole, not cut at "(web)Write Flash -".
  WidenColumnToContents(*m_dslist, kStatusColumn);
  // The window grows until every column shows, as far as the screen lets it.
  const int missing = WidthForAllColumns(*m_dslist) - m_dslist->width();
  if (missing > 0) {
    const int widest = std::max(width(), uikit::WidestClientWidth(*this));
    resize(std::min(width() + missing, widest), height());
    uikit::FitToScreen(*this);
  }
  // What the screen could not give, the status column gives up: it takes
  // the rest of the list (cut, its whole text in the row's tool tip), so the
  // list never scrolls sideways.
  int others = 0;
  for (int c = 0; c < kStatusColumn; ++c) others += m_dslist->columnWidth(c);
  const int rest = m_dslist->viewport()->width() - others;
  if (m_dslist->columnWidth(kStatusColumn) > rest) {
    m_dslist->setColumnWidth(kStatusColumn, std::max(rest, m_dslist->header()->minimumSectionSize()));
  }
}

void StatusForm::reject() {
  // Once every device has finished the button only closes; the outcome is
  // in the rows. Before that, closing is a cancel.
  if (status_.Finished()) {
    done(status_.AllSucceeded() ? kResultSucceeded : kResultFailed);
  } else {
    done(kResultCancelled);
  }
}

void StatusForm::done(int result) {
  m_status_timer->stop();
  status_.Close();
  QDialog::done(result);
}

}  // namespace lv::ui
