// The monitor alarm: a wave file played in a loop (the alert box) or once
// (the Monitor Settings dialog's "Try play"), or one beep. A new sound
// ends the one playing. The program plays through Qt Multimedia; tests use
// a recording fake and never need an audio device.
#pragma once

#include <string>

namespace lv::ui {

class AlarmSound {
 public:
  virtual ~AlarmSound() = default;
  // Plays the wave file asynchronously, over and over, until Stop().
  virtual void PlayLooping(const std::string& wave_file) = 0;
  // Plays the wave file once, asynchronously; the file is not checked first.
  virtual void PlayOnce(const std::string& wave_file) = 0;
  virtual void Beep() = 0;
  // Stops any playing sound.
  virtual void Stop() = 0;
};

// No sound at all: for a dialog shown where no alarm can play.
class SilentAlarm : public AlarmSound {
 public:
  void PlayLooping(const std::string&) override {}
  void PlayOnce(const std::string&) override {}
  void Beep() override {}
  void Stop() override {}
};

}  // namespace lv::ui
