// The Server Monitor and Port Monitor logic over the real device list and
// COM mapping lists, with a scripted view, job port and timer: the timer's
// phases (at once, 500 ms, the period; a new period after Settings; any
// stored period gives a sane interval), the poll plans, the row texts and
// styles, the compare handlers, and the commands (Go, Stop, Add and Load
// Configured COM Port starting what they add while running, on both
// monitors; Remove keeping the monitor running; Settings).
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/monitor_controller.h"
#include "tests/ui/device_lists.h"
#include "tests/ui/fake_add_devices.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/fake_services.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

using std::chrono::milliseconds;
using test::Device;
namespace op = core::op;

// A timer on a clock the test moves: firing calls on_fire, whose tick sets
// the next interval like the real handler.
class FakeTimer : public MonitorTimer {
 public:
  // The due time is reset only while the timer runs, so a new interval counts from the current
  // clock and not from the last firing. A stopped timer just stores the value, and Start later
  // counts from it.
  void SetInterval(milliseconds interval) override {
    interval_ = interval;
    if (active_) due_ = now_ + interval;
  }
  milliseconds Interval() const override { return interval_; }
  void Start() override {
    active_ = true;
    due_ = now_ + interval_;
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }
  // Moves the clock; every tick due on the way fires in order.
  void Advance(milliseconds span) {
    const milliseconds end = now_ + span;
    while (active_ && due_ <= end) {
      // The next due time is set from the old interval before on_fire runs. A tick that calls
      // SetInterval then re-arms it from now_, so the handler's new interval wins. Example: Go at
      // 0 with 500 ms gives a firing at 500; the tick sets 3000, and the next firing is at 3500.
      now_ = due_;
      due_ = now_ + interval_;
      on_fire();
    }
    now_ = end;
  }
  // Set in SetUp to call the monitor's Tick.
  std::function<void()> on_fire;

 private:
  milliseconds now_{0};
  // The next firing time; it has meaning only while active_ is true.
  milliseconds due_{0};
  milliseconds interval_{0};
  bool active_ = false;
};

// The list view: rows with their checks and selection; the written texts
// and styles by data.
class FakeRowsView : public MonitorRowsView {
 public:
  // Clearing the rows here means a new column set never shows rows built for the old one. Open
  // therefore calls Fill right after ShowColumns.
  void ShowColumns(const std::vector<int>& numbers) override {
    columns = numbers;
    rows.clear();
  }
  void SetRows(const std::vector<MonitorViewRow>& new_rows) override { rows = new_rows; }
  // The controller reads rows back through this, so a test sets checked or selected on view.rows
  // before Go, SetChecked or Remove.
  std::vector<MonitorViewRow> Rows() const override { return rows; }
  // Texts and styles are keyed by each row's data, not by its position. A row that is not written
  // keeps its last entry, and writes counts the calls.
  void WriteRows(const std::vector<MonitorRow>& written) override {
    for (const MonitorRow& row : written) {
      texts[row.data] = row.texts;
      styles[row.data] = row.style;
    }
    ++writes;
  }
  std::vector<int> columns;
  std::vector<MonitorViewRow> rows;
  std::map<int, std::vector<std::string>> texts;
  std::map<int, RowStyle> styles;
  int writes = 0;
};

class ScriptedSettingsDialog : public MonitorSettingsDialog {
 public:
  // The values are recorded before any answer edits them, so shown holds what the controller
  // offered. With no answer set, the values are left untouched and false stands for Cancel.
  bool RunMonitorSettings(MonitorSettingsValues& values) override {
    shown.push_back(values);
    if (!answer) return false;
    answer(values);
    return true;
  }
  std::vector<MonitorSettingsValues> shown;
  std::function<void(MonitorSettingsValues&)> answer;  // none: Cancel
};

// DeviceLists supplies the list and com objects that the helpers below use.
class MonitorTest : public ::testing::Test, public test::DeviceLists {
 protected:
  void SetUp() override {
    // These are defaults; a test that needs other items or periods changes them before it calls
    // Open.
    settings.SvrMonItems = {0, 2, 1, 3};
    settings.PortMonItems = {0, 2, 1, 3, 4, 5};
    settings.SvrMonPeriod = 3;
    settings.PortMonPeriod = 3;
    // With logging on, LogTexts can see the "Monitor Started." and "Monitor Stopped." entries.
    log.SetEnabled(true);
    // The lambda reads monitor at each firing, so after a second Open the timer drives the new
    // controller.
    timer.on_fire = [this] { monitor->Tick(); };
  }

