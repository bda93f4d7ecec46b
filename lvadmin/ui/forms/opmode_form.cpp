/*
 * Builds the operating-mode dialog: a mode combo filled from kOpModeTable and a tab widget with
 * one page per mode, each page assembled from group boxes chosen by its page number. The
 * constructor builds every page first, then takes the shown fields from OpModeEdit::Show, selects
 * the combos, shows only the chosen mode's page and loads the same shown values into every page's
 * controls. On OK, Read gathers the current page's controls into OpModeFields, falls back to the
 * shown values through TextOf, and marks which number inputs are active. OpModeEdit::Ok then
 * either yields an entry and closes the dialog, or names an input whose edit takes the focus.
 * Per-page controls sit in arrays indexed by page number and stay null where a page has no such
 * control.
 */
#include "lvadmin/ui/forms/opmode_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/cfg_tables.h"

namespace lv::ui {

using namespace parts;

namespace {

// Appends PageSuffix(page), so each page's copy of a packing or misc control gets its own object
// name.
std::string Named(const char* prefix, int page) { return std::string(prefix) + PageSuffix(page); }

// Items run from "1" to kMaxConnectionItems, so combo index 0 stands for one connection.
std::vector<std::string> ConnectionItems() {
  std::vector<std::string> items;
  for (int n = 1; n <= kMaxConnectionItems; ++n) items.push_back(std::to_string(n));
  return items;
}

void SelectItem(QComboBox* box, int item) { box->setCurrentIndex(item); }

}  // namespace

OpModeForm::OpModeForm(OpModeEdit& edit, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), edit_(edit), boxes_(boxes) {
  setObjectName("m_opmode_form");
  setWindowTitle("Operating Mode");
  ShowDisabledValuesReadable(this);  // "View Settings"
  auto* layout = new QVBoxLayout(this);
  m_port_grp = Group(this, "m_port_grp", "");
  auto* top = new QHBoxLayout(m_port_grp);
  std::vector<std::string> modes;
  // The combo lists modes in table order, and a mode item's index is used directly as a tab index
  // by ShowModePage.
  for (const core::OpModeRow& row : core::kOpModeTable) modes.emplace_back(row.name);
  m_opmode_box = Combo(m_port_grp, "m_opmode_box", modes);
  top->addWidget(NewLabel(m_port_grp, "OP Mode"));
  top->addWidget(m_opmode_box, 1);
  layout->addWidget(m_port_grp);

  m_mode_set = new QTabWidget(this);
  m_mode_set->setObjectName("m_mode_set");
  // Tabs are added in this order, so each page constant must equal the tab index it gets here;
  // ShowModePage, Read and the per-page arrays all assume it.
  BuildPage(kPageVirtualCom, "m_driver", "Virtual COM");
  BuildPage(kPageTcpServer, "m_tcp_svr", "TCP Server");
  BuildPage(kPageTcpClient, "m_tcp_client", "TCP Client");
  BuildPage(kPageUdp, "m_udp", "UDP");
  layout->addWidget(m_mode_set, 1);

  m_okbtn = Button(this, "m_okbtn", "OK");
  layout->addLayout(OkCancelRow(this, m_okbtn, Button(this, "m_cancelbtn", "Cancel")));
  connect(m_okbtn, &QPushButton::clicked, this, &OpModeForm::OnOk);
  // activated fires only on a user choice, not on the setCurrentIndex calls below, which is why
  // ShowModePage is also called by hand.
  connect(m_opmode_box, &QComboBox::activated, this, &OpModeForm::ShowModePage);
  LocalizeQtForm(*this);

  // Show.
  shown_ = edit.Show();
  SelectItem(m_opmode_box, shown_.mode_item);
  // m_cli_conn, m_maxc_drv and m_maxc_svr exist only once BuildPage has made them, so the pages
  // must be built before this point.
  SelectItem(m_cli_conn, shown_.connect_mode);
  SelectItem(m_maxc_drv, shown_.max_connections_drv);
  SelectItem(m_maxc_svr, shown_.max_connections_svr);
  ShowModePage(shown_.mode_item);
  // Load puts the same packing, alive and inactivity values on every page, so a mode switch shows
  // them too.
  Load();
  if (edit.ReadOnly()) {
    // In read-only mode even the mode combo is disabled, and disabled edits count as inactive in
    // Read.
    for (QLineEdit* w : findChildren<QLineEdit*>()) w->setEnabled(false);
    for (QComboBox* w : findChildren<QComboBox*>()) w->setEnabled(false);
    for (QCheckBox* w : findChildren<QCheckBox*>()) w->setEnabled(false);
  }
  m_svr_autoport->setVisible(edit.AutoPortNotesVisible());
  m_udp_autoport->setVisible(edit.AutoPortNotesVisible());
}

QLabel* OpModeForm::NewLabel(QWidget* parent, const QString& caption) { return numbered_.Label(parent, caption); }

QGroupBox* OpModeForm::NewGroup(QWidget* parent, const QString& caption) { return numbered_.Group(parent, caption); }

// Server, client and UDP pages get their mode group first; every page gets Data Packing; every
// page but UDP gets Misc. The sheet is wrapped by ScrolledPage before it becomes a tab.
QWidget* OpModeForm::BuildPage(int page, const char* name, const char* caption) {
  auto* sheet = new QWidget;
  sheet->setObjectName(name);
  auto* column = new QVBoxLayout(sheet);
  if (page == kPageTcpServer) column->addWidget(BuildServer(sheet));
  if (page == kPageTcpClient) column->addWidget(BuildClient(sheet));
  if (page == kPageUdp) column->addWidget(BuildUdp(sheet));
  column->addWidget(BuildPacking(sheet, page));
  if (page != kPageUdp) column->addWidget(BuildMisc(sheet, page));
  column->addStretch();
  m_mode_set->addTab(ScrolledPage(sheet), caption);
  return sheet;
}

QGroupBox* OpModeForm::BuildPacking(QWidget* page, int index) {
  QGroupBox* group = NewGroup(page, "Data Packing");
  auto* grid = new QGridLayout(group);
  // index must be a valid page, since packing_ holds one record per page.
  Packing& p = packing_[static_cast<std::size_t>(index)];
  p.delimiter1 = Check(group, Named("m_del1", index).c_str(), "Delimiter 1");
  p.delimiter2 = Check(group, Named("m_del2", index).c_str(), "Delimiter 2");
  p.delimiter1_hex = Edit(group, Named("m_delch1", index).c_str(), 2);
  p.delimiter2_hex = Edit(group, Named("m_delch2", index).c_str(), 2);
  p.force_tx = Edit(group, Named("m_force_tx", index).c_str(), 5);
  grid->addWidget(p.delimiter1, 0, 0);
  grid->addWidget(p.delimiter1_hex, 0, 1);
  grid->addWidget(NewLabel(group, "(0-ff, Hex)"), 0, 2);
  grid->addWidget(p.delimiter2, 1, 0);
  grid->addWidget(p.delimiter2_hex, 1, 1);
  grid->addWidget(NewLabel(group, "(0-ff, Hex)"), 1, 2);
  grid->addWidget(NewLabel(group, "Force Tx Timeout"), 2, 0);
  grid->addWidget(p.force_tx, 2, 1);
  grid->addWidget(NewLabel(group, "(0-65535 ms)"), 2, 2);
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* OpModeForm::BuildMisc(QWidget* page, int index) {
  QGroupBox* group = NewGroup(page, "Misc (Optional)");
  auto* grid = new QGridLayout(group);
  auto i = static_cast<std::size_t>(index);
  tcp_alive_[i] = Edit(group, Named("m_tcp_alive", index).c_str(), 2);
  grid->addWidget(NewLabel(group, "TCP Alive Check Timeout"), 0, 0);
  grid->addWidget(tcp_alive_[i], 0, 1);
  grid->addWidget(NewLabel(group, "(0-99 min)"), 0, 2);
  // The Virtual COM page gets the max-connection combo instead of an inactivity edit, so
  // inactivity_ stays null for it; BuildPage never calls this for UDP, leaving both arrays null
  // there.
  if (index == kPageVirtualCom) {
    m_maxc_drv = Combo(group, "m_maxc_drv", ConnectionItems());
    grid->addWidget(NewLabel(group, "Max Connection"), 1, 0);
    grid->addWidget(m_maxc_drv, 1, 1);
  } else {
    inactivity_[i] = Edit(group, Named("m_inact", index).c_str(), 5);
    grid->addWidget(NewLabel(group, "Inactivity Timeout"), 1, 0);
    grid->addWidget(inactivity_[i], 1, 1);
    grid->addWidget(NewLabel(group, "(0-65535 ms)"), 1, 2);
  }
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* OpModeForm::BuildServer(QWidget* page) {
  QGroupBox* group = NewGroup(page, "TCP Server Mode Settings");
  auto* grid = new QGridLayout(group);
  m_svr_cmd_port = Edit(group, "m_svr_cmd_port", 5);
  m_svr_local_port = Edit(group, "m_svr_local_port", 5);
  m_maxc_svr = Combo(group, "m_maxc_svr", ConnectionItems());
  grid->addWidget(NewLabel(group, "Command Port "), 0, 0);
  grid->addWidget(m_svr_cmd_port, 0, 1);
  grid->addWidget(NewLabel(group, "Local TCP Port"), 1, 0);
  grid->addWidget(m_svr_local_port, 1, 1);
  grid->addWidget(NewLabel(group, "Max Connection"), 2, 0);
  grid->addWidget(m_maxc_svr, 2, 1);
  m_svr_autoport = Label(group, "m_svr_autoport", "Local listen port will be enumerated automatically.");
  grid->addWidget(m_svr_autoport, 3, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* OpModeForm::BuildClient(QWidget* page) {
  QGroupBox* group = NewGroup(page, "TCP Client Mode Settings");
  auto* grid = new QGridLayout(group);
  // Grid row 0 holds the column headers, so host rows start at row 1 and the connect mode sits at
  // row 5.
  grid->addWidget(NewLabel(group, "Destination Host"), 0, 1);
  grid->addWidget(NewLabel(group, "Port"), 0, 2);
  for (int r = 0; r < 4; ++r) {
    const auto row = static_cast<std::size_t>(r);
    // Names run from m_cli_ip1 and m_cli_port1 to m_cli_ip4 and m_cli_port4.
    m_cli_ip[row] = Edit(group, ("m_cli_ip" + std::to_string(r + 1)).c_str(), 39);
    m_cli_port[row] = Edit(group, ("m_cli_port" + std::to_string(r + 1)).c_str(), 5);
    grid->addWidget(NewLabel(group, QString::number(r + 1)), r + 1, 0);
    grid->addWidget(m_cli_ip[row], r + 1, 1);
    grid->addWidget(m_cli_port[row], r + 1, 2);
  }
  std::vector<std::string> connect_modes;
  for (const ConnectModeRow& row : kConnectModes) connect_modes.emplace_back(row.name);
  m_cli_conn = Combo(group, "m_cli_conn", connect_modes);
  grid->addWidget(NewLabel(group, "Connect Mode"), 5, 0, 1, 1);
  grid->addWidget(m_cli_conn, 5, 1);
  grid->setColumnStretch(1, 3);
  grid->setColumnStretch(2, 1);
  return group;
}

QGroupBox* OpModeForm::BuildUdp(QWidget* page) {
  QGroupBox* group = NewGroup(page, "UDP Mode Settings: Destination");
  auto* grid = new QGridLayout(group);
  grid->addWidget(NewLabel(group, "Begin"), 0, 1);
  grid->addWidget(NewLabel(group, "End"), 0, 2);
  grid->addWidget(NewLabel(group, "Port"), 0, 3);
  for (int r = 0; r < 4; ++r) {
    const auto row = static_cast<std::size_t>(r);
    const std::string n = std::to_string(r + 1);
    // The names carry the row and the column: 1 begin, 2 end.
    udp_begin_[row] = Edit(group, ("m_udp_ip" + n + "1").c_str(), 15);
    udp_end_[row] = Edit(group, ("m_udp_ip" + n + "2").c_str(), 15);
    m_udp_p[row] = Edit(group, ("m_udp_p" + n).c_str(), 5);
    grid->addWidget(NewLabel(group, QString::number(r + 1)), r + 1, 0);
    grid->addWidget(udp_begin_[row], r + 1, 1);
    grid->addWidget(udp_end_[row], r + 1, 2);
    grid->addWidget(m_udp_p[row], r + 1, 3);
  }
  m_udp_local_port = Edit(group, "m_udp_local_port", 5);
  grid->addWidget(NewLabel(group, "Local Listen Port"), 5, 0, 1, 2);
  grid->addWidget(m_udp_local_port, 5, 2);
  m_udp_autoport = Label(group, "m_udp_autoport", "Local listen port will be enumerated automatically.");
  grid->addWidget(m_udp_autoport, 6, 0, 1, 4);
  return group;
}

void OpModeForm::showEvent(QShowEvent* event) {
  // The port selection, once the form's own captions are in place.
  m_port_grp->setTitle(QString::fromStdString(edit_.GroupCaption()));
  QDialog::showEvent(event);
}

void OpModeForm::ShowModePage(int item) {
  // Only the tab equal to item stays visible; an item outside the page range, such as -1 with no
  // combo selection, hides the whole tab widget.
  for (int page = 0; page < kOpModePageCount; ++page) m_mode_set->setTabVisible(page, page == item);
  m_mode_set->setVisible(item >= 0 && item < kOpModePageCount);
  if (item >= 0 && item < kOpModePageCount) m_mode_set->setCurrentIndex(item);
}

void OpModeForm::Load() {
  const OpModeFields& f = shown_;
  for (int page = 0; page < kOpModePageCount; ++page) {
    const auto i = static_cast<std::size_t>(page);
    const Packing& p = packing_[i];
    p.delimiter1->setChecked(f.delimiter1);
    p.delimiter2->setChecked(f.delimiter2);
    SetText(p.delimiter1_hex, f.delimiter1_hex);
    SetText(p.delimiter2_hex, f.delimiter2_hex);
    SetText(p.force_tx, f.force_tx);
    // Pages without an alive or inactivity edit have null entries and are skipped.
    if (tcp_alive_[i] != nullptr) SetText(tcp_alive_[i], f.tcp_alive);
    if (inactivity_[i] != nullptr) SetText(inactivity_[i], f.inactivity);
  }
  SetText(m_svr_local_port, f.server_local_port);
  SetText(m_svr_cmd_port, f.server_command_port);
  for (std::size_t r = 0; r < 4; ++r) {
    SetText(m_cli_ip[r], f.client_host[r]);
    SetText(m_cli_port[r], f.client_port[r]);
    SetText(udp_begin_[r], f.udp_begin[r]);
    SetText(udp_end_[r], f.udp_end[r]);
    SetText(m_udp_p[r], f.udp_port[r]);
  }
  SetText(m_udp_local_port, f.udp_local_port);
}

QLineEdit* OpModeForm::InputEdit(OpModeInput input, int page) const {
  // Any page outside the range, including -1, gives null.
  if (page < 0 || page >= kOpModePageCount) return nullptr;
  const auto i = static_cast<std::size_t>(page);
  const int n = static_cast<int>(input);
  switch (input) {
    // Per-page inputs return that page's control, which can be null; the local-port edits are the
    // same whatever the page.
    case OpModeInput::kForceTx: return packing_[i].force_tx;
    case OpModeInput::kTcpAlive: return tcp_alive_[i];
    case OpModeInput::kInactivity: return inactivity_[i];
    case OpModeInput::kServerLocalPort: return m_svr_local_port;
    case OpModeInput::kServerCommandPort: return m_svr_cmd_port;
    case OpModeInput::kUdpLocalPort: return m_udp_local_port;
    default: break;
  }
  // Each run of four enumerators is mapped by its offset from the first: kClientPort3 gives index
  // 2. This needs each run to be consecutive.
  if (n >= static_cast<int>(OpModeInput::kClientPort1) && n <= static_cast<int>(OpModeInput::kClientPort4)) {
    return m_cli_port[static_cast<std::size_t>(n - static_cast<int>(OpModeInput::kClientPort1))];
  }
  if (n >= static_cast<int>(OpModeInput::kUdpPort1) && n <= static_cast<int>(OpModeInput::kUdpPort4)) {
    return m_udp_p[static_cast<std::size_t>(n - static_cast<int>(OpModeInput::kUdpPort1))];
  }
  if (n >= static_cast<int>(OpModeInput::kUdpBegin1) && n <= static_cast<int>(OpModeInput::kUdpBegin4)) {
    return udp_begin_[static_cast<std::size_t>(n - static_cast<int>(OpModeInput::kUdpBegin1))];
  }
  if (n >= static_cast<int>(OpModeInput::kUdpEnd1) && n <= static_cast<int>(OpModeInput::kUdpEnd4)) {
    return udp_end_[static_cast<std::size_t>(n - static_cast<int>(OpModeInput::kUdpEnd1))];
  }
  return nullptr;
}

OpModeFields OpModeForm::Read() const {
  OpModeFields f;
  f.mode_item = m_opmode_box->currentIndex();
  // With no mode chosen or the tab widget hidden, page is -1 and the packing and misc values are
  // read from page 0.
  f.page = f.mode_item >= 0 && m_mode_set->isVisibleTo(this) ? m_mode_set->currentIndex() : -1;
  const auto page = static_cast<std::size_t>(std::max(f.page, 0));
  const Packing& p = packing_[page];
  f.delimiter1 = p.delimiter1->isChecked();
  f.delimiter2 = p.delimiter2->isChecked();
  f.delimiter1_hex = TextOf(p.delimiter1_hex, shown_.delimiter1_hex);
  f.delimiter2_hex = TextOf(p.delimiter2_hex, shown_.delimiter2_hex);
  f.force_tx = TextOf(p.force_tx, shown_.force_tx);
  f.tcp_alive = tcp_alive_[page] != nullptr ? TextOf(tcp_alive_[page], shown_.tcp_alive) : shown_.tcp_alive;
  f.inactivity = inactivity_[page] != nullptr ? TextOf(inactivity_[page], shown_.inactivity) : shown_.inactivity;
  f.max_connections_drv = m_maxc_drv->currentIndex();
  f.max_connections_svr = m_maxc_svr->currentIndex();
  f.server_local_port = TextOf(m_svr_local_port, shown_.server_local_port);
  f.server_command_port = TextOf(m_svr_cmd_port, shown_.server_command_port);
  f.connect_mode = m_cli_conn->currentIndex();
  for (std::size_t r = 0; r < 4; ++r) {
    f.client_host[r] = TextOf(m_cli_ip[r], shown_.client_host[r]);
    f.client_port[r] = TextOf(m_cli_port[r], shown_.client_port[r]);
    f.udp_begin[r] = TextOf(udp_begin_[r], shown_.udp_begin[r]);
    f.udp_end[r] = TextOf(udp_end_[r], shown_.udp_end[r]);
    f.udp_port[r] = TextOf(m_udp_p[r], shown_.udp_port[r]);
  }
  f.udp_local_port = TextOf(m_udp_local_port, shown_.udp_local_port);
  // An edit counts only while it is enabled and visible with its group box.
  for (int n = 0; n < kOpModeInputCount; ++n) {
    const QLineEdit* edit = InputEdit(static_cast<OpModeInput>(n), f.page);
    f.active[static_cast<std::size_t>(n)] = edit != nullptr && edit->isEnabled() && edit->isVisibleTo(this);
  }
  return f;
}

void OpModeForm::OnOk() {
  const OpModeFields f = Read();
  const OpModeOk ok = edit_.Ok(f, boxes_);
  // On refusal the dialog stays open, and the focus moves only if the named input has an edit on
  // the current page.
  if (!ok.closes) {
    if (QLineEdit* edit = InputEdit(ok.focus, f.page)) edit->setFocus();
    return;
  }
  result_ = ok.entry;
  done(1);
}

}  // namespace lv::ui
