/*
 * The Monitor Settings dialog, a fixed-size three-page form whose decisions all sit in
 * MonSettingsLogic (logic_). Widget signals call logic_, and the form then redraws from it. Act
 * runs a list move and then ShowLists. FormShow refills the whole form on each show and after
 * "Load Default", and ShowAlarmControls follows the two alarm check boxes. OK hands the
 * refresh-rate text to logic_.Ok, which decides whether the dialog closes or shows an error. The
 * wave file is picked through choose_wave_ (ChooseWaveFile unless replaced) and tried through
 * AlarmSound.
 */
#include "lvadmin/ui/forms/mon_form.h"


#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>
#include <iterator>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/core/texts/string_table.h"
#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/presenters/field_refusal.h"
#include "lvadmin/uikit/keyboard_twins.h"
#include "lvadmin/uikit/library_class.h"
#include "lvadmin/uikit/title_bar.h"

namespace lv::ui {

using parts::Named;

namespace {

// The dialog's client size in pixels, fixed by setFixedSize in the constructor.
constexpr int kClientWidth = 498;
constexpr int kClientHeight = 356;
// The length the refresh-rate field accepts while typing.
constexpr int kPeriodCharacters = 2;

// The class library's speed buttons: a caption or an arrow, never
// localised.
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = Named(new QToolButton(parent), name);
  button->setText(caption);
  button->setProperty(uikit::kLibraryClassProperty, "TSpeedButton");
  button->setMinimumWidth(32);
  return button;
}

// At most two characters typed; a longer period the caller puts in stays
// as it is (and OK refuses it) instead of being cut to another number.
class TypedLengthValidator : public QValidator {
 public:
  TypedLengthValidator(int length, QObject* parent) : QValidator(parent), length_(length) {}
  // Only the length is checked, so letters or an empty field pass here and are left to logic_.Ok.
  // Invalid makes the line edit refuse the keystroke: with "12" in the field, a third digit is
  // rejected.
  State validate(QString& input, int&) const override {
    return input.size() <= length_ ? Acceptable : Invalid;
  }

 private:
  int length_;
};

void FillList(QListWidget& box, const std::vector<MonItemEntry>& entries, int selected) {
  // Blocking keeps clear and setCurrentRow from emitting currentRowChanged, which would feed
  // logic_.Select with rows of a half-filled list.
  const QSignalBlocker block(&box);
  box.clear();
  for (const MonItemEntry& entry : entries) {
    auto* item = new QListWidgetItem(QString::fromStdString(entry.text), &box);
    item->setData(Qt::UserRole, entry.id);
  }
  // A negative index means no selection: both the current row and any highlight are cleared.
  if (selected >= 0) {
    box.setCurrentRow(selected);
  } else {
    box.setCurrentRow(-1);
    box.clearSelection();
  }
}

}  // namespace

// logic_ is built from the process message texts and the settings; choose_wave_ starts as
// ChooseWaveFile.
MonForm::MonForm(const core::ProgramSettings& settings, MessageBoxes& boxes, AlarmSound& sound, QWidget* parent)
    : QDialog(parent), boxes_(boxes), sound_(sound), logic_(core::ProcessTexts(), settings),
      choose_wave_(ChooseWaveFile) {
  setObjectName("m_mon_form");
  setWindowTitle("Monitor Settings");
  setFixedSize(kClientWidth, kClientHeight);
  uikit::SetTitleAndCloseOnly(*this);
  auto* layout = new QVBoxLayout(this);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  // The tabs come in this order; OnOk returns the user to TabSheet2 because it is the page holding
  // the refresh rate.
  BuildItemsPage();
  BuildGeneralPage();
  BuildAdvancedPage();
  layout->addWidget(PageControl1);

  m_okbtn = Named(new QPushButton("OK", this), "m_okbtn");
  BitBtn2 = Named(new QPushButton("Cancel", this), "BitBtn2");
  layout->addLayout(parts::OkCancelRow(this, m_okbtn, BitBtn2));
  connect(m_okbtn, &QPushButton::clicked, this, &MonForm::OnOk);
  // Localisation runs once every page and button has been created and named.
  LocalizeQtForm(*this);
}

