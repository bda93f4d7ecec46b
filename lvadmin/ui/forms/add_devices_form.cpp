/*
 * Builds the Add Device Servers dialog's widgets and forwards each user action to AddDevicesLogic,
 * then redraws the affected widgets from the logic's state. Controls in the group carry an integer
 * "tag" property, and ChangeClick enables or disables them through TagRule whenever a radio button
 * becomes checked. The first showEvent fills the model box, list and radio buttons from the logic.
 * done tells the logic to close only once, and only after a show. RunAddDevicesForm builds the
 * logic over the program's lists, runs the dialog modally, and returns the added devices only on
 * result 1.
 */
#include "lvadmin/ui/forms/add_devices_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/report_columns.h"
#include "lvadmin/ui/presenters/add_targets.h"

namespace lv::ui {
namespace {

// The dialog's own page in the help file.
constexpr int kHelpContext = 1003;
// Holds each list row's device position in column 0's item data.
constexpr int kRolePos = Qt::UserRole;
constexpr int kListMinimumWidth = 400;

// Sets both the object name and the "tag" property that ChangeClick reads, and returns the widget
// so that creating and assigning a control stays one expression.
template <typename W>
W* Tagged(W* widget, const char* name, int tag) {
  widget->setObjectName(name);
  widget->setProperty("tag", tag);
  return widget;
}

}  // namespace

AddDevicesForm::AddDevicesForm(AddDevicesLogic& logic, QWidget* parent)
    : QDialog(parent), logic_(logic) {
  setObjectName("m_addds_form");
  setWindowTitle("Add Lorvane");
  setProperty("helpContext", kHelpContext);
  // The part not chosen (the list or the typed address) shows its values
  // read-only: they read as well as the Configuration dialog's.
  parts::ShowDisabledValuesReadable(this);
  auto* layout = new QVBoxLayout(this);
  m_all_grp = new QGroupBox(this);
  m_all_grp->setObjectName("m_all_grp");
  auto* group = new QVBoxLayout(m_all_grp);

  m_select = Tagged(new QRadioButton("Select From List", m_all_grp), "m_select", kTagSelectRadio);
  m_select->setChecked(true);
  m_rescan = Tagged(new QPushButton("Rescan", m_all_grp), "m_rescan", kTagListControls);
  m_selectall = Tagged(new QPushButton("Select All", m_all_grp), "m_selectall", kTagListControls);
  m_clearall = Tagged(new QPushButton("Clear All", m_all_grp), "m_clearall", kTagListControls);
  auto* list_row = new QHBoxLayout;
  list_row->addWidget(m_select);
  list_row->addStretch();
  list_row->addWidget(m_rescan);
  list_row->addWidget(m_selectall);
  list_row->addWidget(m_clearall);
  group->addLayout(list_row);

  m_dslist = Tagged(new QTreeWidget(m_all_grp), "m_dslist", kTagListControls);
  m_dslist->setRootIsDecorated(false);
  m_dslist->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_dslist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_dslist->setAlternatingRowColors(true);
  AddReportColumns(*m_dslist, {10, 11, 12, 13});
  // The dialog is wide enough to show every column whole.
  m_dslist->setMinimumSize(std::max(kListMinimumWidth, WidthForAllColumns(*m_dslist)), 180);
  group->addWidget(m_dslist);

  m_input = Tagged(new QRadioButton("Input manually", m_all_grp), "m_input", kTagInputRadio);
  group->addWidget(m_input);
  auto* manual = new QGridLayout;
  m_ip_label = Tagged(new QLabel("IP Address", m_all_grp), "m_ip_label", kTagManualControls);
  m_ip = Tagged(new QLineEdit(m_all_grp), "m_ip", kTagManualControls);
  m_ip->setMaxLength(15);
  m_model_label = Tagged(new QLabel("Model", m_all_grp), "m_model_label", kTagManualControls);
  m_model = Tagged(new QComboBox(m_all_grp), "m_model", kTagManualControls);
  m_model->setEditable(false);
  m_port_label = Tagged(new QLabel("Ports", m_all_grp), "m_port_label", kTagManualControls);
  m_port = Tagged(new QLabel(m_all_grp), "m_port", kTagManualControls);
  manual->addWidget(m_ip_label, 0, 0);
  manual->addWidget(m_ip, 0, 1);
  manual->addWidget(m_model_label, 1, 0);
  manual->addWidget(m_model, 1, 1);
  manual->addWidget(m_port_label, 2, 0);
  manual->addWidget(m_port, 2, 1);
  manual->setColumnStretch(1, 1);
  group->addLayout(manual);
  layout->addWidget(m_all_grp);

  m_ok = parts::Named(new QPushButton("OK", this), "m_ok");
  m_cancel = parts::Named(new QPushButton("Cancel", this), "m_cancel");
  layout->addLayout(parts::OkCancelRow(this, m_ok, m_cancel));

  for (QRadioButton* radio : {m_select, m_input}) {
    // Only the newly checked button acts; the one being unchecked returns, so one switch is
    // reported to the logic once.
    connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) {
      if (!checked) return;
      logic_.SetInputManually(radio == m_input);
      ChangeClick(radio);
    });
  }
  connect(m_rescan, &QPushButton::clicked, this, [this] {
    logic_.Rescan();
    FillView();
  });
  connect(m_selectall, &QPushButton::clicked, this, [this] {
    logic_.SelectAll();
    ShowTicks();
  });
  connect(m_clearall, &QPushButton::clicked, this, [this] {
    logic_.ClearAll();
    ShowTicks();
  });
  connect(m_model, &QComboBox::currentIndexChanged, this, [this](int index) {
    logic_.SelectModel(index);
    m_port->setText(QString::fromStdString(logic_.PortText()));
  });
  // itemChanged also fires for column text changes; OnItemChanged ignores every column but 0.
  connect(m_dslist, &QTreeWidget::itemChanged, this, &AddDevicesForm::OnItemChanged);
  connect(m_ok, &QPushButton::clicked, this, &AddDevicesForm::OnOk);
  // Runs last, after every child widget exists.
  LocalizeQtForm(*this);
}

void AddDevicesForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show fills the dialog from the logic; later shows keep what the user has done.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void AddDevicesForm::FormShow() {
  {
    // Signals are blocked so that clearing and refilling the box does not pass passing indexes to
    // SelectModel. The index is set only after logic_.Show.
    const QSignalBlocker block(m_model);
    m_model->clear();
    for (const std::string& name : logic_.ModelItems()) m_model->addItem(QString::fromStdString(name));
  }
  logic_.Show();
  {
    const QSignalBlocker block(m_model);
    m_model->setCurrentIndex(logic_.ModelIndex());
  }
  m_port->setText(QString::fromStdString(logic_.PortText()));
  FillView();
  const bool manual = logic_.InputManually();
  m_select->setChecked(!manual);
  m_input->setChecked(manual);
  // Applies the rule explicitly, because setChecked emits no toggled when the button already has
  // that state, as m_select has from construction.
  ChangeClick(m_select);
}

void AddDevicesForm::ChangeClick(QRadioButton* sender) {
  const int sender_tag = sender->property("tag").toInt();
  // Only direct children with a valid tag take part. TagRule decides, from the control's tag and
  // the sender's tag and state, whether the control changes and to which state.
  for (QWidget* control : m_all_grp->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant tag = control->property("tag");
    if (!tag.isValid()) continue;
    const TagEnabling rule = TagRule(tag.toInt(), sender_tag, sender->isChecked());
    if (rule.changes) control->setEnabled(rule.enabled);
  }
}

void AddDevicesForm::FillView() {
  // Blocked so that the setCheckState calls below do not reach OnItemChanged and echo back into
  // the logic.
  const QSignalBlocker block(m_dslist);
  m_dslist->clear();
  for (const AddDevicesRow& row : logic_.Rows()) {
    auto* item = new QTreeWidgetItem(m_dslist);
    for (int c = 0; c < 4; ++c) item->setText(c, QString::fromStdString(row.cells[c]));
    item->setData(0, kRolePos, row.pos);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void AddDevicesForm::ShowTicks() {
  const QSignalBlocker block(m_dslist);
  const auto& rows = logic_.Rows();
  // Pairs items and logic rows by index, up to the shorter of the two counts.
  for (int i = 0; i < m_dslist->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
    m_dslist->topLevelItem(i)->setCheckState(0, rows[static_cast<std::size_t>(i)].ticked ? Qt::Checked
                                                                                          : Qt::Unchecked);
  }
}

void AddDevicesForm::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (column != 0) return;
  const int index = m_dslist->indexOfTopLevelItem(item);
  if (index < 0) return;
  // The ticks are then redrawn from the logic, so the list shows what the logic holds rather than
  // the raw click.
  logic_.SetTicked(static_cast<std::size_t>(index), item->checkState(0) == Qt::Checked);
  ShowTicks();
}

void AddDevicesForm::OnOk() {
  // The typed address is checked by the logic. On success the dialog ends with 1; otherwise focus
  // moves to the refused part.
  if (logic_.Ok(m_ip->text().toStdString())) {
    done(1);
    return;
  }
  // Back to what the refusal is about, for the user to correct.
  switch (logic_.RefusedPart()) {
    case AddDevicesPart::kAddress: m_ip->setFocus(); break;
    case AddDevicesPart::kList: m_dslist->setFocus(); break;
    case AddDevicesPart::kNone: break;
  }
}

void AddDevicesForm::done(int result) {
  // closed_ keeps the logic from being closed twice. A dialog that was never shown does not call
  // Close at all.
  if (shown_ && !closed_) {
    closed_ = true;
    logic_.Close();
  }
  QDialog::done(result);
}

AddDevicesOutcome RunAddDevicesForm(AddDevicesMode mode, MonitorKind kind, core::TDsList& list,
                                    commap::ComMappingLists& com, MessageBoxes& boxes,
                                    std::function<void()> rescan, QWidget* parent) {
  // dialog is declared before form, so form is destroyed first and never outlives the logic it
  // refers to.
  AddDevicesToLists dialog(mode, kind, list, com, boxes, ProcessAddDevicesMemory(), std::move(rescan));
  AddDevicesForm form(dialog.Logic(), parent);
  AddDevicesOutcome outcome;
  outcome.ok = form.exec() == 1;
  if (outcome.ok) outcome.added = dialog.Logic().Added();
  return outcome;
}

}  // namespace lv::ui
