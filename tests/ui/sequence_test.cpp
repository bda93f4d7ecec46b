// The start and close sequences against a recording fake: the exact order
// of the steps for each way a run can start and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lvadmin/ui/presenters/close_sequence.h"
#include "lvadmin/ui/presenters/start_sequence.h"

namespace lv::ui {
namespace {

using Trace = std::vector<std::string>;

// Every step appends its name. The main loop does what the real one does:
// it shows the main window (show sequence) and, when the user closes it,
// runs the close sequence.
class RecordingProgram : public StartSteps, public ShowSteps, public WindowCloseSteps,
                         public CoreCloseSteps {
 public:
  // Script.
  bool message_file_present = true;
  // Each script field is read by one step below and decides what that step returns, so a test sets
  // them before it calls a sequence. The defaults give a normal run: the file is present, every
  // store is writable and nothing has changed.
  bool store_writable = true;
  bool settings_store_writable = true;
  bool com_mapping_changed = false;
  bool answer_yes = false;
  bool question_closed = false;  // Esc or the close box on the question
  bool apply_succeeds = true;
  // ShutdownWorkers returns this count, and tests expect it back as the outcome's
  // abandoned_workers. The close goes on to the remaining steps whatever the count is.
  std::size_t workers_missing_their_bound = 0;
  int loop_exit_code = 0;

  // Step names in call order. The tests compare the whole vector, so an extra, missing or
  // reordered step fails.
  Trace trace;
  // LoadTexts copies this and RunMainLoop reads it, so the show sequence sees the switches the
  // start sequence parsed.
  StartSwitches switches_seen;
  // Only RunMainLoop sets this. The start tests read the trace instead.
  CloseOutcome close_outcome;

  // StartSteps
  void DetectOsClass() override { Add("DetectOsClass"); }
  // The comma operator records the step first and then returns the script's answer. False stands
  // for a refused removal, which the start sequence reports as exit code 1.
  bool RemoveAllComMappings() override { return Add("RemoveAllComMappings"), store_writable; }
  void InitApplication() override { Add("InitApplication"); }
  bool LoadTexts(const StartSwitches& s) override {
    Add("LoadTexts");
    switches_seen = s;
    // A missing file is an error only without "/o" and "/e".
    return message_file_present || s.dump_texts || s.builtin_texts;
  }
  void SetApplicationTitle() override { Add("SetApplicationTitle"); }
  void BuildCore(const StartSwitches&) override { Add("BuildCore"); }
  void CreateMainForm() override { Add("CreateMainForm"); }
  void CreateHelpObject() override { Add("CreateHelpObject"); }
  void CreateMonBox() override { Add("CreateMonBox"); }
  void CreateAboutBox() override { Add("CreateAboutBox"); }
  void CreateMailPassForm() override { Add("CreateMailPassForm"); }
  // Records itself first and then runs the whole show and close sequences. In a full trace,
  // RunMainLoop is therefore followed directly by LoadSettings and the close steps, and the start
  // sequence's later steps come after them.
  int RunMainLoop() override {
    Add("RunMainLoop");
    RunShowSequence(switches_seen, *this);
    close_outcome = RunCloseSequence(*this, *this);
    return loop_exit_code;
  }
  void DumpFormTexts() override { Add("DumpFormTexts"); }
  void SaveTexts() override { Add("SaveTexts"); }
  void ReleaseForms() override { Add("ReleaseForms"); }
  void FreeTexts() override { Add("FreeTexts"); }

  // ShowSteps
  void LoadSettings() override { Add("LoadSettings"); }
  void SetCaptions() override { Add("SetCaptions"); }
  void LocalizeForm() override { Add("LocalizeForm"); }
  void BindLogs() override { Add("BindLogs"); }
  void StartMessageTimer() override { Add("StartMessageTimer"); }
  void FillFunctionTree() override { Add("FillFunctionTree"); }
  void SetColumns() override { Add("SetColumns"); }
  void FillMonitorViews() override { Add("FillMonitorViews"); }
  void ShowDebugItems(bool debug) override { Add(debug ? "ShowDebugItems(on)" : "ShowDebugItems(off)"); }
  void FillDeviceView() override { Add("FillDeviceView"); }
  void UpdateActions() override { Add("UpdateActions"); }

  // WindowCloseSteps
  bool SaveSettings() override { return Add("SaveSettings"), settings_store_writable; }
  bool ComMappingChanged() override { return Add("ComMappingChanged"), com_mapping_changed; }
  ComCloseChoice AskSaveComMapping() override {
    Add("AskSaveComMapping");
    // This is checked before answer_yes, so an unanswered question gives kStay even when
    // answer_yes is set.
    if (question_closed) return ComCloseChoice::kStay;
    return answer_yes ? ComCloseChoice::kSave : ComCloseChoice::kDiscard;
  }
  // The failure carries a non-empty reason, and the failed-apply test checks for it.
  ComApplyResult ApplyComMapping() override {
    Add("ApplyComMapping");
    if (apply_succeeds) return {true, {}};
    return {false, "the COM port configuration could not be stored"};
  }
  void StopTimers() override { Add("StopTimers"); }
  void ReleaseHelp() override { Add("ReleaseHelp"); }

  // CoreCloseSteps
  void DisableLogs() override { Add("DisableLogs"); }
  void ClearLogs() override { Add("ClearLogs"); }
  void FreeComTables() override { Add("FreeComTables"); }
  std::size_t ShutdownWorkers() override { return Add("ShutdownWorkers"), workers_missing_their_bound; }
  void ClearLogDevice() override { Add("ClearLogDevice"); }
  void DetachAll() override { Add("DetachAll"); }
  void EmptyLists() override { Add("EmptyLists"); }

 private:
  void Add(const char* step) { trace.emplace_back(step); }
};

// Concatenates the parts in order, e.g. Join({{"a"}, {"b", "c"}}) gives a, b, c. The expected
// traces are built this way from the named pieces below.
Trace Join(std::initializer_list<Trace> parts) {
  Trace all;
  for (const Trace& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// LoadTexts comes before BuildCore and every form, so a text failure ends the run before any of
// them exists.
const Trace kUpToTheForms = {"DetectOsClass",  "InitApplication", "LoadTexts",
                             "SetApplicationTitle", "BuildCore", "CreateMainForm",
                             "CreateHelpObject", "CreateMonBox", "CreateAboutBox",
                             "CreateMailPassForm", "RunMainLoop"};
const Trace kShowWithoutDebug = {"LoadSettings", "SetCaptions", "LocalizeForm", "BindLogs",
                                 "StartMessageTimer", "FillFunctionTree", "SetColumns",
                                 "FillMonitorViews", "ShowDebugItems(off)", "FillDeviceView",
                                 "UpdateActions"};
// StopTimers and ReleaseHelp are window steps placed inside the core's order. RunCoreShutdown
// alone, in the last test, runs this list without them.
const Trace kCoreShutdown = {"DisableLogs", "ClearLogs", "FreeComTables", "StopTimers",
                             "ShutdownWorkers", "ClearLogDevice", "DetachAll", "EmptyLists",
                             "ReleaseHelp"};
// ComMappingChanged answers false by default, so no question is asked and the shutdown follows
// directly.
const Trace kUnchangedClose = Join({{"SaveSettings", "ComMappingChanged"}, kCoreShutdown});
const Trace kEnd = {"ReleaseForms", "FreeTexts"};

TEST(StartSequenceTest, NormalRunShowsTheWindowClosesItAndFreesTheTexts) {
  RecordingProgram program;
  program.loop_exit_code = 0;
  EXPECT_EQ(RunStartSequence({}, program), 0);
  EXPECT_EQ(program.trace, Join({kUpToTheForms, kShowWithoutDebug, kUnchangedClose, kEnd}));
}

// The unrecognized "x" does not stop the run, and whatever the loop returns (here 3) becomes the
// result.
TEST(StartSequenceTest, TheMainLoopsExitCodeIsTheProgramsExitCode) {
  RecordingProgram program;
  program.loop_exit_code = 3;
  EXPECT_EQ(RunStartSequence({"x"}, program), 3);
}

TEST(StartSequenceTest, BuiltinTextsRunOnWithoutTheMessageFile) {
  RecordingProgram program;
  // With "/e", LoadTexts succeeds without the file, so the trace is exactly the normal run.
  program.message_file_present = false;
  EXPECT_EQ(RunStartSequence({"/e"}, program), 0);
  EXPECT_TRUE(program.switches_seen.builtin_texts);
  EXPECT_EQ(program.trace, Join({kUpToTheForms, kShowWithoutDebug, kUnchangedClose, kEnd}));
}

TEST(StartSequenceTest, AMissingMessageFileEndsWithOneBeforeAnyCoreOrForm) {
  // In the second case "/E" and "-o" are expected not to count as "/e" or "/o", and "/d" does not
  // help. The missing file still fails, and only the three steps through LoadTexts run.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/d", "/E", "-o"}}) {
    RecordingProgram program;
    program.message_file_present = false;
    EXPECT_EQ(RunStartSequence(args, program), 1);
    EXPECT_EQ(program.trace, (Trace{"DetectOsClass", "InitApplication", "LoadTexts"}));
  }
}

TEST(StartSequenceTest, RemoveEndsBeforeTheApplicationAndReportsAStoreFailure) {
  struct Case {
    std::vector<std::string> args;
    bool store_writable;
    int exit_code;
  };
  // "/remove" ends the run wherever it stands and whatever switches come with it. The exit code
  // only reflects RemoveAllComMappings: 0 when the store is writable, 1 when it is not.
  const Case cases[] = {{{"/remove"}, true, 0},
                        {{"/d", "/remove"}, true, 0},
                        {{"/remove", "/d", "/o"}, true, 0},
                        {{"/remove"}, false, 1}};
  for (const Case& c : cases) {
    RecordingProgram program;
    program.store_writable = c.store_writable;
    EXPECT_EQ(RunStartSequence(c.args, program), c.exit_code);
    // InitApplication is never reached on this path.
    EXPECT_EQ(program.trace, (Trace{"DetectOsClass", "RemoveAllComMappings"}));
  }
}

TEST(StartSequenceTest, DumpWritesTheTemplateAfterTheCloseAndBeforeTheFormsEnd) {
  RecordingProgram program;
  program.message_file_present = false;  // "/o" creates the file at exit
  EXPECT_EQ(RunStartSequence({"/o"}, program), 0);
  EXPECT_TRUE(program.switches_seen.dump_texts);
  // The template is dumped and saved after the whole close and before ReleaseForms.
  EXPECT_EQ(program.trace, Join({kUpToTheForms, kShowWithoutDebug, kUnchangedClose,
                                 {"DumpFormTexts", "SaveTexts"}, kEnd}));
}

TEST(ShowSequenceTest, DebugMakesTheUpgradeItemsVisible) {
  StartSwitches switches;
  switches.debug = true;
  RecordingProgram program;
  RunShowSequence(switches, program);
  Trace expected = kShowWithoutDebug;
  // Index 8 of kShowWithoutDebug is the ShowDebugItems step. Only its argument changes with debug
  // on, not its position.
  expected[8] = "ShowDebugItems(on)";
  EXPECT_EQ(program.trace, expected);
}

TEST(CloseSequenceTest, NormalCloseTakesTheCoreDownInOrder) {
  RecordingProgram program;
  // The same object supplies both the window steps and the core steps, so one trace shows their
  // interleaving.
  const CloseOutcome outcome = RunCloseSequence(program, program);
  EXPECT_EQ(program.trace, kUnchangedClose);
  EXPECT_TRUE(outcome.settings_saved);
  EXPECT_FALSE(outcome.com_asked);
  EXPECT_EQ(outcome.abandoned_workers, 0u);
}

TEST(CloseSequenceTest, AChangedComMappingIsAskedAndYesRunsTheApplyStep) {
  for (bool yes : {false, true}) {
    RecordingProgram program;
    program.com_mapping_changed = true;
    program.answer_yes = yes;
    const CloseOutcome outcome = RunCloseSequence(program, program);
    Trace question = {"SaveSettings", "ComMappingChanged", "AskSaveComMapping"};
    // No skips the apply but still takes the core down. Yes runs the apply, which succeeds by
    // default.
    if (yes) question.emplace_back("ApplyComMapping");
    EXPECT_EQ(program.trace, Join({question, kCoreShutdown})) << yes;
    EXPECT_TRUE(outcome.com_asked);
    EXPECT_EQ(outcome.com_save_chosen, yes);
    EXPECT_EQ(outcome.com_apply.applied, yes);
    EXPECT_FALSE(outcome.window_stays);
  }
}

// Yes to the question, but the apply is refused or not stored: ending now
// would lose the edits, so the close stops before the core's steps and the
// window stays.
TEST(CloseSequenceTest, AYesWhoseApplyFailsStopsTheCloseAndKeepsTheWindow) {
  RecordingProgram program;
  program.com_mapping_changed = true;
  program.answer_yes = true;
  program.apply_succeeds = false;
  const CloseOutcome outcome = RunCloseSequence(program, program);
  // The trace ends at ApplyComMapping, and no step of kCoreShutdown runs.
  EXPECT_EQ(program.trace, (Trace{"SaveSettings", "ComMappingChanged", "AskSaveComMapping", "ApplyComMapping"}));
  EXPECT_TRUE(outcome.window_stays);
  EXPECT_FALSE(outcome.com_apply.applied);
  EXPECT_FALSE(outcome.com_apply.reason.empty());
}

// Esc or the close box on "Save and exit?" is neither Yes nor No: the close
// is cancelled, nothing is applied or taken down, and the edits stay.
TEST(CloseSequenceTest, TheQuestionClosedUnansweredCancelsTheClose) {
  RecordingProgram program;
  program.com_mapping_changed = true;
  program.question_closed = true;
  const CloseOutcome outcome = RunCloseSequence(program, program);
  EXPECT_EQ(program.trace, (Trace{"SaveSettings", "ComMappingChanged", "AskSaveComMapping"}));
  EXPECT_TRUE(outcome.com_asked);
  EXPECT_TRUE(outcome.window_stays);
  EXPECT_FALSE(outcome.com_save_chosen);
  EXPECT_FALSE(outcome.com_apply.applied);
}

TEST(CloseSequenceTest, AFailedSettingsSaveStillTakesEverythingDown) {
  RecordingProgram program;
  // A refused settings save does not stop the close. The question is still asked, answer_yes is
  // false so it is No, and the full shutdown follows. Only settings_saved reports the failure.
  program.settings_store_writable = false;
  program.com_mapping_changed = true;
  const CloseOutcome outcome = RunCloseSequence(program, program);
  EXPECT_FALSE(outcome.settings_saved);
  EXPECT_EQ(program.trace,
            Join({{"SaveSettings", "ComMappingChanged", "AskSaveComMapping"}, kCoreShutdown}));
}

// A worker that missed its bound keeps its own record attached (the core
// took it out of the list); every other device is still detached.
TEST(CloseSequenceTest, EveryOtherDeviceIsDetachedWhileAWorkerMissedItsBound) {
  RecordingProgram program;
  // The count passes through unchanged: 2 workers missing their bound give abandoned_workers 2,
  // and the trace stays the usual one.
  program.workers_missing_their_bound = 2;
  const CloseOutcome outcome = RunCloseSequence(program, program);
  EXPECT_EQ(outcome.abandoned_workers, 2u);
  EXPECT_EQ(program.trace, kUnchangedClose);
}

// A stop signal closes unattended: the changed COM mapping is neither asked
// about nor applied (as on "No"), and everything else runs as on a close.
TEST(CloseSequenceTest, AnUnattendedCloseAsksNothingAndAppliesNothing) {
  for (bool changed : {false, true}) {
    RecordingProgram program;
    program.com_mapping_changed = changed;
    program.answer_yes = true;  // would apply, if asked
    // kNone skips the question. With changed true the trace still equals the unchanged close, and
    // com_left_unapplied records that the edits were dropped.
    const CloseOutcome outcome = RunCloseSequence(program, program, CloseQuestions::kNone);
    EXPECT_EQ(program.trace, kUnchangedClose) << changed;
    EXPECT_FALSE(outcome.com_asked);
    EXPECT_FALSE(outcome.com_save_chosen);
    EXPECT_EQ(outcome.com_left_unapplied, changed);
    EXPECT_TRUE(outcome.settings_saved);
  }
}

TEST(CloseSequenceTest, TheCoreAloneRunsTheSameStepsWithoutTheWindow) {
  RecordingProgram program;
  // The returned abandoned-worker count is 0 under the default script.
  EXPECT_EQ(RunCoreShutdown(program), 0u);
  EXPECT_EQ(program.trace, (Trace{"DisableLogs", "ClearLogs", "FreeComTables", "ShutdownWorkers",
                                  "ClearLogDevice", "DetachAll", "EmptyLists"}));
}

}  // namespace
}  // namespace lv::ui
