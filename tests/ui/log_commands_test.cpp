// The log tabs' Clear and Save to File: what each answer to "save before
// clearing?" does to the log.
#include <gtest/gtest.h>

#include "lvadmin/ui/presenters/log_commands.h"
#include "tests/ui/fake_services.h"

namespace lv::ui {
namespace {

// Counts the saves and clears that a LogTab asks for. Each save returns save_status with its
// message number: kMsgLogSaved when saved, kMsgLogSaveFailed when failed, and 0 for any other
// status. A reason is set only on failure, so the failure box gets a second line.
struct LogTabProbe {
  core::LogSaveStatus save_status = core::LogSaveStatus::kSaved;
  int saves = 0;
  int clears = 0;
  // The lambdas capture this, so the probe must outlive the LogTab it returns. Here both live for
  // one loop pass.
  LogTab Tab() {
    return {[this] {
              ++saves;
              core::LogSaveResult result;
              result.status = save_status;
              result.message = save_status == core::LogSaveStatus::kSaved    ? core::kMsgLogSaved
                               : save_status == core::LogSaveStatus::kFailed ? core::kMsgLogSaveFailed
                                                                              : 0;
              if (save_status == core::LogSaveStatus::kFailed) result.reason = "disk full";
              return result;
            },
            [this] { ++clears; }};
  }
};

// Each row gives the answer to the question (agree is Yes, dismiss closes the box unanswered),
// what the save does, the saves and clears expected, and every box text in order. For example, Yes
// with a failed save gives one save, no clear, and the failure text with "disk full" after a line
// break.
TEST(LogCommandsTest, TheSaveQuestionDecidesWhetherTheLogIsCleared) {
  const struct Case {
    const char* name;
    bool agree, dismiss;
    core::LogSaveStatus save;
    int saves, clears;
    std::vector<std::string> texts;
  } cases[] = {
      {"Yes, saved", true, false, core::LogSaveStatus::kSaved, 1, 1,
       {"Do you want to save log before clearing log?", "Log Saved OK."}},
      {"Yes, the file dialog cancelled", true, false, core::LogSaveStatus::kCancelled, 1, 0,
       {"Do you want to save log before clearing log?"}},
      {"Yes, the save failed", true, false, core::LogSaveStatus::kFailed, 1, 0,
       {"Do you want to save log before clearing log?", "Save Log to File Failed.\ndisk full"}},
      {"No", false, false, core::LogSaveStatus::kSaved, 0, 1, {"Do you want to save log before clearing log?"}},
      // Esc or the title bar's close box: neither saved nor cleared.
      {"closed unanswered", true, true, core::LogSaveStatus::kSaved, 0, 0,
       {"Do you want to save log before clearing log?"}},
  };
  const core::MessageTexts texts("/nonexistent");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh box script and probe each pass, so no count or text carries over from the row
    // before.
    test::ScriptedBoxes boxes;
    boxes.agree = c.agree;
    boxes.dismiss = c.dismiss;
    LogTabProbe probe;
    probe.save_status = c.save;
    // Clear reports whether the log was cleared, so it must be true exactly in the rows that
    // expect one clear.
    EXPECT_EQ(LogCommands(texts, boxes).Clear(probe.Tab()), c.clears == 1);
    EXPECT_EQ(probe.saves, c.saves);
    EXPECT_EQ(probe.clears, c.clears);
    EXPECT_EQ(boxes.Texts(), c.texts);
  }
}

}  // namespace
}  // namespace lv::ui