void MonForm::BuildItemsPage() {
  TabSheet1 = Named(new QWidget(PageControl1), "TabSheet1");
  PageControl1->addTab(TabSheet1, "Monitor Items");
  auto* grid = new QGridLayout(TabSheet1);
  Label1 = Named(new QLabel("De-selected Items", TabSheet1), "Label1");
  SrcList = Named(new QListWidget(TabSheet1), "SrcList");
  Label2 = Named(new QLabel("Selected Items", TabSheet1), "Label2");
  DstList = Named(new QListWidget(TabSheet1), "DstList");
  for (QListWidget* box : {SrcList, DstList}) box->setSelectionMode(QAbstractItemView::SingleSelection);
  IncludeBtn = SpeedButton(TabSheet1, "IncludeBtn", ">");
  IncAllBtn = SpeedButton(TabSheet1, "IncAllBtn", ">>");
  ExcludeBtn = SpeedButton(TabSheet1, "ExcludeBtn", "<");
  ExcAllBtn = SpeedButton(TabSheet1, "ExcAllBtn", "<<");
  m_up = SpeedButton(TabSheet1, "m_up", "");
  m_up->setArrowType(Qt::UpArrow);
  m_down = SpeedButton(TabSheet1, "m_down", "");
  m_down->setArrowType(Qt::DownArrow);
  m_default = Named(new QPushButton("Load Default", TabSheet1), "m_default");

  auto* moves = new QVBoxLayout;
  moves->addStretch();
  for (QToolButton* button : {IncludeBtn, IncAllBtn, ExcludeBtn, ExcAllBtn}) moves->addWidget(button);
  moves->addStretch();
  auto* order = new QVBoxLayout;
  order->addStretch();
  order->addWidget(m_up);
  order->addWidget(m_down);
  order->addStretch();
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Label2, 0, 2);
  grid->addWidget(SrcList, 1, 0);
  grid->addLayout(moves, 1, 1);
  grid->addWidget(DstList, 1, 2);
  grid->addLayout(order, 1, 3);
  grid->addWidget(m_default, 2, 0, 1, 4, Qt::AlignRight);

  // A row change only tells logic_ which row is current; it doesn't redraw, unlike the moves,
  // which go through Act.
  connect(SrcList, &QListWidget::currentRowChanged, this, [this](int row) { logic_.Select(MonList::kSource, row); });
  connect(DstList, &QListWidget::currentRowChanged, this, [this](int row) { logic_.Select(MonList::kSelected, row); });
  // A double-click, or Enter through EnterActsAsDoubleClick, includes a source item or excludes a
  // selected one.
  connect(SrcList, &QListWidget::itemDoubleClicked, this, [this] { Act([this] { logic_.Include(); }); });
  connect(DstList, &QListWidget::itemDoubleClicked, this, [this] { Act([this] { logic_.Exclude(); }); });
  uikit::EnterActsAsDoubleClick(*SrcList);
  uikit::EnterActsAsDoubleClick(*DstList);
  connect(IncludeBtn, &QToolButton::clicked, this, [this] { Act([this] { logic_.Include(); }); });
  connect(ExcludeBtn, &QToolButton::clicked, this, [this] { Act([this] { logic_.Exclude(); }); });
  connect(IncAllBtn, &QToolButton::clicked, this, [this] { Act([this] { logic_.IncludeAll(); }); });
  connect(ExcAllBtn, &QToolButton::clicked, this, [this] { Act([this] { logic_.ExcludeAll(); }); });
  connect(m_up, &QToolButton::clicked, this, [this] { Act([this] { logic_.Up(); }); });
  connect(m_down, &QToolButton::clicked, this, [this] { Act([this] { logic_.Down(); }); });
  // "Load Default" runs the whole FormShow afterwards, not only ShowLists, so the help context,
  // alarm controls and wave file field are redrawn too.
  connect(m_default, &QPushButton::clicked, this, [this] {
    logic_.LoadDefault();
    FormShow();
  });
  // Tab goes as the page reads: the left list, the moves between the
  // lists, the right list, its order buttons, "Load Default".
  QWidget* const order_of_tab[] = {SrcList, IncludeBtn, IncAllBtn, ExcludeBtn, ExcAllBtn, DstList, m_up, m_down,
                                   m_default};
  // Each step links one widget to the next: nine widgets, eight setTabOrder calls.
  for (std::size_t i = 1; i < std::size(order_of_tab); ++i) setTabOrder(order_of_tab[i - 1], order_of_tab[i]);
}