  // Assigning monitor destroys any earlier controller. ShowColumns runs before Fill because it
  // clears the view's rows.
  MonitorController& Open(MonitorKind kind) {
    monitor = std::make_unique<MonitorController>(
        kind, MonitorServices{list, jobs, com, core::ProcessTexts(), settings, log, boxes, add_dialog, settings_dialog},
        view, timer);
    monitor->ShowColumns();
    monitor->Fill();
    return *monitor;
  }
  // Monitored and PortMonitored first make the device known, then add its stored info to the
  // server or port monitor list, and return the DevicePos they are given.
  core::DevicePos Known(const char* ip, std::uint8_t mac) { return list.FindOrAddDevice(Device(ip, mac)).pos; }
  core::DevicePos Monitored(const char* ip, std::uint8_t mac) {
    return list.AddMonitoredDevice(list.Records().InfoAt(Known(ip, mac)));
  }
  core::DevicePos PortMonitored(const char* ip, std::uint8_t mac) {
    return list.AddPortMonitoredDevice(list.Records().InfoAt(Known(ip, mac)));
  }
  core::DeviceRecord& Record(core::DevicePos pos) { return *list.Records().At(pos); }
  // Both values are written under the record's runtime lock, the one the PortRowTexts test also
  // holds around its record edits. Only the first port's alive value is set.
  void SetAlive(core::DevicePos pos, bool alive) {
    std::lock_guard<std::mutex> guard(Record(pos).runtime.lock);
    Record(pos).runtime.monitor.last_server_alive = alive ? 1 : 0;
    Record(pos).runtime.monitor.last_port_alive[0] = alive ? 1 : 0;
  }
  // The polls queued so far, from the job port.
  std::vector<MonitorPoll> Polls() const {
    std::vector<MonitorPoll> polls;
    // Builds one poll per queued job, in queue order, so the result compares directly with the
    // plan vectors below.
    for (const auto& job : jobs.jobs) polls.push_back({job->pos, job->code, job->arg1});
    return polls;
  }
  // Counts queued jobs with one op code. With one device and the default items, each tick adds
  // exactly one kernel info poll, so the count counts ticks.
  std::size_t PollsOf(std::uint32_t code) const {
    return static_cast<std::size_t>(std::count_if(jobs.jobs.begin(), jobs.jobs.end(),
                                                  [code](const core::JobPtr& job) { return job->code == code; }));
  }
  std::vector<std::string> LogTexts() {
    // New entries reach Rows only after ShowNewEntries, so it must run before the texts are read.
    log.ShowNewEntries();
    std::vector<std::string> texts;
    for (const core::LogRow& row : log.Rows()) texts.push_back(row.text);
    return texts;
  }
  // Builds a stored mapping with one port from DefaultMappedPort, then overrides its enabled byte.
  // The MAC byte is 0.
  _SVRCOMINFO ComEntry(const char* ip, std::uint16_t com_index, bool enabled) {
    _SVRCOMINFO entry{};
    entry.info = Device(ip, 0);
    entry.port_count = 1;
    entry.ports[0] = commap::DefaultMappedPort(com_index);
    entry.ports[0].enabled = enabled ? 1 : 0;
    return entry;
  }

  test::FakeJobs jobs;
  core::ProgramSettings settings;
  core::TDsMessage log{core::ProcessTexts()};
  test::ScriptedBoxes boxes;
  test::FakeAddDevices add_dialog;
  ScriptedSettingsDialog settings_dialog;
  FakeRowsView view;
  FakeTimer timer;
  // Members are destroyed in reverse order, so the controller goes before the view and timer it
  // was built on.
  std::unique_ptr<MonitorController> monitor;
};

// Traced: Go polls at 0 and arms 500 ms. The tick at 500 polls again and sets 3000 ms (period 3 ×
// 1000). Later ticks come at 3500 and 6500.
TEST_F(MonitorTest, GoPollsAtOnceThenAfter500MsThenEveryPeriod) {
  Monitored("127.0.1.1", 1);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  m.Go();
  EXPECT_TRUE(m.Running());
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 1u);  // at once
  timer.Advance(milliseconds(499));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 1u);
  timer.Advance(milliseconds(1));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 2u);  // 500 ms after the first
  EXPECT_EQ(timer.Interval(), milliseconds(3000));
  timer.Advance(milliseconds(2999));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 2u);
  timer.Advance(milliseconds(1));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 3u);
  timer.Advance(milliseconds(3000));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 4u);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Monitor Started."});

  // Settings with another period while running: the count starts again
  // with the new period.
  timer.Advance(milliseconds(1000));
  // Settings runs at 7500 ms. Because the timer is active, the new 7000 ms interval counts from
  // 7500, so the next poll comes at 14500 and the one after at 21500.
  settings_dialog.answer = [](MonitorSettingsValues& v) { v.period = "7"; };
  m.Settings();
  EXPECT_EQ(settings.SvrMonPeriod, 7);
  EXPECT_EQ(timer.Interval(), milliseconds(7000));
  timer.Advance(milliseconds(6999));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 4u);
  timer.Advance(milliseconds(1));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 5u);
  timer.Advance(milliseconds(7000));
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 6u);
  EXPECT_TRUE(m.Running());
}

