// Forms made at start besides the main window: the monitor alert box
// (Tm_mon_box, the event log's alert view) and the about box (TAboutBox).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "lvadmin/core/logs/log_view.h"
#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/ui/services/alarm_sound.h"

namespace lv::ui {

class MonBox : public QDialog, public core::AlertBoxView {
  Q_OBJECT
 public:
  // settings: MonMusic and MonMusicFile, read at every show.
  MonBox(const core::ProgramSettings& settings, AlarmSound& sound, QWidget* parent = nullptr);
  bool IsShown() const override { return isVisible(); }
  void Show() override { show(); }
  void Hide() override { hide(); }
  void AppendLine(std::string_view line) override;
  void RemoveFirstLine() override;
  std::size_t LineCount() const override;
  void SetEventCount(std::string_view text) override;

  QPushButton* StopMusicButton() const { return m_stopmusic_btn; }
  // The alarm it sounds (the Monitor Settings dialog's "Try play" too).
  AlarmSound& Sound() const { return sound_; }
  QTimer* MusicTimer() const { return m_music_timer; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;  // Esc and the close box: as "&Close"

 private:
  void StopMusic();

  const core::ProgramSettings& settings_;
  AlarmSound& sound_;
  QLabel* m_evt_cnt;
  QPlainTextEdit* m_alert_msg;
  QPushButton* m_stopmusic_btn;
  QTimer* m_music_timer;
};

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace lv::ui
