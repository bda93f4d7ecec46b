// The alarm through Qt Multimedia: a looping sound effect for a wave file,
// the application's beep otherwise.
#pragma once

#include <QSoundEffect>
#include <memory>

#include "lvadmin/ui/services/alarm_sound.h"

namespace lv::ui {

class QtAlarmSound : public AlarmSound {
 public:
  void PlayLooping(const std::string& wave_file) override;
  void Beep() override;
  void Stop() override;

 private:
  std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace lv::ui