TEST_F(MonitorTest, AStoredPeriodOfAnySizeGivesASaneInterval) {
  Monitored("127.0.1.1", 1);
  // Zero, a negative value, 86401 and INT32_MAX all yield a 3000 ms interval after the 500 ms
  // tick. INT32_MAX × 1000 would not fit in 32 bits.
  for (std::int32_t period : {0, -5, 86401, 2147483647}) {
    settings.SvrMonPeriod = period;
    MonitorController& m = Open(MonitorKind::kServerMonitor);
    m.Go();
    timer.Advance(milliseconds(500));
    EXPECT_EQ(timer.Interval(), milliseconds(3000)) << period;
    // Each round stops the monitor before the next Open replaces the controller.
    m.Stop();
  }
  // A period the dialog hands back that is no number at all is 3 s.
  settings.SvrMonPeriod = 5;
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  // "ab" is rejected by DecimalNumber (see the last test), so 3 is stored. The interval is set
  // even though the monitor is stopped.
  settings_dialog.answer = [](MonitorSettingsValues& v) { v.period = "ab"; };
  m.Settings();
  EXPECT_EQ(settings.SvrMonPeriod, 3);
  EXPECT_EQ(timer.Interval(), milliseconds(3000));
  EXPECT_FALSE(m.Running());  // a stopped monitor stays stopped
}

struct PlanCase {
  const char* name;
  std::vector<std::int32_t> items;
  std::vector<MonitorPoll> expected;
};

TEST(MonitorPollPlanTest, PortPlansFollowTheItems) {
  // A row is read as {device position, port number, checked}. Every plan starts with a 0x16 poll
  // for each checked row's device.
  const std::vector<PortPollRow> one{{4, 0, true}};
  const std::vector<PlanCase> cases = {
      {"identity only", {0, 1, 2, 3}, {{4, 0x16, 0}}},
      {"op mode", {4}, {{4, 0x16, 0}, {4, 0x41, 0}}},
      {"connection", {6}, {{4, 0x16, 0}, {4, 0x14, 0}, {4, 0x41, 0}, {4, 0x47, 0}, {4, 0x48, 1}, {4, 0x49, 0}}},
      {"remote ip and op mode: one 0x41", {7, 4}, {{4, 0x16, 0}, {4, 0x14, 0}, {4, 0x41, 0}, {4, 0x47, 0}, {4, 0x48, 1}, {4, 0x49, 0}}},
      {"serial", {8}, {{4, 0x16, 0}, {4, 0x31, 0}, {4, 0x32, 0}, {4, 0x34, 0}, {4, 0x37, 0}}},
      {"line status", {9}, {{4, 0x16, 0}, {4, 0x35, 0}}},
      {"traffic items: one count read", {10, 11, 12, 13}, {{4, 0x16, 0}, {4, 0x36, 0}}},
      {"com number", {14}, {{4, 0x16, 0}}},
  };
  // Polls shared by several items are queued once per device. Items 7 and 4 both need 0x41, yet
  // the plan holds one 0x41 poll.
  for (const PlanCase& c : cases) EXPECT_EQ(PortPollPlan(c.items, one), c.expected) << c.name;

  // Per checked row; the client mode of each port by its own number.
  const std::vector<PortPollRow> rows{{4, 0, true}, {4, 1, true}, {5, 0, false}};
  // A second port of device 4 adds only its own 0x48 poll, with arg 2 (port number plus one). The
  // unchecked row at position 5 adds nothing.
  EXPECT_EQ(PortPollPlan({7}, rows),
            (std::vector<MonitorPoll>{{4, 0x16, 0}, {4, 0x14, 0}, {4, 0x41, 0}, {4, 0x47, 0}, {4, 0x48, 1},
                                      {4, 0x49, 0}, {4, 0x48, 2}}));
  // A plan whose only row is unchecked is empty, whatever the items.
  EXPECT_TRUE(PortPollPlan({5, 6, 8}, {{5, 0, false}}).empty());
}

