// The built lvadmin as a user starts it: from another folder, without a
// switch, with the message file the build put beside it; and ended by a
// stop signal (a service manager, Ctrl-C, the session's end), which runs the
// normal close and saves the settings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lvadmin/core/texts/message_codec.h"
#include "lvadmin/core/texts/message_texts.h"
#include "tests/support/temp_store.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kMainTitle = "Lorvane Administrator-Configuration";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// lvadmin started in a folder of its own, offscreen, with the test's store
// (LV_ROOT and LV_RUNDIR) and "--lv-print-title" (the window's title on
// standard output once it is shown), and the given switches.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& folder, std::vector<std::string> switches = {}) {
    switches.insert(switches.begin(), {LVADMIN_PATH, "--lv-print-title"});
    std::vector<char*> argv;
    for (std::string& arg : switches) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The stop signals as a user's shell leaves them.
      for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::dup2(out[1], STDOUT_FILENO);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::execv(LVADMIN_PATH, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~RunningProgram() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // The first line of standard output, or "" when none came in time.
  std::string FirstLine(milliseconds limit = milliseconds(60000)) {
    std::string line;
    const auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
      pollfd fd{out_, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }

  bool Signal(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }

  // The wait status once the program ended; -1 when it did not end in time.
  int WaitStatus(milliseconds limit = milliseconds(60000)) {
    const auto end = steady_clock::now() + limit;
    while (steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return status;
      }
      ::usleep(20000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool ended_ = false;
};

class ProgramRunTest : public ::testing::Test {
 protected:
  ~ProgramRunTest() override { lvtest::RemoveTree(folder_); }
  // Starts the program, waits for its window and ends it with SIGTERM;
  // the title it showed.
  std::string TitleOfARun() {
    RunningProgram program(folder_);
    std::string title = program.FirstLine();
    EXPECT_TRUE(program.Signal(SIGTERM));
    const int status = program.WaitStatus();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return title;
  }
  std::string HkcuHive() const { return store_.root() + "/registry/HKEY_CURRENT_USER.reg"; }

  lvtest::ScopedStore store_;
  // The current folder of the program: neither the build folder nor the
  // folder of the executable.
  std::string folder_ = lvtest::MakeTempDir("lv-cwd-");
};

TEST_F(ProgramRunTest, TheBuildPutsTheBuiltInTextsBesideTheProgramInTheStoredForm) {
  const std::string stored = ReadFile((fs::path(LVADMIN_PATH).parent_path() / "lvparam.dll").string());
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored, lv::core::BuiltinMessageFile());
  // Every byte raised by one: "[Program]\r\n" on disk.
  EXPECT_EQ(stored.substr(0, 11), std::string("\\Qsphsbn^\x0e\x0b"));
  const std::string plain = lv::core::DecodeMessageFile(stored);
  EXPECT_EQ(plain.rfind("[Program]\r\n401=", 0), 0u);
  EXPECT_NE(plain.find("\r\n402=Lorvane Administrator\r\n"), std::string::npos);
  EXPECT_NE(plain.find("[Error Message]\r\n"), std::string::npos);
  EXPECT_NE(plain.find("230=Fail to Load File:\r\n"), std::string::npos);
}

TEST_F(ProgramRunTest, StartedFromAnotherFolderWithoutASwitchItShowsTheMainWindow) {
  ASSERT_FALSE(fs::exists(fs::path(folder_) / "lvparam.dll"));
  EXPECT_EQ(TitleOfARun(), kMainTitle);
}

TEST_F(ProgramRunTest, AMessageFileInTheCurrentFolderComesFirst) {
  WriteFile(folder_ + "/lvparam.dll",
            lv::core::EncodeMessageFile("[Program]\r\n402=Eigen Admin\r\n\r\n"));
  EXPECT_EQ(TitleOfARun(), "Eigen Admin-Configuration");
}

// "/o" writes its template where the program was started; the file beside
// the program stays as the build made it.
TEST_F(ProgramRunTest, TheTemplateGoesToTheCurrentFolderNeverBesideTheProgram) {
  const std::string beside = (fs::path(LVADMIN_PATH).parent_path() / "lvparam.dll").string();
  RunningProgram program(folder_, {"/o"});
  ASSERT_EQ(program.FirstLine(), kMainTitle);
  ASSERT_TRUE(program.Signal(SIGTERM));
  const int status = program.WaitStatus();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string written = lv::core::DecodeMessageFile(ReadFile(folder_ + "/lvparam.dll"));
  EXPECT_NE(written.find("[main_form]\r\nCaption="), std::string::npos);
  EXPECT_NE(written.find("\r\n402=Lorvane Administrator\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(beside), lv::core::BuiltinMessageFile());
}

TEST_F(ProgramRunTest, StopSignalsRunTheCloseSequenceSaveTheSettingsAndEndWithZero) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    lvtest::ScopedStore store;
    const std::string hive = store.root() + "/registry/HKEY_CURRENT_USER.reg";
    // A stored report port the program loads; "Period" is written only by
    // the close, never read.
    fs::create_directories(store.root() + "/registry");
    WriteFile(hive,
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\SoftWare\\TESK\\Lorvane Administrator\\IP Address Report]\r\n"
              "\"Port\"=dword:00001234\r\n\r\n");
    RunningProgram program(folder_);
    ASSERT_EQ(program.FirstLine(), kMainTitle);
    ASSERT_TRUE(program.Signal(signal));
    const int status = program.WaitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string saved = ReadFile(hive);
    EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\SoftWare\\TESK\\Lorvane Administrator\\IP Address Report]"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\"Port\"=dword:00001234"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Period\"=dword:000001f4"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[HKEY_CURRENT_USER\\SoftWare\\TESK\\Lorvane Administrator\\Server Monitor]"),
              std::string::npos);
  }
}

}  // namespace
