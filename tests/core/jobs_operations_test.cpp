// One operation at a time against a scripted library: the prologue, login,
// reads that commit only on success, the device log and the read list.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lvadmin/core/jobs/lvapi_library.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/core/jobs/operation_runner.h"
#include "tests/core/scripted_library.h"

namespace lv::core {
namespace {

// Runs single operations directly, without queue or worker, against a ScriptedLibrary that logs
// each call by name and returns scripted results; the record has one port, and the work record is
// where write operations take their values from.
class OperationTest : public ::testing::Test {
 protected:
  OperationTest() {
    env_.library = library_;
    env_.identity_lock = std::make_shared<std::mutex>();
    env_.work_record = work_.get();
    record_->settings.info.reach_ip = record_->settings.info.dev_ip = 0x0100007f;
    record_->settings.port_count = 1;
  }
  // The destructor body runs before the members are destroyed, so ForgetProgressRecord still gets
  // a live record.
  ~OperationTest() override { ForgetProgressRecord(*record_); }

  // Builds the command a queued job would carry and runs it on the test thread; the result is what
  // RunOperation returns, 1 on success in these tests.
  std::int32_t Run(std::uint32_t code, std::int32_t arg1 = 0, std::int32_t arg2 = 0,
                   std::optional<std::string> text = {}) {
    _CMDOBJ job;
    job.code = code;
    job.arg1 = arg1;
    job.arg2 = arg2;
    job.text = std::move(text);
    job.device = record_.get();
    return RunOperation(env_, job);
  }
  // With kAttached and a handle the prologue makes no attach, so the library's call log starts
  // with the operation's own call.
  void SetAttached() {
    record_->SetState(kAttached);
    record_->runtime.handle = 7;
  }

