// Configure, Export, Import, the upgrades and Assign IP as flows over
// scripted jobs, windows, dialogs and boxes, with a message file that
// translates the texts the commands must take from the built-in table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/texts/message_codec.h"
#include "lvadmin/ui/presenters/cfg_dialog.h"
#include "lvadmin/ui/presenters/device_commands.h"
#include "lvadmin/ui/presenters/file_select.h"
#include "lvadmin/ui/presenters/upgrade_status.h"
#include "tests/ui/cfg_test_support.h"

namespace lv::ui {
namespace {

namespace op = core::op;
using test::Device;

// Every text a command shows, translated; the built-in ones must not be.
constexpr const char* kTranslations =
    "[Error Message]\r\n202=T202\r\n211=T211\r\n221=T221\r\n222=T222\r\n223=T223\r\n"
    "224=T224\r\n225=T225\r\n227=T227\r\n\r\n"
    "[Misc Message]\r\n106=T106\r\n107=T107\r\n112=T112\r\n116=T116\r\n\r\n";

// Writes a message file into a temp folder and loads it, so each text listed in kTranslations
// comes out as "T" plus its number. Any box showing untranslated words therefore took them from
// the built-in table.
class TranslatedTexts {
 public:
  TranslatedTexts() {
    // The same folder on every run; the message file in it is rewritten each time.
    folder_ = std::filesystem::path(::testing::TempDir()) / "cfg_commands_texts";
    std::filesystem::create_directories(folder_);
    // EncodeMessageFile turns the plain section text into the stored form that MessageTexts reads
    // from the folder.
    std::ofstream(folder_ / "lvparam.dll", std::ios::binary) << core::EncodeMessageFile(kTranslations);
    texts_ = std::make_unique<core::MessageTexts>(folder_.string());
    texts_->LoadTexts({});
  }
  // log and commands keep this reference, so translated is declared before them in the fixture.
  core::MessageTexts& Texts() { return *texts_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<core::MessageTexts> texts_;
};

// What the configuration dialog was given when it opened.
struct DialogSeen {
  // The device whose settings the dialog shows and edits.
  core::DevicePos device_index;
  // How many selected devices the dialog's OK writes to.
  int selected_count;
  // 2 when the dialog opens to review an import.
  int mode;
  // Whether the IP group could be ticked when the dialog opened.
  bool ip_box_enabled;
  std::vector<int> tags;  // ticked before the user acted
  std::string server_name;
};

// Fixture that is also the commands' dialogs and device view. Each override records what a command
// asked for and returns a scripted answer. Job-list windows run to their end unless
// cancelled_windows marks one as cancelled.
class CfgCommandsTest : public ::testing::Test, public test::RunningJobWindows, public DeviceViewHost {
 protected:
  void SetUp() override {
    // Every job with no entry in jobs.results ends with 1, which the commands take as success; the
    // upgrade-log test resets this so that such jobs never finish.
    jobs.finish_with = 1;
    // Tests count log entries, so logging must be on.
    log.SetEnabled(true);
  }

  // Devices at 192.168.1.1 upwards, of the first model unless changed.
  core::DevicePos AddDevice(std::uint16_t type_word = 0, std::uint32_t device_id = 0) {
    const int n = static_cast<int>(list.Records().Size()) + 1;
    _DS_INFO info = Device(("192.168.1." + std::to_string(n)).c_str(), static_cast<std::uint8_t>(n));
    if (type_word != 0) info.dev_type = type_word;
    if (device_id != 0) info.dev_id = device_id;
    // FindOrAddDevice returns the existing position when the device is already listed.
    return list.Records().FindOrAddDevice(info).pos;
  }
  // The device's own record in the list; writes are compared against it.
  core::DeviceSettings& Own(core::DevicePos pos) { return list.Records().At(pos)->settings; }
  // This kernel_info byte is what makes each command refuse the device with message 211 in the
  // refusal test.
  void Lock(core::DevicePos pos) { Own(pos).kernel_info[12] = 1; }

