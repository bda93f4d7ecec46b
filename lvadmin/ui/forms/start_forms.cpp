/*
 * Builds the monitor alert box and the about box. MonBox is the view the event log drives through
 * AlertBoxView: it appends lines, drops the oldest one, sets the event count and shows or hides
 * the box. On each show the box starts the alarm from the settings, either as a looping sound file
 * or, with no file, as a beep every second from its timer. Closing only hides the box, clearing
 * its text and stopping the alarm, so the same box is reused for the next alert. AboutBox fills
 * its labels from program texts 402, 404 and 405.
 */
#include "lvadmin/ui/forms/start_forms.h"

#include <QGroupBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/forms/dialog_frame.h"
#include "lvadmin/ui/forms/image_set.h"
#include "lvadmin/ui/forms/qt_localizable.h"

namespace lv::ui {
namespace {
// The object name matters: LocalizeQtForm keys captions on it and skips widgets that have none.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}
}  // namespace

MonBox::MonBox(const core::ProgramSettings& settings, AlarmSound& sound, QWidget* parent)
    : QDialog(parent), settings_(settings), sound_(sound) {
  setObjectName("m_mon_box");
  setWindowTitle("Alert");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Alert", this);
  group->setObjectName("GroupBox1");
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(NamedLabel(group, "Label1", "New Monitor Event : "));
  m_evt_cnt = NamedLabel(group, "m_evt_cnt", "");
  inner->addWidget(m_evt_cnt);
  inner->addWidget(NamedLabel(group, "m_tip", "Please check Monitor message window for more information."));
  m_alert_msg = new QPlainTextEdit(group);
  m_alert_msg->setObjectName("m_alert_msg");
  m_alert_msg->setReadOnly(true);
  inner->addWidget(m_alert_msg);
  m_stopmusic_btn = new QPushButton("Stop Music", group);
  m_stopmusic_btn->setObjectName("m_stopmusic_btn");
  inner->addWidget(m_stopmusic_btn, 0, Qt::AlignRight);
  layout->addWidget(group);
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("m_okbtn");
  layout->addWidget(close, 0, Qt::AlignHCenter);
  m_music_timer = new QTimer(this);
  m_music_timer->setObjectName("m_music_timer");
  m_music_timer->setInterval(1000);
  // The settings are checked again on every tick, so the beeping stops as soon as MonMusic is off
  // or a file has been set.
  connect(m_music_timer, &QTimer::timeout, this, [this] {
    if (settings_.MonMusic && settings_.MonMusicFile.empty()) sound_.Beep();
  });
  connect(m_stopmusic_btn, &QPushButton::clicked, this, &MonBox::StopMusic);
  // Close goes through reject, the same path as Esc and the close box.
  connect(close, &QPushButton::clicked, this, &MonBox::reject);
  LocalizeQtForm(*this);
}

void MonBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The Stop Music button shows only while music is on, decided again at every show.
  m_stopmusic_btn->setVisible(settings_.MonMusic);
  if (!settings_.MonMusic) return;
  if (settings_.MonMusicFile.empty()) {
    // With no file the 1000 ms timer beeps once a second. With a file the sound loops and the
    // timer is not started.
    m_music_timer->start();
  } else {
    sound_.PlayLooping(settings_.MonMusicFile);
  }
}

void MonBox::StopMusic() {
  sound_.Stop();
  // Stops both kinds of alarm, whichever one is running.
  m_music_timer->stop();
}

void MonBox::reject() {
  // reject is not passed on to QDialog, so no result is set. The box is only hidden, its text
  // cleared for the next alert.
  m_alert_msg->clear();
  StopMusic();
  hide();
}

void MonBox::AppendLine(std::string_view line) {
  m_alert_msg->appendPlainText(QString::fromUtf8(line.data(), static_cast<int>(line.size())));
}

void MonBox::RemoveFirstLine() {
  // After the first block is selected, the selection is stretched one character further to take
  // the separator before the next block too. The next line then becomes the first instead of
  // leaving an empty line. When only one line remains, the move fails and just that text is
  // removed.
  QTextCursor cursor(m_alert_msg->document()->firstBlock());
  cursor.select(QTextCursor::BlockUnderCursor);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

std::size_t MonBox::LineCount() const {
  // blockCount is at least 1 even for an empty document, so empty text has to be counted as zero
  // lines by hand.
  return m_alert_msg->toPlainText().isEmpty() ? 0 : static_cast<std::size_t>(m_alert_msg->blockCount());
}

void MonBox::SetEventCount(std::string_view text) {
  m_evt_cnt->setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  const core::MessageTexts& texts = core::ProcessTexts();
  auto* layout = new QVBoxLayout(this);
  auto* icon = NamedLabel(this, "ProgramIcon", QString());
  // The program's window icon, drawn at 48 by 48 pixels.
  icon->setPixmap(ProgramImages().WindowIcon().pixmap(48, 48));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addWidget(NamedLabel(this, "ProductName", QString::fromStdString(texts.GetProgramText(402))));
  layout->addWidget(NamedLabel(this, "Version", QString::fromStdString(texts.GetProgramText(404))));
  layout->addWidget(NamedLabel(this, "Copyright", QString::fromStdString(texts.GetProgramText(405))));
  auto* stamp = NamedLabel(this, "Label1", "0314 3-6-2003");
  // The label is created under its name but hidden, so it is never shown.
  stamp->hide();
  layout->addWidget(stamp);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // OK returns 1. reject is not overridden here, so Esc gives QDialog's usual rejected result, 0.
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  // There is no LocalizeQtForm call: the shown texts come straight from the program texts.
  MakeFixedSizeDialog(*this);
}

}  // namespace lv::ui