  // Shared so a test can put a Probe subclass in env_.library instead, as the serial and port
  // tests do.
  std::shared_ptr<ScriptedLibrary> library_ = std::make_shared<ScriptedLibrary>();
  std::unique_ptr<DeviceSettings> work_ = std::make_unique<DeviceSettings>();
  std::unique_ptr<DeviceRecord> record_ = std::make_unique<DeviceRecord>();
  WorkerEnv env_;
};

// --- Prologue ----------------------------------------------------------------

struct PrologueCase {
  const char* name;
  std::uint16_t state;           // the record's flags before
  std::uint32_t code;
  // Results per library function name; functions not listed keep the scripted library's default,
  // which lets those calls succeed.
  std::map<std::string, std::int32_t> results;  // scripted results
  std::vector<std::string> calls;               // the library calls, in order
  std::int32_t result;
  std::uint16_t set_after;    // flags set afterwards
  // Bits that must all be clear afterwards; 0 checks nothing.
  std::uint16_t clear_after;  // flags clear afterwards
};

// Lets gtest print a case by its name.
void PrintTo(const PrologueCase& c, std::ostream* os) { *os << c.name; }

class PrologueTest : public OperationTest, public ::testing::WithParamInterface<PrologueCase> {};

TEST_P(PrologueTest, AttachRefreshAndRow) {
  const PrologueCase& c = GetParam();
  record_->runtime.state = c.state;
  // Only an attached record gets a handle, as SetAttached gives.
  if (c.state & kAttached) record_->runtime.handle = 7;
  for (const auto& [function, result] : c.results) library_->Script(function, result);
  EXPECT_EQ(Run(c.code), c.result);
  EXPECT_EQ(library_->Calls(), c.calls);
  // Every bit of set_after must be set and every bit of clear_after clear; other bits are not
  // checked.
  EXPECT_EQ(record_->runtime.state.load() & c.set_after, c.set_after);
  EXPECT_EQ(record_->runtime.state.load() & c.clear_after, 0);
}

// A record without kAttached, or with kAttachFailed, attaches and registers the progress callback
// before the call; a failed attach returns -1 whatever the library said and sets kAttachFailed;
// kNoMac makes the prologue refresh the info first, and a failed refresh returns its own result
// and skips the operation, except for kDetach and kUpgradeWebKernel, which skip the refresh; code
// 0x99 has no row, so it returns 1 only when the prologue attached and -1 otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrologueTest,
    ::testing::Values(
        // Every successful attach registers the progress callback.
        PrologueCase{"attach_on_demand", 0, op::kGetName, {}, {"dsc_Attach", "dsc_LibSetProc", "dsc_GetName"}, 1,
                     kAttached, kAttachFailed},
        PrologueCase{"retry_after_attach_failed", kAttached | kAttachFailed, op::kGetConsole, {},
                     {"dsc_Attach", "dsc_LibSetProc", "dsc_GetConsole"}, 1, kAttached, kAttachFailed},
        PrologueCase{"attach_fails", 0, op::kGetName, {{"dsc_Attach", -3}}, {"dsc_Attach"}, -1, kAttachFailed,
                     kAttached},
        PrologueCase{"no_mac_refresh", kAttached | kNoMac, op::kGetName, {}, {"dsc_GetDSINFO", "dsc_GetName"}, 1,
                     kAttached, kNoMac},
        PrologueCase{"no_mac_refresh_fails", kAttached | kNoMac, op::kGetName, {{"dsc_GetDSINFO", -2}},
                     {"dsc_GetDSINFO"}, -2, kNoMac, 0},
        PrologueCase{"bit_11_detach_skips_refresh", kAttached | kNoMac, op::kDetach, {}, {"dsc_Detach"}, 1, kNoMac,
                     kAttached},
        PrologueCase{"bit_11_web_kernel_skips_refresh", kAttached | kNoMac, op::kUpgradeWebKernel, {},
                     {"dsc_LibSetUpgTimeout", "dsc_Upgrade_WebKernel"}, 1, kNoMac, 0},
        PrologueCase{"no_row_after_attach", 0, 0x99, {}, {"dsc_Attach", "dsc_LibSetProc"}, 1, kAttached, 0},
        PrologueCase{"no_row_attached", kAttached, 0x99, {}, {}, -1, kAttached, 0},
        // The attach with new values makes its own attach, not the prologue.
        PrologueCase{"attach_with_new_values_after_failure", kAttachFailed, op::kAttach, {},
                     {"dsc_Attach", "dsc_LibSetProc"}, 1, kAttached, kAttachFailed},
        PrologueCase{"attach_with_new_values_when_attached", kAttached, op::kAttach, {}, {}, 1, kAttached, 0},
        // The three codes the user interface queues reach the library.
        PrologueCase{"clear_log", kAttached, op::kClearLog, {{"dsc_ClearLog", -2}}, {"dsc_ClearLog"}, -2, 0, 0},
        PrologueCase{"web_upgrade", kAttached, op::kUpgradeWeb, {}, {"dsc_LibSetUpgTimeout", "dsc_UpgradeFile"}, 1,
                     0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// kAttach takes the new address in arg1 and the password as text: the library attaches at that
// address, and the record keeps both and becomes unlocked.
TEST_F(OperationTest, AttachAfterFailureUsesTheNewAddressAndPassword) {
  record_->SetState(kAttachFailed);
  EXPECT_EQ(Run(op::kAttach, 0x0500000a, 0, std::string("pw")), 1);
  EXPECT_EQ(library_->AttachedAt(), std::vector<std::uint32_t>{0x0500000au});
  EXPECT_EQ(record_->settings.info.reach_ip, 0x0500000au);
  EXPECT_STREQ(record_->settings.password, "pw");
  EXPECT_TRUE(record_->HasState(kUnlocked));
}

TEST_F(OperationTest, ACancelThatArrivedBeforeThePrologueStopsTheCall) {
  SetAttached();
  // Registering the progress callback is what lets a set cancel flag stop a library call.
  ASSERT_EQ(Run(op::kRegisterProgress), 1);
  // Set after the worker cleared it, before the operation started.
  record_->runtime.cancel = 1;
  // The scripted upgrade reports progress; the callback finds cancel set, stops the call and
  // clears the flag, so the operation returns kCancelled.
  EXPECT_EQ(Run(op::kUpgrade, 0, 0, std::string("/tmp/fw.bin")), op::kCancelled);
  EXPECT_EQ(record_->runtime.cancel.load(), 0);  // taken by the callback
  // With the flag cleared the same upgrade runs through, and its progress reaches the record.
  EXPECT_EQ(Run(op::kUpgrade, 0, 0, std::string("/tmp/fw.bin")), 1);
  EXPECT_EQ(record_->runtime.progress_percent.load(), 80);
}

// --- Login -------------------------------------------------------------------

TEST_F(OperationTest, LoginWithAPasswordAlwaysLogsInAfresh) {
  SetAttached();
  record_->SetState(kLoggedIn);
  // Without a password a standing session is kept and the library is not called.
  EXPECT_EQ(Run(op::kLogin), 1);  // no password given: the session stands
  EXPECT_TRUE(library_->Calls().empty());
  library_->Script("dsc_Login", -7);
  // A given password always calls Login, even when logged in; its failure result is returned and
  // the record moves from kLoggedIn to kLoginFailed.
  EXPECT_EQ(Run(op::kLogin, 0, 0, std::string("wrong")), -7);
  EXPECT_EQ(library_->Calls(), std::vector<std::string>{"dsc_Login"});
  EXPECT_FALSE(record_->HasState(kLoggedIn));
  EXPECT_TRUE(record_->HasState(kLoginFailed));
}

TEST_F(OperationTest, LoginWithAnEmptyPasswordClearsTheProtectionBit) {
  SetAttached();
  // A successful login with an empty password must clear bit 0 of kernel_info byte 12.
  record_->settings.kernel_info[12] = 1;
  EXPECT_EQ(Run(op::kLogin, 0, 0, std::string()), 1);
  EXPECT_EQ(record_->settings.kernel_info[12] & 1, 0);
  EXPECT_TRUE(record_->HasState(kLoggedIn));
}

// --- Reads -------------------------------------------------------------------

TEST_F(OperationTest, AFailedReadLeavesTheRecordButTheTimeZoneRuleStillApplies) {
  SetAttached();
  std::strcpy(record_->settings.server_name, "kept");
  // A failing read returns the library's result and leaves the field; the scripted successful read
  // writes "from-device".
  library_->Script("dsc_GetName", -2);
  EXPECT_EQ(Run(op::kGetName), -2);
  EXPECT_STREQ(record_->settings.server_name, "kept");
  library_->Script("dsc_GetName", 1);
  EXPECT_EQ(Run(op::kGetName), 1);
  EXPECT_STREQ(record_->settings.server_name, "from-device");

  // tz_index starts at 0, which the operation turns into 23 even when GetTimeZone fails, while
  // tz_offset_s keeps its value.
  record_->settings.tz_offset_s = 7;
  library_->Script("dsc_GetTimeZone", -2);
  EXPECT_EQ(Run(op::kGetTimeZone), -2);
  EXPECT_EQ(record_->settings.tz_offset_s, 7);
  EXPECT_EQ(record_->settings.tz_index, 23u);  // index 0 becomes 23 whatever the result
}

// The monitor views take the record lock: no call may run under it.
TEST_F(OperationTest, NoLibraryCallRunsUnderTheRecordLock) {
  SetAttached();
  record_->runtime.port_monitored = 1;
  struct Row {
    std::uint32_t code;
    const char* function;
    std::int32_t arg2;
  };
  // arg2 is 1 only for the FIFO read; each row names the library function the code calls.
  const Row rows[] = {{op::kGetNetstat, "dsc_GetNetstat_ex", 0}, {op::kGetSerialFifo, "dsc_GetSerialFIFO", 1},
                      {op::kGetSerialInterface, "dsc_GetSerialInterface", 0},
                      {op::kGetLineStatus, "dsc_GetSerialLineStatus", 0},
                      {op::kGetDataCount, "dsc_GetSerialDataCount", 0}, {op::kGetName, "dsc_GetName", 0},
                      {op::kReadLog, "dsc_RecvLog", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    // Tells whether another thread could take the record lock while the library function ran.
    bool free = false;
    // During runs the hook inside the scripted call; the lock is tried from a new thread because
    // try_lock on a std::mutex the calling thread already owns is undefined behaviour.
    library_->During(row.function, [&] {
      std::thread reader([&] {
        free = record_->runtime.lock.try_lock();
        if (free) record_->runtime.lock.unlock();
      });
      reader.join();
    });
    EXPECT_EQ(Run(row.code, 0, row.arg2), 1);
    EXPECT_TRUE(free);
  }
}

// The baud rate travels as its index in the baud table; a rate the table
// lacks travels as 18. A per-port write of port p takes element p - 1, of
// port 0 element 0.
TEST_F(OperationTest, SerialSettingsSendTheBaudIndexOfTheirElement) {
  struct Probe : ScriptedLibrary {
    std::int32_t SetSerialIOCtl(std::int32_t, std::int32_t port, std::int32_t baud, std::uint8_t line,
                                std::uint8_t flow) override {
      sent = {port, baud, line, flow};
      return 1;
    }
    std::array<std::int32_t, 4> sent{};
  };
  auto probe = std::make_shared<Probe>();
  env_.library = probe;
  SetAttached();
  // 230400 is not in the baud table, so it travels as 18; 9600 in element 2 travels as index 12
  // when port 3 is written.
  work_->serial[0] = {230400, 0x03, 1, {}};
  work_->serial[2] = {9600, 0x07, 2, {}};
  // arg1 is the port; port 0 takes element 0.
  EXPECT_EQ(Run(op::kSetSerialIoCtl, 0), 1);
  EXPECT_EQ(probe->sent, (std::array<std::int32_t, 4>{0, 18, 0x03, 1}));
  EXPECT_EQ(Run(op::kSetSerialIoCtl, 3), 1);
  EXPECT_EQ(probe->sent, (std::array<std::int32_t, 4>{3, 12, 0x07, 2}));
  // Port 17 is refused with -5.
  EXPECT_EQ(Run(op::kSetSerialIoCtl, 17), -5);
}

// A read of all ports lands from element 0 on; a read of port p in element
// p - 1 only.
TEST_F(OperationTest, PortReadsLandInTheirElements) {
  struct Probe : ScriptedLibrary {
    std::int32_t GetOpMode(std::int32_t, std::int32_t port, std::int32_t* modes) override {
      // A read of all ports, port 0, fills four modes 10 to 13; a single port p fills only
      // modes[0], with 100 + p.
      if (port == 0) {
        for (int k = 0; k < 4; ++k) modes[k] = 10 + k;
      } else {
        modes[0] = 100 + port;
      }
      return 1;
    }
  };
  env_.library = std::make_shared<Probe>();
  SetAttached();
  EXPECT_EQ(Run(op::kGetOpMode, 0, 1), 1);
  EXPECT_EQ(record_->settings.op_mode[0], 10u);
  EXPECT_EQ(record_->settings.op_mode[3], 13u);
  // Port 3 lands in element 2 only; elements 0 and 3 keep the values of the first read.
  EXPECT_EQ(Run(op::kGetOpMode, 3, 1), 1);
  EXPECT_EQ(record_->settings.op_mode[2], 103u);
  EXPECT_EQ(record_->settings.op_mode[0], 10u);
  EXPECT_EQ(record_->settings.op_mode[3], 13u);
}

// --- Device log ----------------------------------------------------------------

TEST_F(OperationTest, LogLengthCountsEntriesAndIsCutToTheBuffer) {
  SetAttached();
  struct Case {
    std::int32_t total;
    std::uint32_t entries;
  };
  // The entry count is total / 64 with a partial entry dropped, capped at 1024: 645 bytes give 10
  // entries, 200000 bytes give 3125 cut to 1024, and 0 gives 0.
  for (const Case c : {Case{64 * 10 + 5, 10}, Case{200000, 1024}, Case{0, 0}}) {
    SCOPED_TRACE(c.total);
    // A fresh buffer before each read lets the check below see whether the operation replaced it.
    record_->runtime.log = std::make_unique<DeviceLogBuffer>();
    const DeviceLogBuffer* before = record_->runtime.log.get();
    library_->log_total = c.total;
    EXPECT_EQ(Run(op::kReadLog), 1);
    ASSERT_NE(record_->runtime.log, nullptr);
    // The read fills a new buffer and swaps it in, rather than writing into the one the record
    // held.
    EXPECT_NE(record_->runtime.log.get(), before);  // swapped in whole
    EXPECT_EQ(record_->runtime.log->length, c.entries);
    // The first byte the scripted RecvLog delivers.
    EXPECT_EQ(record_->runtime.log->bytes[0], 'L');
  }
}

TEST_F(OperationTest, ClearingTheLogDeviceDuringAReadFreesNothingInUse) {
  SetAttached();
  record_->runtime.log = std::make_unique<DeviceLogBuffer>();
  library_->log_total = 640;
  // The hook drops the record's log buffer under the record lock while RecvLog fills the
  // operation's own buffer; the read still succeeds and puts no buffer back.
  library_->During("dsc_RecvLog", [&] {
    std::lock_guard<std::mutex> guard(record_->runtime.lock);
    record_->runtime.log.reset();  // the GUI clears the log device
  });
  EXPECT_EQ(Run(op::kReadLog), 1);
  EXPECT_EQ(record_->runtime.log, nullptr);
}

// --- Read list ---------------------------------------------------------------

struct Collected : OperationListTarget {
  // Collects what the list generator emits, in order.
  void AddDevice(DevicePos pos) override { devices.push_back(pos); }
  void AddOperation(const ListedOperation& e) override { ops.push_back(e); }
  std::vector<DevicePos> devices;
  std::vector<ListedOperation> ops;
};

TEST(ReadListTest, TheWholeConfigurationInOrder) {
  auto device = std::make_unique<DeviceSettings>();
  // Two ports make the per-port entries the list adds by port number appear once per port, as code
  // 0x48 does with arg1 1 and 2.
  device->port_count = 2;
  Collected list;
  // Queues the read list for the device at position 4.
  QueueGetConfigOps(list, 4, *device);
  const std::vector<std::tuple<std::uint32_t, std::int32_t, std::int32_t>> expected = {
      {0x16, 0, 0}, {0x10, 0, 0}, {0x1a, 0, 0}, {0x1b, 0, 0}, {0x1c, 0, 0}, {0x19, 0, 0}, {0x22, 0, 0},
      {0x23, 0, 0}, {0x24, 0, 0}, {0x27, 0, 0}, {0x28, 0, 0}, {0x29, 0, 0}, {0x51, 0, 0}, {0x31, 0, 1},
      {0x32, 0, 1}, {0x34, 0, 1}, {0x37, 0, 1}, {0x61, 0, 0}, {0x62, 0, 0}, {0x63, 0, 0}, {0x41, 0, 1},
      {0x42, 0, 1}, {0x44, 0, 1}, {0x45, 0, 1}, {0x46, 0, 1}, {0x47, 0, 1}, {0x48, 1, 1}, {0x48, 2, 1},
      {0x49, 0, 1}, {0x52, 0, 0}, {0x53, 0, 1}, {0x25, 0, 0}};
  // The device is announced once before its operations.
  EXPECT_EQ(list.devices, std::vector<DevicePos>{4});
  ASSERT_EQ(list.ops.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list.ops[i].pos, 4);
    EXPECT_EQ(list.ops[i].code, std::get<0>(expected[i]));
    EXPECT_EQ(list.ops[i].arg1, std::get<1>(expected[i]));
    EXPECT_EQ(list.ops[i].arg2, std::get<2>(expected[i]));
    // Every entry is marked to be skipped after a failure.
    EXPECT_TRUE(list.ops[i].skip_after_failure);
  }
}

// Every function of the seam reaches its lvapi export in the real adapter:
// none falls back to the unbound default. Each is called with a handle
// that was never attached, which the library refuses before any exchange.
class BindingProbe : public LvapiLibrary {
 public:
  // Names of the seam functions that reached the unbound fallback.
  std::vector<std::string> unbound;

 protected:
  // Called in place of a function with no bound export; records the name and returns
  // kLibraryUnbound so the test can tell.
  std::int32_t Unbound(const char* function) override {
    unbound.emplace_back(function);
    return kLibraryUnbound;
  }
};

TEST(LvapiLibraryTest, EveryFunctionOfTheSeamIsBoundToItsExport) {
  // A handle never attached, so the library refuses each call before any exchange.
  constexpr std::int32_t kNoHandle = -1;
  _DS_INFO info{};
  // One static buffer of kDeviceLogBytes, 8-aligned so the 16- and 32-bit views below are aligned;
  // every pointer argument points into it.
  alignas(8) static std::uint8_t bytes[kDeviceLogBytes];
  void* buffer = bytes;
  auto* i32 = reinterpret_cast<std::int32_t*>(bytes);
  auto* u32 = reinterpret_cast<std::uint32_t*>(bytes);
  auto* u16 = reinterpret_cast<std::uint16_t*>(bytes);
  auto* u8 = bytes;
  auto* text = reinterpret_cast<char*>(bytes);
  // One entry per method, named by its export and called with the unattached handle and minimal
  // arguments.
  const std::pair<const char*, std::function<std::int32_t(DeviceLibrary&)>> calls[] = {
      {"Attach", [&](DeviceLibrary& l) { return l.Attach(nullptr, i32); }},
      {"Detach", [&](DeviceLibrary& l) { return l.Detach(kNoHandle); }},
      {"GetDSINFO", [&](DeviceLibrary& l) { return l.GetDSINFO(kNoHandle, &info); }},
      {"LibSetProc", [&](DeviceLibrary& l) { return l.LibSetProc(kNoHandle, DsProgressProc, 1); }},
      {"LibSetUpgTimeout", [&](DeviceLibrary& l) { return l.LibSetUpgTimeout(kNoHandle, 1); }},
      {"Locate", [&](DeviceLibrary& l) { return l.Locate(kNoHandle, 1); }},
      {"GetName", [&](DeviceLibrary& l) { return l.GetName(kNoHandle, text); }},
      {"GetFsInfo", [&](DeviceLibrary& l) { return l.GetFsInfo(kNoHandle, buffer); }},
      {"GetNetstat", [&](DeviceLibrary& l) { return l.GetNetstat(kNoHandle, 1, i32, buffer); }},
      {"GetNetstat_ex", [&](DeviceLibrary& l) { return l.GetNetstat_ex(kNoHandle, 1, i32, buffer); }},
      {"GetKernelInfo", [&](DeviceLibrary& l) { return l.GetKernelInfo(kNoHandle, buffer); }},
      {"GetConsole", [&](DeviceLibrary& l) { return l.GetConsole(kNoHandle, i32); }},
      {"GetTime", [&](DeviceLibrary& l) { return l.GetTime(kNoHandle, buffer); }},
      {"GetTimeServer", [&](DeviceLibrary& l) { return l.GetTimeServer(kNoHandle, text); }},
      {"GetTimeZone", [&](DeviceLibrary& l) { return l.GetTimeZone(kNoHandle, i32, i32); }},
      {"GetNetmask", [&](DeviceLibrary& l) { return l.GetNetmask(kNoHandle, 1, u32); }},
      {"GetGateway", [&](DeviceLibrary& l) { return l.GetGateway(kNoHandle, 1, u32); }},
      {"GetIPConfig", [&](DeviceLibrary& l) { return l.GetIPConfig(kNoHandle, 1, i32); }},
      {"GetIPLocation", [&](DeviceLibrary& l) { return l.GetIPLocation(kNoHandle, 1, buffer); }},
      {"GetIfConfig", [&](DeviceLibrary& l) { return l.GetIfConfig(kNoHandle, 1, i32, buffer); }},
      {"GetDNS", [&](DeviceLibrary& l) { return l.GetDNS(kNoHandle, 1, u32, u32); }},
      {"GetSNMP", [&](DeviceLibrary& l) { return l.GetSNMP(kNoHandle, buffer); }},
      {"GetMailAlert", [&](DeviceLibrary& l) { return l.GetMailAlert(kNoHandle, buffer); }},
      {"GetAlert", [&](DeviceLibrary& l) { return l.GetAlert(kNoHandle, u16, u16, u16); }},
      {"GetSerialIOCtl", [&](DeviceLibrary& l) { return l.GetSerialIOCtl(kNoHandle, 1, 1, buffer); }},
      {"GetSerialFIFO", [&](DeviceLibrary& l) { return l.GetSerialFIFO(kNoHandle, 1, 1, u8); }},
      {"GetSerialInterface", [&](DeviceLibrary& l) { return l.GetSerialInterface(kNoHandle, 1, 1, u8); }},
      {"GetSerialLineStatus", [&](DeviceLibrary& l) { return l.GetSerialLineStatus(kNoHandle, 1, u8); }},
      {"GetSerialDataCount", [&](DeviceLibrary& l) { return l.GetSerialDataCount(kNoHandle, 1, buffer); }},
      {"GetSerialPortName", [&](DeviceLibrary& l) { return l.GetSerialPortName(kNoHandle, 1, text); }},
      {"GetOpMode", [&](DeviceLibrary& l) { return l.GetOpMode(kNoHandle, 1, i32); }},
      {"GetDataPacking", [&](DeviceLibrary& l) { return l.GetDataPacking(kNoHandle, 1, buffer); }},
      {"GetInactivityTime", [&](DeviceLibrary& l) { return l.GetInactivityTime(kNoHandle, 1, u16); }},
      {"GetTCPAliveTime", [&](DeviceLibrary& l) { return l.GetTCPAliveTime(kNoHandle, 1, u16); }},
      {"GetDriverMode", [&](DeviceLibrary& l) { return l.GetDriverMode(kNoHandle, 1, u8); }},
      {"GetTCPServerMode", [&](DeviceLibrary& l) { return l.GetTCPServerMode(kNoHandle, 1, buffer); }},
      {"GetTCPClientMode", [&](DeviceLibrary& l) { return l.GetTCPClientMode(kNoHandle, 1, buffer); }},
      {"GetUDPMode", [&](DeviceLibrary& l) { return l.GetUDPMode(kNoHandle, 1, buffer); }},
      {"GetIPFilter", [&](DeviceLibrary& l) { return l.GetIPFilter(kNoHandle, 1, i32, buffer); }},
      {"GetPortAlert", [&](DeviceLibrary& l) { return l.GetPortAlert(kNoHandle, 1, u32); }},
      {"GetMaxDIO", [&](DeviceLibrary& l) { return l.GetMaxDIO(kNoHandle, i32); }},
      {"GetDIOMode", [&](DeviceLibrary& l) { return l.GetDIOMode(kNoHandle, 1, 1, i32); }},
      {"GetDIOState", [&](DeviceLibrary& l) { return l.GetDIOState(kNoHandle, 1, 1, i32); }},
      {"Login", [&](DeviceLibrary& l) { return l.Login(kNoHandle, ""); }},
      {"Logout", [&](DeviceLibrary& l) { return l.Logout(kNoHandle); }},
      {"SaveAndRestart", [&](DeviceLibrary& l) { return l.SaveAndRestart(kNoHandle); }},
      {"RetriveMailAcount", [&](DeviceLibrary& l) { return l.RetriveMailAcount(kNoHandle, text, text); }},
      {"SetName", [&](DeviceLibrary& l) { return l.SetName(kNoHandle, ""); }},
      {"SetPassword", [&](DeviceLibrary& l) { return l.SetPassword(kNoHandle, ""); }},
      {"SetConsole", [&](DeviceLibrary& l) { return l.SetConsole(kNoHandle, 1); }},
      {"SetTime", [&](DeviceLibrary& l) { return l.SetTime(kNoHandle, buffer); }},
      {"SetTimeServer", [&](DeviceLibrary& l) { return l.SetTimeServer(kNoHandle, ""); }},
      {"SetTimeZone", [&](DeviceLibrary& l) { return l.SetTimeZone(kNoHandle, 1, 1); }},
      {"SetIP", [&](DeviceLibrary& l) { return l.SetIP(kNoHandle, 1, 1u); }},
      {"SetNetmask", [&](DeviceLibrary& l) { return l.SetNetmask(kNoHandle, 1, 1u); }},
      {"SetGateway", [&](DeviceLibrary& l) { return l.SetGateway(kNoHandle, 1, 1u); }},
      {"SetIPConfig", [&](DeviceLibrary& l) { return l.SetIPConfig(kNoHandle, 1, 1); }},
      {"SetIPLocation", [&](DeviceLibrary& l) { return l.SetIPLocation(kNoHandle, 1, buffer); }},
      {"SetDNS", [&](DeviceLibrary& l) { return l.SetDNS(kNoHandle, 1, 1u, 1u); }},
      {"SetSNMP", [&](DeviceLibrary& l) { return l.SetSNMP(kNoHandle, buffer); }},
      {"SetMailAlert", [&](DeviceLibrary& l) { return l.SetMailAlert(kNoHandle, buffer); }},
      {"SetAlert", [&](DeviceLibrary& l) { return l.SetAlert(kNoHandle, buffer); }},
      {"SetSerialIOCtl", [&](DeviceLibrary& l) { return l.SetSerialIOCtl(kNoHandle, 1, 1, std::uint8_t{0}, std::uint8_t{0}); }},
      {"SetSerialFIFO", [&](DeviceLibrary& l) { return l.SetSerialFIFO(kNoHandle, 1, 1); }},
      {"SetSerialInterface", [&](DeviceLibrary& l) { return l.SetSerialInterface(kNoHandle, 1, 1); }},
      {"SetSerialPortName", [&](DeviceLibrary& l) { return l.SetSerialPortName(kNoHandle, 1, ""); }},
      {"SetOPMode", [&](DeviceLibrary& l) { return l.SetOPMode(kNoHandle, 1, 1); }},
      {"SetDataPacking", [&](DeviceLibrary& l) { return l.SetDataPacking(kNoHandle, 1, buffer); }},
      {"SetInactivityTime", [&](DeviceLibrary& l) { return l.SetInactivityTime(kNoHandle, 1, 1); }},
      {"SetTCPAlive", [&](DeviceLibrary& l) { return l.SetTCPAlive(kNoHandle, 1, 1); }},
      {"SetDriverMode", [&](DeviceLibrary& l) { return l.SetDriverMode(kNoHandle, 1, buffer); }},
      {"SetTCPSvrMode", [&](DeviceLibrary& l) { return l.SetTCPSvrMode(kNoHandle, 1, buffer); }},
      {"SetTCPCliMode", [&](DeviceLibrary& l) { return l.SetTCPCliMode(kNoHandle, 1, buffer); }},
      {"SetUDPMode", [&](DeviceLibrary& l) { return l.SetUDPMode(kNoHandle, 1, buffer); }},
      {"SetIPFilter", [&](DeviceLibrary& l) { return l.SetIPFilter(kNoHandle, 1, buffer); }},
      {"SetPortAlert", [&](DeviceLibrary& l) { return l.SetPortAlert(kNoHandle, 1, buffer); }},
      {"SetMailAcount", [&](DeviceLibrary& l) { return l.SetMailAcount(kNoHandle, "", ""); }},
      {"SetDIOMode", [&](DeviceLibrary& l) { return l.SetDIOMode(kNoHandle, 1, 1, i32); }},
      {"SetDIOState", [&](DeviceLibrary& l) { return l.SetDIOState(kNoHandle, 1, 1, i32); }},
      {"ClearLog", [&](DeviceLibrary& l) { return l.ClearLog(kNoHandle); }},
      {"Upgrade", [&](DeviceLibrary& l) { return l.Upgrade(kNoHandle, ""); }},
      {"UpgradeFile", [&](DeviceLibrary& l) { return l.UpgradeFile(kNoHandle, ""); }},
      {"Upgrade_WebKernel", [&](DeviceLibrary& l) { return l.Upgrade_WebKernel(kNoHandle, "", buffer); }},
      {"RecvLog", [&](DeviceLibrary& l) { return l.RecvLog(kNoHandle, buffer, 1, i32); }},
  };
  BindingProbe probe;
  for (const auto& [name, call] : calls) {
    // Cleared before each call so no call sees what an earlier one wrote.
    std::memset(bytes, 0, sizeof bytes);
    // Any result other than kLibraryUnbound counts as bound.
    EXPECT_NE(call(probe), kLibraryUnbound) << name;
  }
  // The message is streamed only when the check fails, so front is read only when the list is not
  // empty.
  EXPECT_TRUE(probe.unbound.empty()) << probe.unbound.front();
  EXPECT_EQ(std::size(calls), 84u);  // every method of DeviceLibrary
}

}  // namespace
}  // namespace lv::core
