// The alarm through Qt Multimedia: a sound effect for a wave file, looping
// or once, the application's beep otherwise.
#pragma once

#include <QSoundEffect>
#include <memory>

#include "lvadmin/ui/services/alarm_sound.h"

namespace lv::ui {

class QtAlarmSound : public AlarmSound {
 public:
  void PlayLooping(const std::string& wave_file) override;
  void PlayOnce(const std::string& wave_file) override;
  void Beep() override;
  void Stop() override;

 private:
  void Play(const std::string& wave_file, int loops);

  std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace lv::ui