void MonForm::BuildGeneralPage() {
  TabSheet2 = Named(new QWidget(PageControl1), "TabSheet2");
  PageControl1->addTab(TabSheet2, "General Settings");
  auto* page = new QVBoxLayout(TabSheet2);
  GroupBox1 = Named(new QGroupBox(TabSheet2), "GroupBox1");
  auto* row = new QHBoxLayout(GroupBox1);
  Label3 = Named(new QLabel("Refresh Rate:", GroupBox1), "Label3");
  m_mon_period = Named(new QLineEdit(GroupBox1), "m_mon_period");
  // Parented to the line edit, the validator is deleted with it.
  m_mon_period->setValidator(new TypedLengthValidator(kPeriodCharacters, m_mon_period));
  m_mon_period->setAttribute(Qt::WA_InputMethodEnabled, false);
  m_mon_period->setMaximumWidth(48);
  Label5 = Named(new QLabel("Second(s)", GroupBox1), "Label5");
  row->addWidget(Label3);
  row->addWidget(m_mon_period);
  row->addWidget(Label5);
  row->addStretch();
  m_savelist = Named(new QCheckBox("Auto save monitored Lorvane list.", TabSheet2), "m_savelist");
  m_log = Named(new QCheckBox("Log alive changed event.", TabSheet2), "m_log");
  m_log->setChecked(true);
  m_log->setVisible(false);
  page->addWidget(GroupBox1);
  page->addWidget(m_savelist);
  page->addWidget(m_log);
  page->addStretch();
}

void MonForm::BuildAdvancedPage() {
  TabSheet3 = Named(new QWidget(PageControl1), "TabSheet3");
  PageControl1->addTab(TabSheet3, "Advanced Settings");
  auto* page = new QVBoxLayout(TabSheet3);
  GroupBox2 = Named(new QGroupBox("Monitor and Port Monitor Message Box Setting  ", TabSheet3), "GroupBox2");
  auto* group = new QGridLayout(GroupBox2);
  m_box = Named(new QCheckBox("Display warning message for new event.", GroupBox2), "m_box");
  m_music = Named(new QCheckBox("Play warning music for new event.", GroupBox2), "m_music");
  m_sndfile = Named(new QLineEdit(GroupBox2), "m_sndfile");
  m_file_sel = Named(new QPushButton("Browse", GroupBox2), "m_file_sel");
  m_tryplay = Named(new QPushButton(GroupBox2), "m_tryplay");
  m_tryplay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  group->addWidget(m_box, 0, 0, 1, 4);
  group->setColumnMinimumWidth(0, 20);  // m_music sits indented under m_box
  group->addWidget(m_music, 1, 1, 1, 3);
  group->addWidget(m_sndfile, 2, 1);
  group->addWidget(m_file_sel, 2, 2);
  group->addWidget(m_tryplay, 2, 3);
  group->setColumnStretch(1, 1);
  page->addWidget(GroupBox2);
  page->addStretch();

  // clicked fires only on user action, not on setChecked, so FormShow passes m_box's state to
  // logic_ itself.
  connect(m_box, &QCheckBox::clicked, this, [this](bool checked) {
    logic_.BoxChanged(checked);
    ShowAlarmControls();
  });
  connect(m_music, &QCheckBox::clicked, this, [this](bool checked) {
    logic_.MusicClicked(checked);
    ShowAlarmControls();
  });
  connect(m_file_sel, &QPushButton::clicked, this, &MonForm::Browse);
  connect(m_tryplay, &QPushButton::clicked, this, &MonForm::TryPlay);
}

// The base class handles the event first; FormShow then refreshes the form on every show, not only
// the first.
void MonForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void MonForm::FormShow() {
  // Show runs first, so the help context, the lists and the stored wave file read below reflect
  // this showing.
  logic_.Show();
  // F1 anywhere in the dialog, the pages and "Load Default" included, shows
  // the page of the monitor it was opened for.
  const int context = logic_.HelpContext();
  setProperty("helpContext", context);
  PageControl1->setProperty("helpContext", context);
  m_default->setProperty("helpContext", context);
  ShowLists();
  // logic_ learns m_box's current state before the alarm controls are enabled from it.
  logic_.BoxChanged(m_box->isChecked());
  ShowAlarmControls();
  // The field is overwritten with the stored file, so a path typed in and not confirmed with OK is
  // lost on the next show or "Load Default".
  m_sndfile->setText(QString::fromStdString(logic_.StoredWaveFile()));
}

