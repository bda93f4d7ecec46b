// lvdrvd and devsim as a user calls them: --help prints the usage and ends
// with 0; an argument they do not know is refused with a clear message and
// a non-zero exit before anything starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/program_safety/run_program.h"
#include "tests/support/temp_store.h"

namespace {

using programtest::ProgramRun;
using programtest::RunOptions;
using programtest::RunProgram;

// Folders that would show whether a program started: nothing may appear.
class ProgramArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = lvtest::MakeTempDir("lv-args-");
    // Both folders lie under a fresh folder and are not created, so either one appearing shows
    // that the program began its real work.
    options_.env = {{"LV_ROOT", base_ + "/root"}, {"LV_RUNDIR", base_ + "/run"}};
    // Ten seconds bounds a program that starts and never exits.
    options_.limit = std::chrono::milliseconds(10000);
  }
  void TearDown() override { lvtest::RemoveTree(base_); }
  // lstat makes even a dangling link at either path count as a start; both paths must be absent.
  bool NothingStarted() const {
    struct stat info {};
    return lstat((base_ + "/root").c_str(), &info) != 0 && lstat((base_ + "/run").c_str(), &info) != 0;
  }
  std::string base_;
  RunOptions options_;
};

TEST_F(ProgramArgumentsTest, LvdrvdPrintsItsUsageForHelp) {
  ProgramRun run = RunProgram({LVDRVD_PATH, "--help"}, options_);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  // Comparing find with 0 requires the usage to be the first thing printed.
  EXPECT_EQ(run.out.find("usage: lvdrvd [--help]"), 0u) << run.out;
  EXPECT_NE(run.out.find("LV_RUNDIR"), std::string::npos);
  EXPECT_TRUE(run.err.empty()) << run.err;
  EXPECT_TRUE(NothingStarted());
}

TEST_F(ProgramArgumentsTest, LvdrvdRefusesWhatItDoesNotKnow) {
  // A misspelt option, a single-dash one, a bare word and an empty argument are all refused with
  // exit code 2; the quotes show the empty one as "".
  for (const char* arg : {"--hlep", "-d", "start", ""}) {
    ProgramRun run = RunProgram({LVDRVD_PATH, arg}, options_);
    EXPECT_TRUE(run.exited) << arg;
    EXPECT_EQ(run.exit_code, 2) << arg;
    EXPECT_EQ(run.err, std::string("lvdrvd: unknown argument \"") + arg + "\"; lvdrvd takes none but --help\n");
    EXPECT_TRUE(run.out.empty());
  }
  // --help does not win when another argument follows it: the unknown one is still refused with 2.
  ProgramRun both = RunProgram({LVDRVD_PATH, "--help", "--foreground"}, options_);
  EXPECT_EQ(both.exit_code, 2);
  EXPECT_NE(both.err.find("\"--foreground\""), std::string::npos);
  EXPECT_TRUE(NothingStarted());
}

TEST_F(ProgramArgumentsTest, DevsimPrintsItsUsageWithTheFaults) {
  ProgramRun run = RunProgram({DEVSIM_PATH, "--help"}, options_);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("usage: devsim [options]"), 0u);
  // Each fault form must be listed in the usage text.
  for (const char* fault : {"drop=N", "delay=MS", "status=B", "short=N", "refuse", "reset", "offline=S[@T]"}) {
    EXPECT_NE(run.out.find(fault), std::string::npos) << fault;
  }
}

TEST_F(ProgramArgumentsTest, DevsimRefusesWhatItDoesNotKnowBeforeItStarts) {
  // Each case gives the arguments and the start of the expected error text; the range message
  // repeats the value as given, so the empty value leaves two spaces.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--cont", "5"}, "devsim: unknown option --cont (try --help)\n"},
      {{"8"}, "devsim: unknown option 8 (try --help)\n"},
      {{"--count"}, "devsim: missing value after --count (try --help)\n"},
      {{"--count", ""}, "devsim: bad --count:  (a number from 0 to 65535) (try --help)\n"},
      {{"--count", "--5"}, "devsim: bad --count: --5 (a number from 0 to 65535) (try --help)\n"},
      {{"--count", "70000"}, "devsim: bad --count: 70000 (a number from 0 to 65535) (try --help)\n"},
      {{"--fault", "3:explode"}, "devsim: bad --fault 3:explode: unknown fault \"explode\""},
      {{"--count", "2", "--fault", "5:drop=1"}, "devsim: bad --fault: \"5\" names none of the 2 devices"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{DEVSIM_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun run = RunProgram(args, options_);
    EXPECT_TRUE(run.exited) << c.says;
    EXPECT_EQ(run.exit_code, 2) << c.says;
    EXPECT_EQ(run.err.find(c.says), 0u) << run.err;
    // Any devsim: line on standard output would mean the simulator had started, so none may
    // appear.
    EXPECT_EQ(run.out.find("devsim: "), std::string::npos) << "it started: " << run.out;
  }
}

}  // namespace
