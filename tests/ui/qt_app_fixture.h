// One QApplication for a Qt test program, offscreen, made before the first
// test and gone before the process's exit handlers run (Qt's own globals
// would be gone by then).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include "lvadmin/ui/services/alarm_sound.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/services/url_opener.h"

namespace lv::ui::test {

class QtAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lv_ui_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static inline QApplication* app_ = nullptr;
};

// Message boxes that record their texts and answer No.
class RecordingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(BoxKind, const std::string& text, BoxButtons) override {
    shown.push_back(text);
    return BoxAnswer::kNo;
  }
  std::vector<std::string> shown;
};

class FakeSound : public AlarmSound {
 public:
  void PlayLooping(const std::string& file) override { played.push_back(file); }
  void PlayOnce(const std::string& file) override { played_once.push_back(file); }
  void Beep() override { ++beeps; }
  void Stop() override { ++stops; }
  std::vector<std::string> played;
  std::vector<std::string> played_once;
  int beeps = 0;
  int stops = 0;
};

class NoUrls : public UrlOpener {
 public:
  bool Open(const std::string&) override { return true; }
};

}  // namespace lv::ui::test