  // CommandDialogs: job-list windows run to their end (RunningJobWindows).
  int RunCfgDialog(CfgDialog& dialog) override {
    // Captured when the dialog opens, before the scripted action changes anything.
    seen.push_back({dialog.DeviceIndex(), dialog.SelectedCount(), dialog.Mode(), dialog.ModifyBoxEnabled(kTagIp),
                    dialog.ChangedTags(), dialog.Show().server_name});
    // With no scripted action the dialog counts as cancelled: 2.
    return cfg_action ? cfg_action(dialog) : 2;
  }
  std::optional<std::string> ChooseFile(std::uint8_t kinds) override {
    file_kinds.push_back(kinds);
    // An empty file_answer acts as a cancelled file dialog.
    return file_answer;
  }
  std::optional<std::vector<std::string>> AskAddresses(const std::vector<core::DevicePos>& devices) override {
    // Kept so tests can check the devices and their order.
    asked_addresses_for = devices;
    return address_answer;
  }
  void RunUpgradeStatus(UpgradeStatus& status) override {
    ++status_windows;
    // Read before Tick, so it counts only entries queued while the status window was still
    // running.
    logged_before_close = log.QueueLength();
    // One Tick processes the job outcomes; returning from here stands for the window closing.
    status.Tick();
  }
  // DeviceViewHost
  std::vector<core::DevicePos> SelectedDevices() const override { return selected; }
  void RefreshDeviceView() override { ++refreshes; }