TEST(MonitorPollPlanTest, TheServerPollsOnlyWhileAliveIsAnItem) {
  // Each device gets one 0x16 poll, and only when item 3 is in the list. A repeated 3 still gives
  // one poll per device, and an empty item list gives none.
  EXPECT_EQ(ServerPollPlan({0, 2, 1, 3}, {2, 7}), (std::vector<MonitorPoll>{{2, 0x16, 0}, {7, 0x16, 0}}));
  EXPECT_EQ(ServerPollPlan({3, 3}, {2}), (std::vector<MonitorPoll>{{2, 0x16, 0}}));
  EXPECT_TRUE(ServerPollPlan({0, 1, 2, 4}, {2, 7}).empty());
  EXPECT_TRUE(ServerPollPlan({}, {2}).empty());
}

TEST_F(MonitorTest, WithoutAliveNoPollsButTheRowsRefresh) {
  settings.SvrMonItems = {0, 2, 1};
  const core::DevicePos pos = Monitored("127.0.1.1", 1);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  m.Go();
  // Without item 3 no job is ever queued, yet Tick still rewrites the row texts. Ticks fall at
  // 500, 3500, 6500 and 9500 ms.
  timer.Advance(milliseconds(10000));
  EXPECT_TRUE(jobs.jobs.empty());
  ASSERT_EQ(view.texts[0], (std::vector<std::string>{"1", "LV-7210S", "00:60:E9:00:00:01", "127.0.1.1"}));
  // A changed address shows at the next tick.
  _DS_INFO moved = list.Records().InfoAt(pos);
  moved.reach_ip = inet_addr("127.0.1.9");
  // The change is made in the record only. The tick at 12500 ms, inside the next 3000 ms advance,
  // rewrites the row.
  list.Records().UpdateInfo(pos, moved);
  timer.Advance(milliseconds(3000));
  EXPECT_EQ(view.texts[0][3], "127.0.1.9");
}

TEST_F(MonitorTest, RowsAreGreyWhileStoppedBlackWhileAliveBoldRedWhileNot) {
  const core::DevicePos a = Monitored("127.0.1.1", 1);
  const core::DevicePos b = Monitored("127.0.1.2", 2);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  // Rows are grey before Go.
  EXPECT_EQ(view.styles[0], RowStyle::kGrey);
  EXPECT_EQ(view.styles[1], RowStyle::kGrey);
  m.Go();
  EXPECT_EQ(Record(a).runtime.server_monitored.load(), 1);
  EXPECT_EQ(view.styles[0], RowStyle::kBlack);  // a start counts as alive
  EXPECT_EQ(view.texts[0][4], "Alive");
  SetAlive(b, false);
  timer.Advance(milliseconds(500));
  // b's stored not-alive value turns its row bold red at the first tick. Row a stays black.
  EXPECT_EQ(view.styles[1], RowStyle::kBoldRed);
  EXPECT_EQ(view.texts[1][4], "Not Alive");
  EXPECT_EQ(view.styles[0], RowStyle::kBlack);
  m.Stop();
  EXPECT_FALSE(m.Running());
  EXPECT_EQ(view.styles[0], RowStyle::kGrey);
  EXPECT_EQ(view.styles[1], RowStyle::kGrey);
  EXPECT_EQ(Record(a).runtime.server_monitored.load(), 0);
  // Stop cancels jobs per device in monitor list order, clears each monitored flag and greys every
  // row.
  EXPECT_EQ(jobs.cancelled, (std::vector<core::DevicePos>{a, b}));
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Monitor Started.", "Monitor Stopped."}));
}

TEST_F(MonitorTest, AnUncheckedPortRowIsNotPolledAndIsGreyWhileRunning) {
  // Item 9 needs a 0x35 poll (see the line status plan case), so each checked row queues 0x16 and
  // 0x35.
  settings.PortMonItems = {0, 3, 5, 9};
  const core::DevicePos a = PortMonitored("127.0.1.1", 1);
  const core::DevicePos b = PortMonitored("127.0.1.2", 2);
  MonitorController& m = Open(MonitorKind::kPortMonitor);
  ASSERT_EQ(view.rows.size(), 2u);
  // An unchecked row is still started and its texts still written, but it is not polled and is
  // drawn grey.
  view.rows[1].checked = false;  // the user unticks b's port
  m.Go();
  EXPECT_EQ(Record(b).runtime.port_monitored.load(), 1);
  EXPECT_EQ(list.PortMonitorRows()[1]->checked, 0);  // the byte the saved targets keep
  EXPECT_EQ(Polls(), (std::vector<MonitorPoll>{{a, 0x16, 0}, {a, 0x35, 0}}));
  EXPECT_EQ(view.styles[0], RowStyle::kBlack);
  EXPECT_EQ(view.styles[1], RowStyle::kGrey);
  EXPECT_EQ(view.texts[1], (std::vector<std::string>{"2", "LV-7210S", "1", "Alive", "rts,dtr,cts,dsr,dcd"}));

  // Checked again: polled from the next tick on, drawn as its device is.
  view.rows[1].checked = true;
  // SetChecked redraws the row at once. Its polls only begin at the next tick, so the jobs are
  // cleared and the 500 ms tick then polls both devices.
  m.SetChecked(1, true);
  EXPECT_EQ(view.styles[1], RowStyle::kBlack);
  jobs.jobs.clear();
  timer.Advance(milliseconds(500));
  EXPECT_EQ(Polls(), (std::vector<MonitorPoll>{{a, 0x16, 0}, {a, 0x35, 0}, {b, 0x16, 0}, {b, 0x35, 0}}));
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Port Monitor Started."});
}