void MonForm::ShowLists() {
  FillList(*SrcList, logic_.Items(MonList::kSource), logic_.Selected(MonList::kSource));
  FillList(*DstList, logic_.Items(MonList::kSelected), logic_.Selected(MonList::kSelected));
  // Include and Include All share one enabled state, as do Exclude and Exclude All.
  IncludeBtn->setEnabled(logic_.IncludeEnabled());
  IncAllBtn->setEnabled(logic_.IncludeEnabled());
  ExcludeBtn->setEnabled(logic_.ExcludeEnabled());
  ExcAllBtn->setEnabled(logic_.ExcludeEnabled());
}

void MonForm::ShowAlarmControls() {
  m_music->setEnabled(logic_.MusicEnabled());
  // The casts give the initializer list a single element type; all three wave file controls follow
  // WaveFileEnabled together.
  for (QWidget* control : {static_cast<QWidget*>(m_sndfile), static_cast<QWidget*>(m_file_sel),
                           static_cast<QWidget*>(m_tryplay)}) {
    control->setEnabled(logic_.WaveFileEnabled());
  }
}

void MonForm::Act(const std::function<void()>& step) {
  step();
  ShowLists();
  (logic_.Focus() == MonList::kSource ? SrcList : DstList)->setFocus();
}

void MonForm::Browse() {
  // The chooser preselects logic_.WaveName; logic_.Browsed then picks the field's new text from
  // the choice and the current text, so a cancelled dialog (nullopt) is settled there.
  const std::optional<std::string> chosen = choose_wave_(this, logic_.WaveName());
  m_sndfile->setText(QString::fromStdString(logic_.Browsed(chosen, m_sndfile->text().toStdString())));
}

void MonForm::TryPlay() {
  const std::string file = m_sndfile->text().toStdString();
  // An empty wave field gets a beep instead of a file.
  if (file.empty()) {
    sound_.Beep();
  } else {
    sound_.PlayOnce(file);
  }
}

void MonForm::OnOk() {
  // The period is checked only when the field and its group are both enabled and not hidden;
  // otherwise Ok gets nullopt. isHidden looks only at the widget's own hidden state, so this works
  // before the dialog is on screen.
  const bool period_offered = m_mon_period->isEnabled() && !m_mon_period->isHidden() && GroupBox1->isEnabled() &&
                              !GroupBox1->isHidden();
  const std::string period = m_mon_period->text().toStdString();
  const MonSettingsLogic::OkCheck check =
      logic_.Ok(period_offered ? std::optional<std::string_view>(period) : std::nullopt);
  switch (check) {
    case MonSettingsLogic::OkCheck::kNoItems:
      // The text of the built-in table, whatever the message file says.
      boxes_.Tell(BoxKind::kError, std::string(core::BuiltinText(kErrNoMonitorItem)));
      // The dialog stays open so the user can add monitor items.
      return;
    case MonSettingsLogic::OkCheck::kBadPeriod:
      // The refusal is built from the invalid-settings message, the field name and the allowed
      // range.
      boxes_.Tell(BoxKind::kError, RangeRefusalText(core::ProcessTexts().GetErrorMessageText(kErrInvalidSettings),
                                                    "Refresh Rate", kLowestMonitorPeriod, kHighestMonitorPeriod));
      // The General Settings page is brought forward and the field focused, so the user lands on
      // the refused value.
      PageControl1->setCurrentWidget(TabSheet2);
      m_mon_period->setFocus();
      return;
    case MonSettingsLogic::OkCheck::kOk:
      // done(1) closes the dialog with QDialog::Accepted, whose value is 1.
      done(1);
      return;
  }
}

// Opens Qt's own, non-native dialog for one existing .wav file, starting in the current directory
// and preselecting name when it is not empty.
std::optional<std::string> ChooseWaveFile(QWidget* parent, const std::string& name) {
  QFileDialog dialog(parent, "Select wav file", ".", "Wav file (*.wav)");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("wav");
  if (!name.empty()) dialog.selectFile(QString::fromStdString(name));
  // A cancel, or an accept with nothing selected, yields nullopt; otherwise the first selected
  // path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace lv::ui