  // OK with the server name group ticked and the name changed.
  static int RenameAndOk(CfgDialog& dialog, const char* name) {
    CfgFields fields = dialog.Show();
    fields.server_name = name;
    dialog.SetModify(kTagName, true);
    return dialog.Ok(fields).accepted ? 1 : 2;
  }
  static bool Has(const std::vector<std::uint32_t>& codes, std::uint32_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  // ShowNewEntries moves the queued entries into the rows. The result holds every row since the
  // fixture began, not only the new ones.
  std::vector<std::string> LogTexts() {
    log.ShowNewEntries();
    std::vector<std::string> texts;
    for (const core::LogRow& row : log.Rows()) texts.push_back(row.text);
    return texts;
  }
  std::string TempFile(const std::string& name) { return ::testing::TempDir() + "/" + name; }

  TranslatedTexts translated;
  core::RecordingJobs sink;
  core::TDsList list{&sink};
  test::FakeJobs jobs;
  core::TDsMessage log{translated.Texts()};
  test::ScriptedBoxes boxes;
  test::RecordingUrls urls;
  // *this is passed twice: once as the command dialogs and once as the device view host.
  DeviceCommands commands{CommandServices{list, jobs, translated.Texts(), log, *this, boxes, urls, *this}};

  std::vector<core::DevicePos> selected;
  std::function<int(CfgDialog&)> cfg_action;
  std::optional<std::string> file_answer;
  std::optional<std::vector<std::string>> address_answer;
  std::vector<DialogSeen> seen;
  std::vector<std::uint8_t> file_kinds;
  std::vector<core::DevicePos> asked_addresses_for;
  int status_windows = 0;
  int refreshes = 0;
  std::size_t logged_before_close = 0;
};

// --- refusals ----------------------------------------------------------------

TEST_F(CfgCommandsTest, RefusalsComeInEachCommandsOrderAndChangeNothing) {
  // A plain device, one of another model, one that gets locked, and one with a different device
  // id.
  const core::DevicePos a = AddDevice();
  const core::DevicePos other_type = AddDevice(core::kModelTable[1].type_word);
  const core::DevicePos locked = AddDevice();
  const core::DevicePos other_id = AddDevice(0, 0x80007300u);
  Lock(locked);
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<core::DevicePos> selection;
    std::vector<std::string> boxes;  // empty: accepted up to the file or dialog
  };
  // The order of the selection decides which refusal shows. Import with locked before other_type
  // gives 211, and with other_type first gives 222. A firmware upgrade accepts mixed models and
  // stops at the cancelled file.
  const Case cases[] = {
      {"configure nothing", [&] { commands.Configure(); }, {}, {}},
      {"configure locked", [&] { commands.Configure(); }, {a, locked}, {"T211"}},
      {"export two", [&] { commands.ExportConfiguration(); }, {a, locked}, {"T221"}},
      {"export locked", [&] { commands.ExportConfiguration(); }, {locked}, {"T211"}},
      {"import locked first", [&] { commands.ImportConfiguration(); }, {a, locked, other_type}, {"T211"}},
      {"import type word first", [&] { commands.ImportConfiguration(); }, {a, other_type, locked}, {"T222"}},
      {"upgrade type word", [&] { commands.Upgrade(UpgradeKind::kFirmware); }, {a, other_type}, {}},
      {"upgrade id", [&] { commands.Upgrade(UpgradeKind::kWeb); }, {a, other_id, locked}, {"T222"}},
      {"upgrade locked", [&] { commands.Upgrade(UpgradeKind::kKernel); }, {a, locked, other_id}, {"T211"}},
      {"assign locked", [&] { commands.AssignIp(); }, {a, locked}, {"T211"}},
  };
  // Each case starts with empty records, so one case's boxes or jobs cannot pass for another's.
  for (const Case& c : cases) {
    boxes.shown.clear();
    jobs.jobs.clear();
    file_kinds.clear();
    selected = c.selection;
    c.run();
    EXPECT_EQ(boxes.Texts(), c.boxes) << c.name;
    // Only refused or empty selections must leave no job and no file request; accepted cases may
    // go on to read.
    if (!c.boxes.empty() || c.selection.empty()) {
      EXPECT_TRUE(jobs.jobs.empty()) << c.name;
      EXPECT_TRUE(file_kinds.empty()) << c.name;
    }
  }
  EXPECT_EQ(job_windows, 0);  // nothing was read: the upgrade stopped at its (cancelled) file
  // No case reached the configuration dialog.
  EXPECT_TRUE(seen.empty());
}

// --- Configure ---------------------------------------------------------------

TEST_F(CfgCommandsTest, ConfigureTwoModelsEditsTheFirstAndWritesBothAgainstTheirOwnRecords) {
  const core::DevicePos first = AddDevice();
  const core::DevicePos second = AddDevice(core::kModelTable[3].type_word);
  std::strcpy(Own(first).server_name, "first");
  std::strcpy(Own(second).server_name, "renamed");  // already the new name
  selected = {first, second};
  // The dialog renames to the name the second device already holds.
  cfg_action = [](CfgDialog& d) { return RenameAndOk(d, "renamed"); };
  commands.Configure();
  // Each device's jobs were dropped before the read.
  EXPECT_EQ(jobs.cancelled.front(), first);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].device_index, first);
  EXPECT_EQ(seen[0].selected_count, 2);
  // The dialog shows the first device's own name, not the second's.
  EXPECT_EQ(seen[0].server_name, "first");
  // With two devices selected, the IP group cannot be ticked.
  EXPECT_FALSE(seen[0].ip_box_enabled);
  // WorkRecord holds the settings as edited at OK.
  EXPECT_STREQ(list.WorkRecord().server_name, "renamed");
  EXPECT_TRUE(Has(jobs.Codes(first), op::kSetName));
  // The second device already has the name, so its name write is skipped, but it is still saved
  // and restarted.
  EXPECT_FALSE(Has(jobs.Codes(second), op::kSetName));
  EXPECT_TRUE(Has(jobs.Codes(second), op::kSaveAndRestart));
  // 112 asked for the two devices, then the built-in 116.
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"T112", "Configuration is applied ok."}));
  // One refresh after all the writes, not one per device.
  EXPECT_EQ(refreshes, 1);
  const std::vector<std::string> entries = LogTexts();
  ASSERT_EQ(entries.size(), 2u);
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(entries[0].rfind("Configuration Changed:", 0), 0u);
}

TEST_F(CfgCommandsTest, ConfigureCancelledWhileReadingShows225AndOpensNoDialog) {
  selected = {AddDevice()};
  // The first job-list window, the read, reports a cancel.
  cancelled_windows = {true};
  cfg_action = [](CfgDialog&) -> int {
    ADD_FAILURE() << "no dialog after a cancelled read";
    return 2;
  };
  commands.Configure();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T225"});
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kInformation);
  EXPECT_TRUE(seen.empty());
}