TEST_F(MonitorTest, PortRowTextsComeFromTheRecordUnderItsLock) {
  settings.PortMonItems = {3, 4, 8, 10, 11, 12, 13};
  const core::DevicePos pos = PortMonitored("127.0.1.1", 1);
  {
    core::DeviceRecord& r = Record(pos);
    std::lock_guard<std::mutex> guard(r.runtime.lock);
    r.settings.op_mode[0] = 10;
    // The controller shows these serial values as "19200,E,8,1,RTS/CTS".
    r.settings.serial[0] = core::SerialIoCtl{19200, 3 | 24, 1, {}};
    core::MonitorFigures& m = r.runtime.monitor;
    m.counters[0][0] = 12;
    m.counters[0][1] = 34;
    m.total_a[0] = 500;
    m.total_b[0] = 600;
    // Rates are cut, not rounded: 10.9 shows as "10" and 7.5 as "7".
    m.average_rate_a[0] = 10.9f;
    m.average_rate_b[0] = 2.2f;
    m.current_rate_a[0] = 7.5f;
    m.current_rate_b[0] = 0.0f;
  }
  Open(MonitorKind::kPortMonitor);
  // Seven items give eight numbers: a leading column, then one per item in item order.
  EXPECT_EQ(view.columns, (std::vector<int>{10, 25, 16, 19, 21, 22, 23, 24}));
  EXPECT_EQ(view.texts[0], (std::vector<std::string>{"1", "1", "TCP Server Mode", "19200,E,8,1,RTS/CTS", "12/34",
                                                     "500/600", "10/2", "7/0"}));
}

TEST_F(MonitorTest, TheComColumnShowsTheCommittedMapping) {
  settings.SvrMonItems = {4};
  settings.PortMonItems = {14};
  Monitored("127.0.1.1", 1);
  Monitored("127.0.1.2", 2);
  Monitored("127.0.1.3", 3);
  PortMonitored("127.0.1.1", 1);
  PortMonitored("127.0.1.2", 2);
  PortMonitored("127.0.1.3", 3);
  com.AddStoredComEntry(ComEntry("127.0.1.1", 4, true));   // COM5
  com.AddStoredComEntry(ComEntry("127.0.1.2", 6, false));  // mapped, disabled
  Open(MonitorKind::kServerMonitor);
  // The server monitor lists a device's enabled COM ports, each followed by a comma. A disabled
  // mapping gives an empty text, and no mapping gives "---".
  EXPECT_EQ(view.texts[0][1], "COM5,");
  EXPECT_EQ(view.texts[1][1], "");
  EXPECT_EQ(view.texts[2][1], "---");
  Open(MonitorKind::kPortMonitor);
  EXPECT_EQ(view.texts[0][1], "COM5");
  EXPECT_EQ(view.texts[1][1], "(Disabled)");
  EXPECT_EQ(view.texts[2][1], "---");
  // Sorted by COM number: unmapped and disabled ports count as 0.
  EXPECT_GT(monitor->Compare(0, 1, 1), 0);
  EXPECT_EQ(monitor->Compare(1, 2, 1), 0);
}

TEST_F(MonitorTest, RemoveWhileRunningKeepsRunning) {
  const core::DevicePos a = Monitored("127.0.1.1", 1);
  const core::DevicePos b = Monitored("127.0.1.2", 2);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  m.Go();
  view.rows[0].selected = true;
  // Removing a's selected row clears its monitored flag and cancels its jobs, but the monitor
  // keeps running and b is redrawn black.
  m.Remove();
  EXPECT_TRUE(m.Running());
  EXPECT_EQ(list.MonitorList(), std::vector<core::DevicePos>{b});
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(Record(a).runtime.server_monitored.load(), 0);
  EXPECT_EQ(sink.cancelled, std::vector<core::DevicePos>{a});
  EXPECT_EQ(view.styles[0], RowStyle::kBlack);
  jobs.jobs.clear();
  timer.Advance(milliseconds(500));
  // The next tick polls only b.
  EXPECT_EQ(Polls(), (std::vector<MonitorPoll>{{b, 0x16, 0}}));

  // Removed while stopped: stays stopped.
  m.Stop();
  view.rows[0].selected = true;
  // Removing the last row while stopped leaves an empty list and a stopped monitor.
  m.Remove();
  EXPECT_FALSE(m.Running());
  EXPECT_TRUE(list.MonitorList().empty());
  EXPECT_TRUE(view.rows.empty());
}

