// lvadmin's windows against devsim on loopback (LV_LOCAL_ADDRS=127.0.0.1):
// the search window closes itself when the search ends, and a broadcast
// search from the main window fills the device view with the emulated
// devices' model names and addresses, through the real job queue, workers
// and device-control library.
#include <arpa/inet.h>

#include <QTest>
#include <chrono>
#include <cstring>
#include <thread>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/forms/enum_form.h"
#include "lvadmin/ui/presenters/list_search_source.h"
#include "tests/ui/devsim_window_fixture.h"

namespace lv::ui {
namespace {

constexpr int kDevices = 3;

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

}  // namespace
}  // namespace lv::ui
