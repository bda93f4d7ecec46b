// One QApplication for a Qt test program, offscreen, made before a suite's
// first test and gone before the process's exit handlers run (Qt's own
// globals would be gone by then).
//
//   class MyTest : public lvtest::WithQtApp<> {};
//   class MyDriverTest : public lvtest::WithQtApp<DriverFixture> {};
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace lvtest {

template <typename Fixture = ::testing::Test>
class WithQtApp : public Fixture {
 protected:
  static void SetUpTestSuite() {
    Fixture::SetUpTestSuite();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lv_qt_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    Fixture::TearDownTestSuite();
  }
  static inline QApplication* app_ = nullptr;
};

}  // namespace lvtest