TEST_F(MonitorTest, TargetsAddedWhileRunningAreStartedAndPolledAtOnce) {
  Monitored("127.0.1.1", 1);
  const core::DevicePos b = Known("127.0.1.2", 2);
  const core::DevicePos c = Known("127.0.1.3", 3);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  m.Go();
  // At 2000 ms the interval is 3000, with the next firing due at 3500.
  timer.Advance(milliseconds(2000));
  // A start counts as alive, so these stored not-alive values must not show once b and c are
  // started.
  SetAlive(b, false);  // as an earlier, stopped monitor left them
  SetAlive(c, false);
  add_dialog.answer = test::TickAndOk(list, com, boxes, {b, c});
  jobs.jobs.clear();
  // Add starts b and c and queues polls at once. It also sets a 500 ms interval so the new devices
  // get their second poll soon.
  m.Add();
  ASSERT_EQ(add_dialog.calls.size(), 1u);
  EXPECT_EQ(add_dialog.calls[0].mode, AddDevicesMode::kMonitor);
  EXPECT_EQ(add_dialog.calls[0].kind, MonitorKind::kServerMonitor);
  ASSERT_EQ(view.rows.size(), 3u);
  const std::vector<MonitorPoll> polls = Polls();
  for (core::DevicePos pos : {b, c}) {
    EXPECT_EQ(Record(pos).runtime.server_monitored.load(), 1) << pos;
    EXPECT_NE(std::find(polls.begin(), polls.end(), MonitorPoll{pos, 0x16, 0}), polls.end()) << pos;
  }
  EXPECT_EQ(view.styles[1], RowStyle::kBlack);
  EXPECT_EQ(view.styles[2], RowStyle::kBlack);
  // Their second poll 500 ms later, then the period.
  EXPECT_EQ(timer.Interval(), milliseconds(500));
  timer.Advance(milliseconds(500));
  // Add queued a poll for all three devices and the 500 ms tick queued three more, 6 in all. The
  // interval then returns to the 3000 ms period.
  EXPECT_EQ(PollsOf(op::kGetKernelInfo), 6u);
  EXPECT_EQ(timer.Interval(), milliseconds(3000));

  // Cancelled: nothing changes.
  add_dialog.answer = nullptr;
  m.Add();
  EXPECT_EQ(view.rows.size(), 3u);
}

TEST_F(MonitorTest, PortTargetsAddedWhileStoppedWaitForGo) {
  const core::DevicePos a = Known("127.0.1.1", 1);
  MonitorController& m = Open(MonitorKind::kPortMonitor);
  add_dialog.answer = test::TickAndOk(list, com, boxes, {a});
  // While stopped, Add only adds the row; the device is not started and nothing is polled.
  m.Add();
  EXPECT_EQ(add_dialog.calls[0].kind, MonitorKind::kPortMonitor);
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_FALSE(m.Running());
  EXPECT_EQ(Record(a).runtime.port_monitored.load(), 0);
  EXPECT_TRUE(jobs.jobs.empty());
}

