// Tm_mon_form, "Monitor Settings": the Qt face of MonSettingsLogic
// (presenters/mon_settings.h). Three pages: "Monitor Items" (the two item
// lists and their move buttons), "General Settings" (period and save
// flag) and "Advanced Settings" (alert box, alarm sound, wave file).
//
// The caller sets the mode and the items on Logic() and the controls'
// values, shows it, and after modal result 1 (OK) reads them back; 2 is
// Cancel (also the close box and Esc).
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <optional>
#include <string>

#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/ui/presenters/mon_settings.h"
#include "lvadmin/ui/services/alarm_sound.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

class MonForm : public QDialog {
  Q_OBJECT
 public:
  // The Browse dialog: the chosen wave file, or nothing when cancelled;
  // `name` is the file name it starts with.
  using WaveChooser = std::function<std::optional<std::string>(QWidget* parent, const std::string& name)>;

  // settings: the default item lists and the stored wave file.
  MonForm(const core::ProgramSettings& settings, MessageBoxes& boxes, AlarmSound& sound,
          QWidget* parent = nullptr);

  MonSettingsLogic& Logic() { return logic_; }
  void SetWaveChooser(WaveChooser chooser) { choose_wave_ = std::move(chooser); }

  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QLabel* Label1;
  QListWidget* SrcList;
  QLabel* Label2;
  QListWidget* DstList;
  QToolButton* IncludeBtn;
  QToolButton* IncAllBtn;
  QToolButton* ExcludeBtn;
  QToolButton* ExcAllBtn;
  QToolButton* m_up;
  QToolButton* m_down;
  QPushButton* m_default;
  QWidget* TabSheet2;
  QGroupBox* GroupBox1;
  QLabel* Label3;
  QLineEdit* m_mon_period;
  QLabel* Label5;
  QCheckBox* m_savelist;
  QCheckBox* m_log;
  QWidget* TabSheet3;
  QGroupBox* GroupBox2;
  QCheckBox* m_box;
  QCheckBox* m_music;
  QLineEdit* m_sndfile;
  QPushButton* m_file_sel;
  QPushButton* m_tryplay;
  QPushButton* m_okbtn;
  QPushButton* BitBtn2;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }

 private:
  void BuildItemsPage();
  void BuildGeneralPage();
  void BuildAdvancedPage();
  // FormShow: the lists from the items, the buttons, the alarm controls
  // and the stored wave file.
  void FormShow();
  // The two list boxes and the move buttons from the logic.
  void ShowLists();
  void ShowAlarmControls();
  void Act(const std::function<void()>& step);
  void Browse();
  void TryPlay();
  void OnOk();

  MessageBoxes& boxes_;
  AlarmSound& sound_;
  MonSettingsLogic logic_;
  WaveChooser choose_wave_;
};

// The program's Browse dialog: "Select wav file" in the current folder,
// "Wav file (*.wav)".
std::optional<std::string> ChooseWaveFile(QWidget* parent, const std::string& name);

}  // namespace lv::ui
