// The program's process-wide objects outlive static destruction: a device
// worker the program gave up waiting for at its end may still log, read
// texts and switches while the process's exit handlers run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "lvadmin/core/settings/program_settings.h"
#include "lvadmin/core/texts/message_texts.h"

namespace lv::core {
namespace {

// Registered before the objects exist, so it runs after every destructor
// they would have registered: any use of a destroyed log is a use after
// free (reported by the sanitizer builds).
void UseTheProcessObjectsAtExit() {
  TDsMessage& messages = ProcessMessageLog();
  messages.AddMessage(1011);
  messages.ShowNewEntries();
  TMonMessage& events = ProcessEventLog();
  events.AddEvent("an event after the end", kEventKindServer);
  events.FlushToView();
  const bool ok = messages.Rows().size() == 1 && events.Rows().size() == 1 &&
                  ProcessTexts().GetLogMessageText(1011) == "Monitor Started." &&
                  ProcessSettings().SvrMonAliveLog.load();
  std::_Exit(ok ? 0 : 3);
}

TEST(ProcessLifetimeTest, LogsTextsAndSettingsStillServeTheLastExitHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing made yet
  EXPECT_EXIT(
      {
        std::atexit(UseTheProcessObjectsAtExit);
        ProcessSettings().SvrMonAliveLog = true;
        ProcessMessageLog().SetEnabled(true);
        ProcessEventLog().SetEnabled(true);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lv::core