TEST_F(CfgCommandsTest, ConfigureResultsOfReadAndWrite) {
  const core::DevicePos pos = AddDevice();
  selected = {pos};
  // A failed kernel-info read gives 224, and no dialog opens.
  jobs.results[{pos, op::kGetKernelInfo}] = -2;
  commands.Configure();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T224"});
  EXPECT_TRUE(seen.empty());

  jobs.results.clear();
  boxes.shown.clear();
  // cfg_action is still empty, so the dialog returns 2.
  commands.Configure();  // the dialog cancelled: nothing is written
  EXPECT_FALSE(Has(jobs.Codes(pos), op::kSaveAndRestart));
  EXPECT_TRUE(boxes.shown.empty());

  cfg_action = [](CfgDialog& d) { return RenameAndOk(d, "x"); };
  // A failed name write gives 227.
  jobs.results[{pos, op::kSetName}] = -2;
  commands.Configure();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T227"});
  jobs.results.clear();
  boxes.shown.clear();
  cancelled_windows = {false, true};  // Cancel during the writes
  commands.Configure();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T225"});
}

// A device whose password is no longer the one the program holds refuses
// the login of the write (or of the export's mail account read): the box
// also says what to do next, in message 211's words. A device that did not
// answer the login gets no such advice.
TEST_F(CfgCommandsTest, ALoginTheDeviceRefusesAdvisesToUnlock) {
  const core::DevicePos pos = AddDevice();
  selected = {pos};
  cfg_action = [](CfgDialog& d) { return RenameAndOk(d, "x"); };
  // Results -1 and -5 add 211's advice after a newline; -2 and -3 do not.
  const struct Case {
    std::int32_t login;
    std::vector<std::string> configure, exported;
  } cases[] = {
      {-1, {"T227\nT211"}, {"T224\nT211"}},
      {-5, {"T227\nT211"}, {"T224\nT211"}},
      {-2, {"T227"}, {"T224"}},
      {-3, {"T227"}, {"T224"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    jobs.results.clear();
    jobs.results[{pos, op::kLogin}] = c.login;
    boxes.shown.clear();
    commands.Configure();
    EXPECT_EQ(boxes.Texts(), c.configure);
    boxes.shown.clear();
    // Export asks for its file before reading, so an answer is needed for the login to be reached.
    file_answer = ::testing::TempDir() + "/login_refused.txt";
    commands.ExportConfiguration();
    EXPECT_EQ(boxes.Texts(), c.exported);
  }
}

// --- Export ------------------------------------------------------------------

TEST_F(CfgCommandsTest, ExportReadsTheMailAccountWritesTheFileAndSays106) {
  const core::DevicePos pos = AddDevice();
  std::strcpy(Own(pos).server_name, "exported");
  selected = {pos};
  file_answer = TempFile("export_ok.txt");
  // Removed first, so a file left by an earlier run cannot pass the content check.
  std::filesystem::remove(*file_answer);
  commands.ExportConfiguration();
  EXPECT_EQ(file_kinds, std::vector<std::uint8_t>{kFileConfig | kFileSave});
  const std::vector<std::uint32_t> codes = jobs.Codes(pos);
  // The read starts with the kernel info and ends with the mail-account read between its own login
  // and logout.
  ASSERT_GE(codes.size(), 4u);
  EXPECT_EQ(codes.front(), op::kGetKernelInfo);
  EXPECT_EQ(std::vector<std::uint32_t>(codes.end() - 3, codes.end()),
            (std::vector<std::uint32_t>{op::kLogin, op::kGetMailAccount, op::kLogout}));
  // 106 has a translation in the message file, yet the box shows the built-in text.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Export Configuration OK."});
  std::ifstream in(*file_answer, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The file stores each setting as key=value with CRLF line ends.
  EXPECT_NE(text.str().find("Server Name=exported\r\n"), std::string::npos);
}

TEST_F(CfgCommandsTest, ExportToAnUnwritablePathShowsThePathAndTheReasonNot106) {
  selected = {AddDevice()};
  // The folder does not exist, so opening the file fails.
  file_answer = TempFile("no_such_folder/cfg.txt");
  commands.ExportConfiguration();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
  EXPECT_NE(boxes.shown[0].text.find(*file_answer), std::string::npos);
  // The C library's strerror text for a missing path.
  EXPECT_NE(boxes.shown[0].text.find("No such file or directory"), std::string::npos);
}

TEST_F(CfgCommandsTest, ExportReadFailureAndCancel) {
  const core::DevicePos pos = AddDevice();
  selected = {pos};
  file_answer = TempFile("export_fail.txt");
  // A failed mail-account read gives 224.
  jobs.results[{pos, op::kGetMailAccount}] = -12;
  commands.ExportConfiguration();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T224"});
  boxes.shown.clear();
  cancelled_windows = {true};
  commands.ExportConfiguration();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T225"});
  file_answer.reset();
  boxes.shown.clear();
  // Counted before the call: with no file chosen, no job-list window opens.
  const int windows = job_windows;
  commands.ExportConfiguration();  // no file: nothing read
  EXPECT_EQ(job_windows, windows);
  EXPECT_TRUE(boxes.shown.empty());
}

// --- Import ------------------------------------------------------------------

class CfgImportTest : public CfgCommandsTest {
 protected:
  // Writes the header section and check code that the import accepts, followed by the given body.
  std::string CfgFile(const std::string& name, const std::string& body) {
    const std::string path = TempFile(name);
    std::ofstream(path, std::ios::binary) << "[Lorvane Configuration File]\r\nCheckCode=cfg1\r\n\r\n" << body;
    return path;
  }
};

TEST_F(CfgImportTest, FileResultsGiveTheBuiltInTextsWhateverTheMessageFileSays) {
  selected = {AddDevice()};
  file_answer = TempFile("not_a_cfg.txt");
  std::ofstream(*file_answer) << "[Other]\r\nKey=1\r\n";
  commands.ImportConfiguration();
  // The first file lacks the header section and gives the format error. This one has it, but its
  // HWID does not match the device.
  file_answer = CfgFile("other_model.cfg", "[Basic Information (not changeable)]\r\nHWID=0x1234\r\n\r\n");
  commands.ImportConfiguration();
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "File format error.");
  EXPECT_EQ(boxes.shown[1].text,
            "Cfg file is not suitable for selected Model. Please check Cfg file [Basic Information (not "
            "changeable)] section <APID> and <HWID> value.");
  for (const auto& box : boxes.shown) EXPECT_EQ(box.kind, BoxKind::kError);
  EXPECT_TRUE(seen.empty());
}

TEST_F(CfgImportTest, EachDeviceIsWrittenAgainstItsOwnRecord) {
  const core::DevicePos a = AddDevice();
  const core::DevicePos b = AddDevice();
  std::strcpy(Own(a).server_name, "old-a");
  std::strcpy(Own(b).server_name, "plant");  // the last device already holds the file's name
  selected = {a, b};
  file_answer = CfgFile("name.cfg", "[Basic Settings]\r\nServer Name=plant\r\n\r\n");
  cfg_action = [](CfgDialog&) { return 1; };  // the review accepted as the file says
  commands.ImportConfiguration();
  EXPECT_EQ(file_kinds, std::vector<std::uint8_t>{kFileConfig});
  ASSERT_EQ(seen.size(), 1u);
  // Import opens the dialog in mode 2, to review what the file sets.
  EXPECT_EQ(seen[0].mode, 2);
  // Only the name tag is ticked, because the file sets nothing else.
  EXPECT_EQ(seen[0].tags, std::vector<int>{kTagName});
  EXPECT_TRUE(Has(jobs.Codes(a), op::kSetName));   // differs on a: written
  EXPECT_FALSE(Has(jobs.Codes(b), op::kSetName));  // equal on b
  // The success text comes from the built-in table, not the message file.
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Import Configuration OK."}));
  EXPECT_EQ(refreshes, 1);
}

TEST_F(CfgImportTest, WithSeveralDevicesTheFilesAddressIsLeftOutAndTheLogSaysSo) {
  const core::DevicePos a = AddDevice();
  const core::DevicePos b = AddDevice();
  file_answer = CfgFile("ip.cfg", "[Network Settings]\r\nIP Address=192.168.1.77\r\n\r\n"
                                  "[Basic Settings]\r\nServer Name=both\r\n\r\n");
  cfg_action = [](CfgDialog&) { return 1; };
  selected = {a, b};
  commands.ImportConfiguration();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].selected_count, 2);
  EXPECT_FALSE(seen[0].ip_box_enabled);
  EXPECT_EQ(seen[0].tags, std::vector<int>{kTagName});
  EXPECT_FALSE(Has(jobs.Codes(a), op::kSetIp));
  EXPECT_FALSE(Has(jobs.Codes(b), op::kSetIp));
  const std::vector<std::string> entries = LogTexts();
  ASSERT_FALSE(entries.empty());
  // A single entry for the whole selection, giving the device count.
  EXPECT_EQ(entries[0], "IP Address of the Cfg file not imported (one address for several Lorvanes), Lorvane(s): 2");

  // One device takes the file's address.
  jobs.jobs.clear();
  seen.clear();
  selected = {a};
  // With one device, the file's address is ticked and written.
  commands.ImportConfiguration();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].ip_box_enabled);
  EXPECT_EQ(seen[0].tags, (std::vector<int>{kTagName, kTagIp}));
  EXPECT_TRUE(Has(jobs.Codes(a), op::kSetIp));
  EXPECT_EQ(LogTexts().size(), entries.size() + 1);  // 1006 only
}

