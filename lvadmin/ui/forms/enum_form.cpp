/*
 * Runs a device search while the dialog is shown: a 100 ms timer asks SearchProgress for a tick
 * and adds each tick's status and new rows to the list. A search that ends with nothing to report
 * closes the dialog as succeeded. One that hits its limit, or leaves known devices unanswered,
 * stops the timer, lists those devices in grey, shows the note and waits for the button. Stop, the
 * close box and Esc all go through the same finished_ check, and done always stops the timer.
 */
#include "lvadmin/ui/forms/enum_form.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/forms/dialog_frame.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "platform/os/clock.h"
#include "lvadmin/ui/presenters/job_port.h"

namespace lv::ui {

EnumForm::EnumForm(SearchSource& source, std::uint32_t target, QWidget* parent)
    : QDialog(parent),
      source_(source),
      progress_(source, core::ProcessTexts(), [] { return lv::os::TickCount(); }),
      target_(target) {
  setObjectName("enum_form");
  setWindowTitle("Searching");
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel("Searching for Lorvane...", this);
  Label1->setObjectName("Label1");
  m_enum_msg = new QLabel(this);
  m_enum_msg->setObjectName("m_enum_msg");
  m_enum_list = new QTreeWidget(this);
  m_enum_list->setObjectName("m_enum_list");
  m_enum_list->setRootIsDecorated(false);
  AddReportColumns(*m_enum_list, {10, 11, 12, 13});
  m_stop_enum = new QPushButton("&Stop", this);
  m_stop_enum->setObjectName("m_stop_enum");
  // Stop is the default button, so Enter stops the search just as Esc does.
  m_stop_enum->setDefault(true);
  layout->addWidget(Label1);
  layout->addWidget(m_enum_msg);
  layout->addWidget(m_enum_list);
  layout->addWidget(m_stop_enum, 0, Qt::AlignHCenter);
  m_enum_timer = new QTimer(this);
  m_enum_timer->setObjectName("m_enum_timer");
  m_enum_timer->setInterval(100);
  connect(m_enum_timer, &QTimer::timeout, this, &EnumForm::OnTimer);
  // Once finished_ is set the search is already over, so the button only closes as succeeded;
  // before that, the search is told to stop first.
  connect(m_stop_enum, &QPushButton::clicked, this, [this] {
    if (finished_) {
      done(kResultSucceeded);
      return;
    }
    source_.StopSearch();
    done(kResultSearchStopped);
  });
  // The list is sized before MakeFixedSizeDialog, which fixes the dialog at its layout's size
  // right away.
  SizeListToColumns();
  LocalizeQtForm(*this);
  MakeFixedSizeDialog(*this);
}

void EnumForm::SizeListToColumns() {
  // Every column shown whole, and about ten rows.
  m_enum_list->setFixedWidth(WidthForAllColumns(*m_enum_list));
  // Twelve line spacings leave room for the header as well as the rows.
  m_enum_list->setMinimumHeight(m_enum_list->fontMetrics().lineSpacing() * 12);
}

void EnumForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show while the timer is running does not restart the search; because done stops the timer, a
  // later show clears the list and starts again.
  if (m_enum_timer->isActive()) return;
  m_enum_list->clear();
  progress_.Start(target_);
  m_enum_timer->start();
}

QTreeWidgetItem* EnumForm::AddRow(const FoundRow& row) {
  auto* item = new QTreeWidgetItem(m_enum_list);
  item->setText(0, QString::fromStdString(row.number));
  item->setText(1, QString::fromStdString(row.model));
  item->setText(2, QString::fromStdString(row.mac));
  item->setText(3, QString::fromStdString(row.ip));
  return item;
}

void EnumForm::OnTimer() {
  const SearchTick tick = progress_.Tick();
  m_enum_msg->setText(QString::fromStdString(tick.status));
  // Only the rows new in this tick are added, so rows from earlier ticks stay in place.
  for (const FoundRow& row : tick.new_rows) AddRow(row);
  if (!tick.finished) return;
  // Neither note set means the search ended normally, and the dialog closes without waiting.
  if (tick.missing.empty() && tick.limit_note.empty()) {
    done(kResultSucceeded);
    return;
  }
  // The search stopped at its limit, or known devices did not answer (the
  // window names them): the window says so and waits.
  m_enum_timer->stop();
  for (const FoundRow& row : tick.missing) {
    QTreeWidgetItem* item = AddRow(row);
    // Every column of a missing device's row is grey, which is what the missing note refers to.
    for (int c = 0; c < m_enum_list->columnCount(); ++c) item->setForeground(c, QColor(128, 128, 128));
  }
  // The missing rows can be wider in column 3, so that column is widened first and the list is
  // then resized to its columns again.
  WidenColumnToContents(*m_enum_list, 3);
  SizeListToColumns();
  // The limit note takes precedence when both notes are set.
  Label1->setText(QString::fromStdString(tick.limit_note.empty() ? tick.missing_note : tick.limit_note));
  Label1->setWordWrap(true);
  m_stop_enum->setText("&Close");
  finished_ = true;
}

// Same outcome as the Stop button, so closing the window never leaves a search running.
void EnumForm::reject() {
  if (finished_) {
    done(kResultSucceeded);
    return;
  }
  source_.StopSearch();
  done(kResultSearchStopped);
}

void EnumForm::done(int result) {
  // Every way of closing comes through here, so no tick arrives after the dialog has closed.
  m_enum_timer->stop();
  QDialog::done(result);
}

}  // namespace lv::ui
