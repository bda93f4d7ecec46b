// lvadmin's windows against devsim on loopback (LV_LOCAL_ADDRS=127.0.0.1):
// the search window closes itself when the search ends, a broadcast
// search from the main window fills the device view with the emulated
// devices' model names and addresses, through the real job queue, workers
// and device-control library, and a search the user stops keeps the status
// count with the rows shown.
#include <arpa/inet.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/texts/safe_format.h"
#include "lvadmin/ui/forms/enum_form.h"
#include "lvadmin/ui/presenters/list_search_source.h"
#include "lvapi/lvapi.h"
#include "platform/time/time_constants.h"
#include "tests/ui/devsim_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

constexpr int kDevices = 3;

// The library's search window and rounds for a while; its defaults again
// at the end.
class SearchOptions {
 public:
  SearchOptions(std::int32_t window_ms, std::int32_t rounds) { dsc_SetSearchOpt(window_ms, rounds); }
  ~SearchOptions() {
    dsc_SetSearchOpt(static_cast<std::int32_t>(timing::Scaled(timing::kLvapiSearchWindow).count()), 5);
  }
  SearchOptions(const SearchOptions&) = delete;
  SearchOptions& operator=(const SearchOptions&) = delete;
};

class DevsimSearchTest : public test::DevsimWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDevices(kDevices));
    // Device 0 has a password: its kernel information says so.
    engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) {
      std::strcpy(s.password, "secret");
      s.kernel.flags |= 1;
    });
  }
  // The model name and address the view should show for device i.
  std::pair<std::string, std::string> Expected(int i) const {
    const devsim::Device& d = engine_->Devices()[static_cast<std::size_t>(i)];
    std::uint32_t id = 0;
    std::uint16_t type = 0;
    std::memcpy(&id, d.id_bytes.data(), 4);
    std::memcpy(&type, d.type_bytes.data(), 2);
    return {core::ModelName(id, type), core::IpText(d.addr, false)};
  }
};

TEST_F(DevsimSearchTest, SearchWindowClosesItselfWhenTheSearchEnds) {
  ListSearchSource source(core.List());
  EnumForm form(source, 0xffffffffu);
  const int result = form.exec();  // returns only once the window closed itself
  EXPECT_EQ(result, kResultSucceeded);
  EXPECT_TRUE(source.SearchFinished());
  EXPECT_EQ(core.List().FoundCount(), static_cast<std::size_t>(kDevices));
  EXPECT_EQ(form.List()->topLevelItemCount(), kDevices);
}

TEST_F(DevsimSearchTest, BroadcastSearchFillsTheDeviceViewWithModelsAndAddresses) {
  ShowWindow();
  Trigger("m_addsvr_action");
  form_->MessageTimerTick();

  uikit::TkTListView* view = form_->DeviceView();
  ASSERT_EQ(view->topLevelItemCount(), kDevices);
  std::vector<std::pair<std::string, std::string>> shown;
  const std::string locked_address = Expected(0).second;
  for (int r = 0; r < kDevices; ++r) {
    const QTreeWidgetItem* row = view->topLevelItem(r);
    shown.emplace_back(row->text(1).toStdString(), row->text(3).toStdString());
    EXPECT_EQ(row->text(0).toInt(), r + 1);
    // The kernel information read after the search fills the lock status.
    EXPECT_EQ(row->text(4), shown.back().second == locked_address ? "Lock " : "") << shown.back().second;
  }
  for (int i = 0; i < kDevices; ++i) {
    const auto expected = Expected(i);
    EXPECT_FALSE(expected.first.empty());
    EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end())
        << expected.first << " " << expected.second;
  }
  // The message log names the search's outcome; no read failed.
  auto* log = form_->findChild<QTreeWidget*>("m_msg_view");
  ASSERT_NE(log, nullptr);
  bool found_entry = false;
  for (int r = 0; r < log->topLevelItemCount(); ++r) {
    const QString text = log->topLevelItem(r)->text(1) + " " + log->topLevelItem(r)->text(2);
    EXPECT_FALSE(text.contains("Fail")) << text.toStdString();
    found_entry = found_entry || text.contains("Found");
  }
  EXPECT_TRUE(found_entry);
  EXPECT_TRUE(boxes.shown.empty());
  form_->close();
  EXPECT_TRUE(core.IsShutDown());
}