TEST_F(CfgImportTest, ReadCancelAndWriteResults) {
  const core::DevicePos pos = AddDevice();
  selected = {pos};
  file_answer = CfgFile("results.cfg", "[Basic Settings]\r\nServer Name=r\r\n\r\n");
  cancelled_windows = {true};
  commands.ImportConfiguration();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"T225"});
  // The cancelled read came before any file dialog, so the import reads before it asks for the
  // file.
  EXPECT_TRUE(file_kinds.empty());
  boxes.shown.clear();
  cfg_action = [](CfgDialog&) { return 1; };
  // A failed name write gives the built-in failure text, not a translated message.
  jobs.results[{pos, op::kSetName}] = -1;
  commands.ImportConfiguration();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Set Configuration Fail."});
  boxes.shown.clear();
  jobs.results.clear();
  // A cancel in the second window, during the writes, gives "Process Abort.".
  cancelled_windows = {false, true};
  commands.ImportConfiguration();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Process Abort."});
}

// --- upgrades ----------------------------------------------------------------

TEST_F(CfgCommandsTest, EachUpgradeQueuesLoginFileSystemItsOperationAndLogout) {
  // Each kind is paired with the operation code it queues third.
  const std::pair<UpgradeKind, std::uint32_t> kinds[] = {
      {UpgradeKind::kFirmware, 0x80000801u}, {UpgradeKind::kKernel, 0x80000005u}, {UpgradeKind::kWeb, 0x80000006u}};
  const core::DevicePos a = AddDevice();
  // A device of another model; every upgrade accepts the mix.
  const core::DevicePos b = AddDevice(core::kModelTable[2].type_word);
  selected = {a, b};
  // The path is never opened; it only travels in the operation job's text.
  file_answer = "/firmware/image.bin";
  for (const auto& [kind, code] : kinds) {
    jobs.jobs.clear();
    file_kinds.clear();
    commands.Upgrade(kind);
    EXPECT_EQ(file_kinds, std::vector<std::uint8_t>{kFileFirmware});
    for (core::DevicePos pos : selected) {
      EXPECT_EQ(jobs.Codes(pos), (std::vector<std::uint32_t>{op::kLogin, op::kGetFsInfo, code, op::kLogout})) << code;
    }
    // The third queued job is the first device's operation, so jobs are queued device by device,
    // and only the operation carries the path.
    EXPECT_EQ(jobs.jobs[2]->text, std::optional<std::string>("/firmware/image.bin"));
  }
  // One status window for each upgrade.
  EXPECT_EQ(status_windows, 3);
  EXPECT_TRUE(boxes.shown.empty());  // the outcome is in the status window
}

