/*
 * Plays the alarm through a QSoundEffect the object owns. Each play first stops and drops the
 * previous effect, so only one sound runs at a time.
 */
#include "lvadmin/ui/services/qt_alarm_sound.h"

#include <QApplication>
#include <QUrl>

namespace lv::ui {

void QtAlarmSound::PlayLooping(const std::string& wave_file) { Play(wave_file, QSoundEffect::Infinite); }

void QtAlarmSound::PlayOnce(const std::string& wave_file) { Play(wave_file, 1); }

void QtAlarmSound::Play(const std::string& wave_file, int loops) {
  Stop();
  // A fresh effect for each play, so the new source and loop count never mix with the stopped one.
  effect_ = std::make_unique<QSoundEffect>();
  effect_->setSource(QUrl::fromLocalFile(QString::fromStdString(wave_file)));
  effect_->setLoopCount(loops);
  effect_->play();
}

void QtAlarmSound::Beep() { QApplication::beep(); }

void QtAlarmSound::Stop() {
  if (effect_ != nullptr) effect_->stop();
  effect_.reset();
}

}  // namespace lv::ui