TEST_F(MonitorTest, LoadConfiguredComPortsAddsTheMappedServersAndStartsThemWhileRunning) {
  Monitored("127.0.1.1", 1);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  m.Go();
  // An already monitored server gets no box and is not added again.
  com.AddStoredComEntry(ComEntry("127.0.1.1", 1, true));  // already monitored
  com.AddStoredComEntry(ComEntry("127.0.1.0", 2, true));  // not a host address
  com.AddStoredComEntry(ComEntry("127.0.1.5", 3, true));
  com.AddStoredComEntry(ComEntry("127.0.1.255", 4, true));
  com.AddStoredComEntry(ComEntry("127.0.1.6", 5, true));
  jobs.jobs.clear();
  m.LoadConfiguredComPorts();
  // The .0 and .255 entries each raise an "Invalid IP Address." error box. A final information box
  // follows, so there are three boxes for five entries.
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
  EXPECT_EQ(boxes.shown[0].text, "Invalid IP Address.");
  EXPECT_EQ(boxes.shown[1].text, "Invalid IP Address.");
  EXPECT_EQ(boxes.shown[2].kind, BoxKind::kInformation);
  EXPECT_EQ(boxes.shown[2].text, "Load Configured COM Port completed.");
  ASSERT_EQ(list.MonitorList().size(), 3u);
  ASSERT_EQ(view.rows.size(), 3u);
  const std::vector<MonitorPoll> polls = Polls();
  // Indices 1 and 2 are the two loaded servers, after the one monitored before Go.
  for (std::size_t i = 1; i < 3; ++i) {
    const core::DevicePos pos = list.MonitorList()[i];
    const _DS_INFO info = list.Records().InfoAt(pos);
    // Bit 0 of flags is set on each loaded record.
    EXPECT_EQ(info.flags & 1, 1);  // made as found by unicast
    EXPECT_EQ(Record(pos).runtime.server_monitored.load(), 1);
    EXPECT_NE(std::find(polls.begin(), polls.end(), MonitorPoll{pos, 0x16, 0}), polls.end());
  }
  EXPECT_EQ(view.texts[1][3], "127.0.1.5");
  EXPECT_TRUE(m.Running());
}

TEST_F(MonitorTest, ThePortMonitorStartsWhatAddAndLoadConfiguredComPortBringWhileRunning) {
  settings.PortMonItems = {0, 3, 5, 9};
  const core::DevicePos a = PortMonitored("127.0.1.1", 1);
  const core::DevicePos b = Known("127.0.1.2", 2);
  MonitorController& m = Open(MonitorKind::kPortMonitor);
  m.Go();
  // Add runs at 2000 ms, with the 3000 ms period armed.
  timer.Advance(milliseconds(2000));

  add_dialog.answer = test::TickAndOk(list, com, boxes, {b});
  jobs.jobs.clear();
  m.Add();
  ASSERT_EQ(add_dialog.calls.size(), 1u);
  EXPECT_EQ(add_dialog.calls[0].kind, MonitorKind::kPortMonitor);
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_EQ(Record(b).runtime.port_monitored.load(), 1);
  // Add polls every checked row, a included, at once, then arms 500 ms.
  EXPECT_EQ(Polls(), (std::vector<MonitorPoll>{{a, 0x16, 0}, {a, 0x35, 0}, {b, 0x16, 0}, {b, 0x35, 0}}));
  EXPECT_EQ(timer.Interval(), milliseconds(500));

  com.AddStoredComEntry(ComEntry("127.0.1.0", 2, true));  // not a host address
  com.AddStoredComEntry(ComEntry("127.0.1.5", 3, true));
  jobs.jobs.clear();
  m.LoadConfiguredComPorts();
  // One error box for the .0 address, then the completion box.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Invalid IP Address.");
  EXPECT_EQ(boxes.shown[1].text, "Load Configured COM Port completed.");
  ASSERT_EQ(list.PortMonitorList().size(), 3u);
  const core::DevicePos loaded = list.PortMonitorList()[2];
  // The loaded device is the third port monitor entry, with the reach address taken from the
  // mapping.
  EXPECT_EQ(list.Records().InfoAt(loaded).reach_ip, Device("127.0.1.5", 0).reach_ip);
  EXPECT_EQ(Record(loaded).runtime.port_monitored.load(), 1);
  const std::vector<MonitorPoll> polls = Polls();
  EXPECT_NE(std::find(polls.begin(), polls.end(), MonitorPoll{loaded, 0x16, 0}), polls.end());
  EXPECT_EQ(timer.Interval(), milliseconds(500));

  m.Stop();
  // Stop clears the flag of a device started by the load too.
  EXPECT_EQ(Record(loaded).runtime.port_monitored.load(), 0);
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Port Monitor Started.", "Port Monitor Stopped."}));
}

