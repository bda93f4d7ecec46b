// The offscreen QApplication of the UI tests' suites, and the scripted
// services their windows are made with.
#pragma once

#include "tests/support/qt_app.h"
#include "tests/ui/fake_services.h"

namespace lv::ui::test {

using lvtest::WithQtApp;
using QtAppTest = WithQtApp<>;

}  // namespace lv::ui::test
