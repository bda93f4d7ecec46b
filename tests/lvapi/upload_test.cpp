// Uploads against devsim: the announcement's bytes, the pieces and the
// progress of both phases, the commands of each export, the "*FRM" image
// with its split upgrade timeout, the web kernel's file-system check,
// refused images, cancels and a device that never finishes writing.
#include <gtest/gtest.h>

#include <cstring>

#include "lvapi/transfer/stream_upload.h"
#include "upload_fixture.h"

namespace lvtest {
namespace {

using devsim::session::SessionFaultPlan;

// The library splits its data into pieces of at most 256 bytes, and the expected progress follows
// from them: 3 × 256 = 768, so 232 bytes remain for the fourth piece.
TEST_F(UploadTest, AThousandByteFileGoesInFourPiecesWithTheProgressInTens) {
  StartSessions();
  int h = Ready();
  // The pieces as the library asks its source for them.
  std::vector<std::size_t> pieces;
  const Bytes data = Pattern(1000);
  std::size_t at = 0;
  auto source = [&](std::uint8_t* to, std::size_t size) {
    pieces.push_back(size);
    std::memcpy(to, data.data() + at, size);
    at += size;
    return true;
  };
  // The settings are copied out of the view, and StreamUpload is called on the handle's session
  // socket without going through any file-based export.
  auto view = lvapi::HandleTable::Instance().View(h);
  ASSERT_TRUE(view);
  lvapi::ExchangeSettings settings = view->settings;
  // The first two values of the spec match the command 5 and the 1000 bytes that the progress
  // codes and the received upload are checked against.
  EXPECT_EQ(lvapi::StreamUpload(view->session_socket, settings, {5, 1000, false}, source), 1);
  EXPECT_EQ(pieces, (std::vector<std::size_t>{256, 256, 256, 232}));
  // Each step is the share sent so far, rounded down to a multiple of ten: 256/1000 = 25.6 % → 20,
  // 512 → 51.2 → 50, 768 → 76.8 → 70, 1000 → 100, after a first 0.
  EXPECT_EQ(ProgressLog::Instance().Percents(Code(5), 20), (std::vector<int>{0, 20, 50, 70, 100}));
  // Phase 40 follows the device's writing; only its length of at least two reports and its last
  // value of 100 are fixed.
  const auto flash = ProgressLog::Instance().Percents(Code(5), 40);
  ASSERT_GE(flash.size(), 2u);
  EXPECT_EQ(flash.back(), 100);
  ASSERT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(Uploads()[0].bytes, data);
}

struct WholeFileCase {
  const char* name;
  std::int32_t (*upload)(std::int32_t, const char*);
  int command;
};

TEST_F(UploadTest, EachFileExportAnnouncesWithItsCommandAndTheDeviceGetsTheFileByteForByte) {
  StartSessions();
  int h = Ready();
  // Two of the exports announce with the same command 5, so each case is told apart by its data,
  // not by its command.
  const WholeFileCase cases[] = {{"Upgrade", dsc_Upgrade, 5},
                                 {"UpgradeKernel", dsc_UpgradeKernel, 5},
                                 {"UpgradeAP", dsc_UpgradeAP, 8},
                                 {"UpgradeFile", dsc_UpgradeFile, 6}};
  int seed = 0;
  for (const auto& c : cases) {
    // Each file gets its own seed, so a leftover upload from an earlier case cannot match this
    // case's bytes.
    const Bytes data = Pattern(1000, ++seed);
    const std::string path = WriteFile(std::string(c.name) + ".bin", data);
    EXPECT_EQ(c.upload(h, path.c_str()), 1) << c.name;
    // The announcement: command, marker 1, payload length 4, 1000 big-endian.
    EXPECT_EQ(LastReceived(), B({c.command, 1, 0, 4, 0, 0, 0x03, 0xe8})) << c.name;
    // Uploads accumulate over the loop on one server, so only the newest one belongs to this case.
    ASSERT_FALSE(Uploads().empty());
    EXPECT_EQ(Uploads().back().command, c.command) << c.name;
    EXPECT_EQ(Uploads().back().bytes, data) << c.name;
  }
}

TEST_F(UploadTest, TheUserConfigurationGoesFromMemoryWithExactPercentagesAndReadsBack) {
  StartSessions();
  int h = Ready();
  const Bytes config = Pattern(1000, 7);
  EXPECT_EQ(dsc_UpgradeAPConfig(h, config.data(), static_cast<std::int32_t>(config.size())), 1);
  // Unlike the file upload, the steps here are whole percents rounded down: 25.6 → 25, 51.2 → 51,
  // 76.8 → 76, then 100.
  EXPECT_EQ(ProgressLog::Instance().Percents(Code(11), 20), (std::vector<int>{0, 25, 51, 76, 100}));
  ASSERT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(Uploads()[0].command, 11);
  EXPECT_EQ(Uploads()[0].bytes, config);
  // The buffer is twice the config's size and filled with a marker, so any write past the 1000
  // bytes read back would show.
  Bytes back(2000, kUntouched);
  EXPECT_EQ(dsc_RecvAPConfig(h, back.data(), static_cast<std::int32_t>(back.size())), 1);
  EXPECT_EQ(Bytes(back.begin(), back.begin() + 1000), config);
  // The byte just past the config still holds the marker, so the read stopped at the length the
  // device returned.
  EXPECT_EQ(back[1000], kUntouched);
  // The read request uses the same layout as the announcement, but with command 12 and a payload
  // length of 0.
  EXPECT_EQ(LastReceived(), B({12, 1, 0, 0}));
}

// The upgrade timeout is shared out by section length: 3000 of 4000 bytes gives 60000 × 3/4 =
// 45000 ms for the first section, and 1000 bytes gives 15000 ms for the second.
TEST_F(UploadTest, AnImageSplitsTheUpgradeTimeoutBySectionLengthAndRestoresIt) {
  StartSessions();
  int h = Ready(60000);
  const Bytes first = Pattern(3000, 1);
  const Bytes second = Pattern(1000, 2);
  const std::string path = WriteFile("split.frm", FrmImage({1, first}, {2, second}));
  EXPECT_EQ(dsc_UpgradeAPKernel(h, path.c_str()), 1);
  // The callback records the handle's timeout at each report, so these events show the value in
  // force while each section ran; section type 1 went as command 5 and type 2 as command 6.
  for (const auto& e : ProgressLog::Instance().Events()) {
    if (e.code == Code(5)) {
      EXPECT_EQ(e.upgrade_timeout_ms, 45000);
    }
    if (e.code == Code(6)) {
      EXPECT_EQ(e.upgrade_timeout_ms, 15000);
    }
  }
  EXPECT_FALSE(ProgressLog::Instance().Percents(Code(6), 40).empty());
  ASSERT_EQ(Uploads().size(), 2u);
  EXPECT_EQ(Uploads()[0].command, 5);
  EXPECT_EQ(Uploads()[0].bytes, first);
  EXPECT_EQ(Uploads()[1].command, 6);
  EXPECT_EQ(Uploads()[1].bytes, second);
  // After the image the handle holds the timeout it had before the split.
  EXPECT_EQ(lvapi::HandleTable::Instance().View(h)->settings.upgrade_timeout_ms, 60000);
}

TEST_F(UploadTest, AFailingSectionEndsTheImageAndTheUpgradeTimeoutIsRestored) {
  StartSessions();
  int h = Ready(60000);
  SessionFaultPlan plan;
  // Only requests whose first byte is 8 (the announcement of this image's type-3 section) get
  // status 0xFF, and all others return -1.
  plan.status_for = [](const Bytes& request) { return request[0] == 8 ? 0xFF : -1; };
  server_->SetFaults(0, plan);
  const std::string path =
      WriteFile("fails.frm", FrmImage({3, Pattern(3000)}, {1, Pattern(1000)}));
  EXPECT_EQ(dsc_UpgradeAPKernel(h, path.c_str()), -9);
  EXPECT_EQ(LastReceived()[0], 8);  // section 2 never announced
  EXPECT_EQ(lvapi::HandleTable::Instance().View(h)->settings.upgrade_timeout_ms, 60000);
}

// The device's file-system record: valid, the name, the identification
// block with the image length in its last 4 bytes (little-endian).
Bytes FsInfo(const Bytes& name32, const Bytes& id8, std::uint32_t length) {
  // 4 + 32 + 8 + 4 = 48 bytes in all.
  return Cat({B({1, 0, 0, 0}), name32, id8, Le32(length)});
}

struct WebKernelCase {
  const char* what;
  bool give_record;
  Bytes record;
  std::int32_t result;
  std::vector<int> commands;  // the uploads the device receives
};

TEST_F(UploadTest, TheWebKernelSendsWhatTheDevicesFileSystemCalls) {
  StartSessions();
  const Bytes name = Text("Web Pages of Unit 7", 32);
  const Bytes id = B({1, 2, 3, 4, 5, 6, 7, 8});
  // Section 1 starts with the file-system header; its last 4 bytes are
  // whatever the build put there, the section length stands for them.
  const Bytes fs = Cat({name, id, Le32(0xdeadbeef), Pattern(456)});
  const Bytes image = FrmImage({1, fs}, {2, Pattern(700)});
  const std::uint32_t l1 = static_cast<std::uint32_t>(fs.size());
  // The length of 999 matches neither section; the case expects both sections to be sent.
  Bytes built_in = FsInfo(Text("Tesk File System for Kavix", 32), id, 999);
  Bytes invalid = FsInfo(name, id, l1);
  // Clearing the first byte leaves a record that otherwise matches exactly.
  invalid[0] = 0;
  // The cases expect the image to be refused when the names differ, only the second section
  // (command 6) to be sent when name, build and length all match, and both sections to be sent in
  // every other case.
  const WebKernelCase cases[] = {
      {"another file system", true, FsInfo(Text("Other Pages", 32), id, l1), -9, {}},
      {"the same file system", true, FsInfo(name, id, l1), 1, {6}},
      {"same name, other build", true, FsInfo(name, B({9, 9, 9, 9, 9, 9, 9, 9}), l1), 1, {5, 6}},
      {"the built-in file system", true, built_in, 1, {5, 6}},
      {"no valid record", true, invalid, 1, {5, 6}},
      {"no record at all", false, {}, 1, {5, 6}},
  };
  const std::string path = WriteFile("web.frm", image);
  for (const auto& c : cases) {
    // Each case gets a fresh handle and ends it with Logout and Detach, so no case inherits
    // another's session.
    int h = Ready();
    // Snapshots taken before the call, so that only this case's uploads and requests are counted.
    const std::size_t before = Uploads().size();
    const std::size_t requests = ReceivedCount();
    EXPECT_EQ(dsc_Upgrade_WebKernel(h, path.c_str(), c.give_record ? c.record.data() : nullptr),
              c.result)
        << c.what;
    std::vector<int> commands;
    for (std::size_t i = before; i < Uploads().size(); ++i) commands.push_back(Uploads()[i].command);
    EXPECT_EQ(commands, c.commands) << c.what;
    if (c.commands.empty()) {
      // A refused file system sends no request at all, not even an announcement.
      EXPECT_EQ(ReceivedCount(), requests) << c.what;
    }
    EXPECT_EQ(dsc_Logout(h), 1);
    EXPECT_EQ(dsc_Detach(h), 1);
  }
}

struct BadImageCase {
  const char* what;
  Bytes file;
};

TEST_F(UploadTest, ImagesThatDoNotHoldUpAreRefusedBeforeAnythingIsSent) {
  StartSessions();
  int h = Ready();
  Bytes outside = FrmImage({1, Pattern(100)}, {2, Pattern(100)});
  // Dropping the last byte makes the second section end one byte past the file's end.
  outside.resize(outside.size() - 1);  // the second section leaves the file
  Bytes huge_offset = FrmImage({1, Pattern(100)}, {2, Pattern(100)});
  // The descriptors start at 4 + 60 = 64, and each is 16 bytes long; the second starts at 80, and
  // after its type and zero fields its offset sits at 84.
  std::memcpy(huge_offset.data() + 84, "\xff\xff\xff\xff", 4);
  // "Shorter than the descriptors" is 4 + 50 = 54 bytes, fewer than the 96 bytes that the header
  // and both descriptors need.
  const BadImageCase cases[] = {
      {"no magic", Cat({B({'*', 'F', 'R', 'X'}), Bytes(200, 0)})},
      {"shorter than the descriptors", Cat({B({'*', 'F', 'R', 'M'}), Bytes(50, 0)})},
      {"unknown section type", FrmImage({4, Pattern(100)}, {2, Pattern(100)})},
      {"a section leaves the file", outside},
      {"an offset far beyond the file", huge_offset},
      {"sections total 0", FrmImage({1, {}}, {2, {}})},
  };
  // Taken once, before all the cases, so the final check covers every call in the loop.
  const std::size_t requests = ReceivedCount();
  for (const auto& c : cases) {
    const std::string path = WriteFile("bad.frm", c.file);
    EXPECT_EQ(dsc_UpgradeAPKernel(h, path.c_str()), -9) << c.what;
    // Both image exports must refuse each case, so each export has to reject malformed images on
    // its own side.
    EXPECT_EQ(dsc_Upgrade_WebKernel(h, path.c_str(), nullptr), -9) << c.what;
  }
  EXPECT_EQ(ReceivedCount(), requests);
  EXPECT_TRUE(Uploads().empty());
}

TEST_F(UploadTest, ArgumentsFilesAndSessionsAreCheckedBeforeAnyTraffic) {
  StartSessions();
  int h = Ready();
  const std::string missing = ::testing::TempDir() + "/no-such-file.bin";
  const std::size_t requests = ReceivedCount();
  EXPECT_EQ(dsc_Upgrade(h, missing.c_str()), -6);
  EXPECT_EQ(dsc_UpgradeAPKernel(h, missing.c_str()), -6);
  EXPECT_EQ(dsc_Upgrade(h, ::testing::TempDir().c_str()), -6);  // a directory
  EXPECT_EQ(dsc_Upgrade(h, nullptr), -5);
  EXPECT_EQ(dsc_UpgradeAP(h, nullptr), -5);
  EXPECT_EQ(dsc_UpgradeFile(h, nullptr), -6);  // no check of its own: the open fails
  EXPECT_EQ(dsc_UpgradeAPKernel(h, nullptr), -5);
  EXPECT_EQ(dsc_Upgrade_WebKernel(h, nullptr, nullptr), -5);
  EXPECT_EQ(dsc_UpgradeAPConfig(h, nullptr, 10), -5);
  std::uint8_t buffer[8];
  std::int32_t total = 0;
  // A zero length gives -5, just as a null buffer does.
  EXPECT_EQ(dsc_UpgradeAPConfig(h, buffer, 0), -5);
  EXPECT_EQ(dsc_RecvLog(h, buffer, 0, &total), -5);
  EXPECT_EQ(dsc_RecvLog(h, nullptr, 8, &total), -5);
  EXPECT_EQ(dsc_RecvLog(h, buffer, 8, nullptr), -5);
  EXPECT_EQ(dsc_RecvAPConfig(h, buffer, 0), -5);
  EXPECT_EQ(dsc_RecvAPConfig(512, buffer, 8), -5);
  EXPECT_EQ(ReceivedCount(), requests);
  // After logout, calls with valid arguments fail with -12.
  EXPECT_EQ(dsc_Logout(h), 1);
  const std::string file = WriteFile("small.bin", Pattern(10));
  EXPECT_EQ(dsc_Upgrade(h, file.c_str()), -12);
  // Before logout this call gave -6, because its open failed; now it gives -12, so the session is
  // checked before the file is opened.
  EXPECT_EQ(dsc_UpgradeFile(h, nullptr), -12);
  EXPECT_EQ(dsc_RecvLog(h, buffer, 8, &total), -12);
  EXPECT_EQ(dsc_UpgradeAPConfig(h, buffer, 8), -12);
}

TEST_F(UploadTest, CancelInEitherPhaseGivesMinus4) {
  StartSessions();
  for (int phase : {20, 40}) {
    int h = Ready();
    // Ready armed no cancel, so this second Reset makes the callback return 0 at the first report
    // of the chosen phase.
    ProgressLog::Instance().Reset(h, phase);
    const std::string path = WriteFile("cancel.bin", Pattern(1000));
    EXPECT_EQ(dsc_Upgrade(h, path.c_str()), -4) << phase;
    const auto events = ProgressLog::Instance().Events();
    ASSERT_FALSE(events.empty());
    // The last event recorded is the cancelled one, so no report followed the cancel.
    EXPECT_EQ(events.back().phase, phase);
    if (phase == 20) {
      EXPECT_TRUE(Uploads().empty());  // nothing of the data went
    }
    // Ending the session on each pass leaves the next pass's Ready a fresh handle.
    EXPECT_EQ(dsc_Logout(h), 1);
    EXPECT_EQ(dsc_Detach(h), 1);
  }
}

TEST_F(UploadTest, ADeviceThatNeverFinishesWritingGivesMinus2AfterTheUpgradeTimeout) {
  StartSessions();
  SessionFaultPlan plan;
  plan.never_flash = true;
  server_->SetFaults(0, plan);
  // The fault plan is set before Ready logs in; the short upgrade timeout of 300 ms bounds how
  // long the library waits for the write to finish.
  int h = Ready(300);
  const std::string path = WriteFile("stuck.bin", Pattern(600));
  EXPECT_EQ(dsc_Upgrade(h, path.c_str()), -2);
  const auto flash = ProgressLog::Instance().Percents(Code(5), 40);
  ASSERT_GE(flash.size(), 2u);
  EXPECT_EQ(flash.front(), 0);
  // While waiting, the reported percentages start at 0 and never go down.
  for (std::size_t i = 1; i < flash.size(); ++i) EXPECT_GE(flash[i], flash[i - 1]);
  EXPECT_EQ(Uploads().size(), 1u);  // the data arrived; only the reply never came
}

TEST_F(UploadTest, ARefusedAnnouncementEndsTheUploadWithTheDevicesStatus) {
  StartSessions();
  int h = Ready();
  const std::string empty = WriteFile("empty.bin", {});
  EXPECT_EQ(dsc_Upgrade(h, empty.c_str()), -5);  // the device refuses length 0
  // The announcement carries a payload length of 4 with four zero bytes as the file's length.
  EXPECT_EQ(LastReceived(), B({5, 1, 0, 4, 0, 0, 0, 0}));
  EXPECT_TRUE(Uploads().empty());
  EXPECT_EQ(dsc_SetConsole(h, 1), 1);  // the session goes on
}

}  // namespace
}  // namespace lvtest