// The user stops a broadcast search once its window lists the devices,
// with Stop or with Esc. While it runs, the managed list is already emptied
// but the device view still shows the last result: the status count
// describes the rows shown. After the stop the view shows what the search
// had found, and the count follows it; the search sent no further round.
TEST_F(DevsimSearchTest, AStoppedSearchKeepsTheStatusCountWithTheRowsShown) {
  // A search long enough to stop while it runs (the tests' scaled search
  // ends within a tenth of a second): twenty rounds of 300 ms.
  const SearchOptions long_search(300, 20);
  ShowWindow();
  auto* bar = form_->findChild<QLabel*>("m_func_bar");
  ASSERT_NE(bar, nullptr);
  uikit::TkTListView* view = form_->DeviceView();
  const auto count_text = [](int n) { return "Configuration - " + std::to_string(n) + " Lorvane Module(s)"; };
  struct Way {
    const char* name;
    std::function<void(EnumForm&)> stop;
  };
  const Way ways[] = {
      {"Stop",
       [](EnumForm& search) { QTest::mouseClick(search.findChild<QPushButton*>("m_stop_enum"), Qt::LeftButton); }},
      {"Esc", [](EnumForm& search) { QTest::keyClick(&search, Qt::Key_Escape); }},
  };
  std::uint8_t mac = 0x21;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Two devices of an earlier search that are not on the network now.
    for (const char* ip : {"127.0.2.1", "127.0.2.2"}) test::AddManagedDevice(core.List(), ip, mac++);
    form_->RefreshDeviceView();
    const int rows_before = view->topLevelItemCount();
    ASSERT_EQ(static_cast<std::size_t>(rows_before), core.List().ManagedCount());
    engine_->Log().Clear();
    bool mid_way = false;
    std::size_t rounds_at_stop = 0;
    test::WhenModal<EnumForm>([&](EnumForm& search) {
      ASSERT_TRUE(test::WaitUntil([&] { return search.List()->topLevelItemCount() == kDevices; },
                                  std::chrono::seconds(20)));
      mid_way = !core.List().SearchFinished();
      form_->MessageTimerTick();
      EXPECT_EQ(core.List().ManagedCount(), 0u);
      EXPECT_EQ(view->topLevelItemCount(), rows_before);
      EXPECT_EQ(bar->text().toStdString(), count_text(rows_before));
      rounds_at_stop = engine_->Log().Received(1).size();
      way.stop(search);
      EXPECT_EQ(search.result(), kResultSearchStopped);
    });
    Trigger("m_addsvr_action");
    EXPECT_TRUE(mid_way) << "the search had ended before the stop";
    // A stopped search ends at its next callback, at the latest when the
    // round it was in ends; it sends no further round.
    EXPECT_LE(engine_->Log().Received(1).size(), rounds_at_stop + 1);
    form_->MessageTimerTick();
    EXPECT_EQ(core.List().ManagedCount(), static_cast<std::size_t>(kDevices));
    ASSERT_EQ(view->topLevelItemCount(), kDevices);
    for (int r = 0; r < kDevices; ++r) EXPECT_TRUE(view->topLevelItem(r)->text(3).startsWith("127.0.1."));
    EXPECT_EQ(bar->text().toStdString(), count_text(kDevices));
  }
  EXPECT_TRUE(boxes.shown.empty());
}

// A site with more device servers than one search lists: the search lists
// 512, and at its end its window and the message log say that it stopped
// at its limit (the window waits for its button, like one that names
// devices that did not answer).
using DevsimPlantTest = test::DevsimWindowTest;

TEST_F(DevsimPlantTest, ASearchThatMeetsItsLimitSaysSo) {
  constexpr int kPlant = 600;
  constexpr int kLimit = 512;
  ASSERT_NO_FATAL_FAILURE(StartDevices(kPlant));
  ShowWindow();
  std::string note;
  int listed = 0;
  test::WhenModal<EnumForm>([&](EnumForm& search) {
    // The end of the search: the window either waits with its button
    // turned into Close, or has closed itself.
    test::WaitUntil([&] { return search.StopButton()->text() == "&Close" || !search.isVisible(); },
                    std::chrono::seconds(30));
    note = search.Note()->text().toStdString();
    listed = search.List()->topLevelItemCount();
    if (search.isVisible()) QTest::mouseClick(search.StopButton(), Qt::LeftButton);
  });
  Trigger("m_addsvr_action");
  EXPECT_EQ(listed, kLimit);
  EXPECT_EQ(note, core::FormatNumbers(core.Texts().GetDialogMessageText(603), {kLimit}));
  form_->MessageTimerTick();
  EXPECT_EQ(form_->DeviceView()->topLevelItemCount(), kLimit);
  auto* log = form_->findChild<QTreeWidget*>("m_msg_view");
  ASSERT_NE(log, nullptr);
  std::vector<std::string> entries;
  for (int r = 0; r < log->topLevelItemCount(); ++r) entries.push_back(log->topLevelItem(r)->text(2).toStdString());
  const std::vector<std::string> expected = {
      core.Texts().GetLogMessageText(1003) + " 512",
      core.Texts().GetLogMessageText(1024) + " 512",
  };
  EXPECT_EQ(entries, expected);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace lv::ui