TEST_F(CfgCommandsTest, UpgradeLogsWhatHappenedToEachDeviceWhenTheWindowCloses) {
  const core::DevicePos ok = AddDevice();
  const core::DevicePos failed = AddDevice();
  const core::DevicePos cancelled = AddDevice();
  selected = {ok, failed, cancelled};
  file_answer = "/firmware/damaged.rom";
  // Jobs without a result never finish, so the third device's later jobs are still waiting when
  // the window closes.
  jobs.finish_with.reset();
  for (std::uint32_t code : {op::kLogin, op::kGetFsInfo, op::kUpgradeWebKernel, op::kLogout}) {
    jobs.results[{ok, code}] = 1;
    jobs.results[{failed, code}] = 1;
  }
  // Only the operation fails; its login and logout succeed.
  jobs.results[{failed, op::kUpgradeWebKernel}] = -9;
  jobs.results[{cancelled, op::kLogin}] = 1;  // still sending when the window closes
  commands.Upgrade(UpgradeKind::kFirmware);
  EXPECT_EQ(logged_before_close, 0u);  // nothing is logged while it runs
  const std::vector<std::string> entries = LogTexts();
  ASSERT_EQ(entries.size(), 3u);
  // One entry per device, in selection order; a device still waiting counts as failed.
  EXPECT_EQ(entries[0].rfind("Firmware Updated:", 0), 0u);
  EXPECT_EQ(entries[1].rfind("Process Fail:", 0), 0u);
  EXPECT_EQ(entries[2].rfind("Process Fail:", 0), 0u);
  // Closing cancelled the jobs that were still waiting.
  EXPECT_NE(std::find(jobs.cancelled.begin(), jobs.cancelled.end(), cancelled), jobs.cancelled.end());
}