TEST_F(MonitorTest, SettingsCopiesEverythingBackOnlyOnOk) {
  Monitored("127.0.1.1", 1);
  settings.MonMusicFile = "old.wav";
  settings.SaveMonList = false;
  settings.SvrMonAliveLog = true;
  settings.PortMonAliveLog = true;
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  // With no answer set, the dialog cancels and the stored items stay as they were.
  m.Settings();  // cancelled
  ASSERT_EQ(settings_dialog.shown.size(), 1u);
  const MonitorSettingsValues& in = settings_dialog.shown[0];
  EXPECT_FALSE(in.is_port);
  EXPECT_EQ(in.items, (std::vector<std::int32_t>{0, 2, 1, 3}));
  // The period reaches the dialog as text and is parsed back only on OK.
  EXPECT_EQ(in.period, "3");
  EXPECT_EQ(in.music_file, "old.wav");
  EXPECT_EQ(settings.SvrMonItems, (std::vector<std::int32_t>{0, 2, 1, 3}));

  settings_dialog.answer = [](MonitorSettingsValues& v) {
    v.items = {3, 4};
    v.event_window = true;
    v.music = true;
    v.music_file = "new.wav";
    v.alive_log = false;
    v.period = "12";
    v.save_list = true;
  };
  m.Settings();
  EXPECT_EQ(settings.SvrMonItems, (std::vector<std::int32_t>{3, 4}));
  EXPECT_TRUE(settings.MonEventWindow);
  EXPECT_TRUE(settings.MonMusic);
  EXPECT_EQ(settings.MonMusicFile, "new.wav");
  EXPECT_FALSE(settings.SvrMonAliveLog.load());
  // Only the alive log flag of the monitor being edited is written back.
  EXPECT_TRUE(settings.PortMonAliveLog.load());  // the other monitor's own flag
  EXPECT_FALSE(settings.SavePortMonList);
  EXPECT_EQ(settings.SvrMonPeriod, 12);
  EXPECT_TRUE(settings.SaveMonList);
  // Items {3, 4} rebuild the columns at once: a leading column and one per item.
  EXPECT_EQ(view.columns, (std::vector<int>{10, 15, 40}));
  // Never started, so the row shows "Not Alive" with no style change, and "---" as it has no
  // mapping.
  EXPECT_EQ(view.texts[0], (std::vector<std::string>{"1", "Not Alive", "---"}));  // never started
  // A new period is applied to the timer even while stopped.
  EXPECT_EQ(timer.Interval(), milliseconds(12000));
}

TEST_F(MonitorTest, EqualKeysCompareEqualSoTheirOrderIsKept) {
  // Columns are row number, then items 1, 10 and 0, so column 1 is the address, 2 the traffic
  // count and 3 the model text.
  settings.PortMonItems = {1, 10, 0};
  for (std::uint8_t mac = 1; mac <= 4; ++mac) PortMonitored("127.0.1.1", mac);  // one address, four devices
  {
    core::DeviceRecord& r = Record(list.PortMonitorRows()[1]->pos);
    std::lock_guard<std::mutex> guard(r.runtime.lock);
    // Only row 1 gets a nonzero first counter, 9.
    r.runtime.monitor.counters[0][0] = 9;
  }
  MonitorController& m = Open(MonitorKind::kPortMonitor);
  for (int column : {1, 3}) {  // the address, the model text
    EXPECT_EQ(m.Compare(0, 2, column), 0) << column;
    EXPECT_EQ(m.Compare(2, 0, column), 0) << column;
  }
  // Traffic items by their numbers, three-way.
  EXPECT_EQ(m.Compare(0, 2, 2), 0);
  EXPECT_LT(m.Compare(0, 1, 2), 0);
  EXPECT_GT(m.Compare(1, 0, 2), 0);
  // A stable sort by the address keeps the rows in their order, both ways.
  std::vector<int> order{0, 1, 2, 3};
  // Compare returns 0 for equal keys, so stable_sort keeps the rows in place. Negating the result
  // for a descending sort keeps them in place too.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m.Compare(a, b, 1) < 0; });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return -m.Compare(a, b, 1) < 0; });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  // By traffic, descending: the busy row first, the others as they were.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return -m.Compare(a, b, 2) < 0; });
  // Descending by traffic puts row 1 (9) first. Rows 0, 2 and 3 tie at 0 and keep their order.
  EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(MonitorTest, AddressesCompareAsNumbers) {
  settings.SvrMonItems = {1};
  Monitored("127.0.1.10", 1);
  Monitored("127.0.1.9", 2);
  MonitorController& m = Open(MonitorKind::kServerMonitor);
  // Addresses compare as numbers, so .10 sorts after .9, where a text compare would put it first.
  EXPECT_GT(m.Compare(0, 1, 1), 0);  // .10 after .9
  EXPECT_LT(m.Compare(1, 0, 1), 0);
  // Column 0 compares the row numbers.
  EXPECT_LT(m.Compare(0, 1, 0), 0);  // "No"
}

TEST(MonitorNumbersTest, DecimalNumbers) {
  EXPECT_EQ(DecimalNumber("12"), 12);
  EXPECT_EQ(DecimalNumber("-1"), -1);
  EXPECT_EQ(DecimalNumber("+7"), 7);
  // Rejected inputs: empty text, letters, trailing text, a leading space, a lone sign, two signs,
  // and a value too large for the result.
  for (const char* bad : {"", "ab", "1a", " 1", "+", "+-1", "99999999999"}) {
    EXPECT_FALSE(DecimalNumber(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace lv::ui
