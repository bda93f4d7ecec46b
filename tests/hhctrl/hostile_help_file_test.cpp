// Damaged and hostile help files, made from the built one: the reader and
// the viewer program end each in a message that the file is unreadable,
// with no signal, no spin and bounded memory. Each case runs in a child
// process, so that a crash or a hang of the reader fails the case instead
// of the test program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "hhctrl/chm_archive.h"
#include "hhctrl/help_page_trial.h"
#include "tests/hhctrl/hostile_help_files.h"
#include "tests/program_safety/run_program.h"
#include "tests/support/temp_store.h"

namespace hhctrl {
namespace {

// Generous for a sanitized build on a loaded machine; a reader that works
// takes milliseconds.
constexpr auto kLimit = std::chrono::seconds(30);
// What a child may add to the resident memory it started with.
constexpr long kMaxGrowthKb = 256 * 1024;
// The viewer program's memory at the most, sanitizers' shadow included.
constexpr long kMaxViewerKb = 400 * 1024;

struct ChildEnd {
  bool ended = false;      // false: still running at the limit (killed)
  bool signalled = false;  // ended by a signal
  long grown_kb = 0;       // its peak resident memory beyond what it started with
  std::string said;        // what it wrote
};

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

ChildEnd RunInChild(const std::function<std::string()>& body) {
  int words[2];
  EXPECT_EQ(pipe2(words, O_CLOEXEC), 0);
  const long start_kb = ResidentKb();
  const pid_t child = fork();
  if (child == 0) {
    close(words[0]);
    const std::string said = body();
    (void)!write(words[1], said.data(), said.size());
    _exit(0);
  }
  close(words[1]);
  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  int status = 0;
  rusage usage{};
  for (;;) {
    pollfd p{words[0], POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buffer[512];
      const ssize_t n = read(words[0], buffer, sizeof buffer);
      if (n > 0) end.said.append(buffer, static_cast<std::size_t>(n));
    }
    if (wait4(child, &status, WNOHANG, &usage) == child) {
      end.ended = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
  }
  char buffer[512];
  for (ssize_t n; (n = read(words[0], buffer, sizeof buffer)) > 0;) end.said.append(buffer, static_cast<std::size_t>(n));
  close(words[0]);
  end.signalled = end.ended && WIFSIGNALED(status);
  end.grown_kb = usage.ru_maxrss - start_kb;
  return end;
}

class HostileHelpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = lvtest::MakeTempDir("hostile-chm");
    for (const hhtest::HostileHelpFile& file : hhtest::HostileHelpFiles(hhtest::ReadWholeFile(LV_HELP_FILE))) {
      const std::string path = dir_ + "/" + file.name;
      std::ofstream(path, std::ios::binary) << file.bytes;
      files_.push_back(path);
    }
  }
  void TearDown() override { lvtest::RemoveTree(dir_); }

  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(HostileHelpFile, EachIsUnreadableWithoutASignalASpinOrUnboundedMemory) {
  // A fifo in the help file's place, with nobody writing.
  const std::string fifo = dir_ + "/fifo.chm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  files_.push_back(fifo);
  for (const std::string& path : files_) {
    const ChildEnd end = RunInChild([&] {
      std::string error;
      const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(path, &error);
      return chm == nullptr ? error : "opened";
    });
    EXPECT_TRUE(end.ended) << path << ": still reading after " << kLimit.count() << " s";
    EXPECT_FALSE(end.signalled) << path;
    EXPECT_NE(end.said.find(path + " is unreadable: "), std::string::npos) << path << ": " << end.said;
    EXPECT_LT(end.grown_kb, kMaxGrowthKb) << path;
  }
}

TEST_F(HostileHelpFile, TheGoodFileStillOpensAndAFileOfNoHelpFilesSizeIsRefused) {
  std::string error;
  EXPECT_NE(ChmArchive::Open(LV_HELP_FILE, &error), nullptr) << error;
  const std::string big = dir_ + "/big.chm";
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kMaxHelpFileBytes));
    out.put('\0');
  }
  EXPECT_EQ(ChmArchive::Open(big, &error), nullptr);
  EXPECT_EQ(error, big + " is unreadable: it is larger than a help file may be");
}

TEST_F(HostileHelpFile, TheViewerProgramEndsEachInAMessage) {
  for (const std::string& path : files_) {
    programtest::RunOptions options;
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.limit = kLimit;
    const programtest::ProgramRun run = programtest::RunProgram({LV_HH_VIEWER, "-mapid", "10", path}, options);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.exited) << path << ": no end of its own";
    EXPECT_EQ(run.exit_code, 1) << path;
    EXPECT_NE(run.err.find(path + " is unreadable: "), std::string::npos) << path << ": " << run.err;
    EXPECT_NE(run.err.find("topic 10 of " + path + " cannot be shown"), std::string::npos) << run.err;
  }
}

// Fault: a valid help file whose topic was a table of megabytes kept the
// viewer busy for minutes at hundreds of megabytes, and a page of 2,000
// tables in tables (30 KB), or of a cell padding of 40,000,000 pixels,
// for ever; so did small pages whose spans grow into grids of millions of
// cells (11 KB: 53 s of processor time and 744 MB) or whose open style
// rule meets thousands of tags. Such pages are refused, with the reason,
// within the bounds of a page's trial.
TEST(HeavyHelpPage, TheViewerProgramRefusesItInAMessageWithBoundedMemory) {
  const std::string too_much = "is not shown: it asks more of the viewer than a help page may";
  const struct Case {
    int context;
    std::string message;
  } cases[] = {
      {1001, "/big.htm is not shown: it is larger than a help page may be"},
      {1002, "/deep.htm " + too_much},
      {1003, "/wide.htm " + too_much},
      {1004, "/padded.htm is not shown: it has lengths larger than a help page may"},
      {1005, "/colspans.htm " + too_much},
      {1006, "/colspan.htm " + too_much},
      {1007, "/rowspan.htm " + too_much},
      {1008, "/openstyle.htm " + too_much},
      {1009, "/openstyle2.htm " + too_much},
  };
  for (const Case& c : cases) {
    programtest::RunOptions options;
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.limit = kLimit;
    const std::string context = std::to_string(c.context);
    const programtest::ProgramRun run =
        programtest::RunProgram({LV_HH_VIEWER, "-mapid", context, LV_HEAVY_PAGES_FILE}, options);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.exited) << c.context << ": no end of its own";
    EXPECT_EQ(run.exit_code, 1) << c.context;
    EXPECT_NE(run.err.find(std::string(LV_HEAVY_PAGES_FILE) + ": " + c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("topic " + context + " of " + LV_HEAVY_PAGES_FILE + " cannot be shown"), std::string::npos)
        << run.err;
    // Its own memory, or its page trial's helper's (its peak counts its
    // children's): that is bounded apart (and grows with sanitizers), and
    // may be passed by what the helper takes between two looks.
    const long most_kb = std::max<long>(kMaxViewerKb, static_cast<long>(HelpPageBounds().memory_bytes / 1024) + 64 * 1024);
    EXPECT_LT(run.peak_kb, most_kb) << c.context;
  }
}

}  // namespace
}  // namespace hhctrl