TEST_F(CfgCommandsTest, UpgradeWithoutAFileQueuesNothing) {
  selected = {AddDevice()};
  commands.Upgrade(UpgradeKind::kFirmware);
  EXPECT_TRUE(jobs.jobs.empty());
  EXPECT_EQ(status_windows, 0);
}

// --- Assign IP -----------------------------------------------------------------

TEST_F(CfgCommandsTest, AssignIpGivesTheKthDeviceTheKthRowsAddress) {
  const core::DevicePos a = AddDevice();
  const core::DevicePos b = AddDevice();
  const core::DevicePos c = AddDevice();
  selected = {c, a, b};  // the view's order
  // The third address is b's own. The second has zero-padded parts, which are read as decimal:
  // 192.168.5.21.
  address_answer = std::vector<std::string>{"192.168.5.20", "192.168.005.021", "192.168.1.2"};
  commands.AssignIp();
  EXPECT_EQ(asked_addresses_for, selected);
  // Expected addresses are written plainly, so inet_addr gives the same value the command must
  // have produced.
  const std::pair<core::DevicePos, const char*> expected[] = {{c, "192.168.5.20"}, {a, "192.168.5.21"}};
  for (const auto& [pos, address] : expected) {
    bool found = false;
    for (const auto& job : jobs.jobs) {
      if (job->pos == pos && job->code == op::kSetIp) {
        // arg1 holds the address as inet_addr gives it, in network byte order; the attach job
        // carries the same new address.
        EXPECT_EQ(static_cast<std::uint32_t>(job->arg1), inet_addr(address)) << address;
        found = true;
      }
      if (job->pos == pos && job->code == op::kAttach) {
        EXPECT_EQ(static_cast<std::uint32_t>(job->arg1), inet_addr(address));
      }
    }
    EXPECT_TRUE(found) << address;
  }
  // b keeps its address: no address write, but still the restart.
  EXPECT_FALSE(Has(jobs.Codes(b), op::kSetIp));
  EXPECT_TRUE(Has(jobs.Codes(b), op::kSaveAndRestart));
  // Each of the three devices is logged, including b.
  EXPECT_EQ(LogTexts().size(), 3u);  // 1008 for each
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CfgCommandsTest, AssignIpResults) {
  const core::DevicePos pos = AddDevice();
  selected = {pos};
  // address_answer is still empty, so the address dialog counts as cancelled.
  commands.AssignIp();  // the dialog cancelled
  EXPECT_TRUE(jobs.jobs.empty());
  address_answer = std::vector<std::string>{"192.168.1.99"};
  // A failed address write gives the built-in failure text.
  jobs.results[{pos, op::kSetIp}] = -2;
  commands.AssignIp();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Set Configuration Fail."});
  boxes.shown.clear();
  cancelled_windows = {true};
  commands.AssignIp();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Process Abort."});
  // Neither the failed nor the aborted write refreshed the view.
  EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace lv::ui
