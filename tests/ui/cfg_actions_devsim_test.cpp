// Configure, Export, Import, Upgrade Firmware and Assign IP from the main
// window (offscreen), through the real job queue, workers, device-control
// library and windows, against devsim devices on loopback with management
// sessions. Devices 0 and 5 are of one model.
#include <arpa/inet.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/forms/assign_ip_form.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/cfg_small_forms.h"
#include "lvadmin/ui/forms/enum_form.h"
#include "lvadmin/ui/forms/load_stat_form.h"
#include "lvadmin/ui/forms/file_select_form.h"
#include "lvadmin/ui/forms/status_form.h"
#include "lvadmin/uikit/keyboard_twins.h"
#include "platform/time/time_constants.h"
#include "tests/ui/devsim_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

using namespace std::chrono_literals;

constexpr int kDevices = 6;
constexpr int kFirst = 0;
constexpr int kSameModel = 5;

using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An "*FRM" image: magic, 60 bytes, the two section descriptors (type,
// offset, length; little-endian), then the sections' data.
Bytes FrmImage(const Bytes& first, const Bytes& second) {
  Bytes image{'*', 'F', 'R', 'M'};
  image.resize(64, 0);
  std::uint32_t offset = 96;
  const std::pair<std::uint16_t, const Bytes*> sections[] = {{1, &first}, {2, &second}};
  for (const auto& [type, data] : sections) {
    PutLe(image, type, 2);
    PutLe(image, 0, 2);
    PutLe(image, offset, 4);
    PutLe(image, static_cast<std::uint32_t>(data->size()), 4);
    PutLe(image, 0, 4);
    offset += static_cast<std::uint32_t>(data->size());
  }
  image.insert(image.end(), first.begin(), first.end());
  image.insert(image.end(), second.begin(), second.end());
  return image;
}

Bytes Pattern(std::size_t size, int seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + seed) % 251);
  return bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CfgActionsDevsimTest : public test::DevsimWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDevices(kDevices));
    std::vector<int> all(kDevices);
    std::iota(all.begin(), all.end(), 0);
    ASSERT_NO_FATAL_FAILURE(StartSessions(all));
    ShowWindow();
    form_->SetFileChooser(chooser_);
    Search();
    ASSERT_EQ(form_->DeviceView()->topLevelItemCount(), kDevices);
  }

  void Search() {
    form_->FindAction("m_addsvr_action")->trigger();
    form_->MessageTimerTick();
  }
  // Selects the rows of the devices at these addresses (text of column 3).
  void Select(const std::vector<std::string>& addresses) {
    uikit::TkTListView* view = form_->DeviceView();
    view->clearSelection();
    for (int r = 0; r < view->topLevelItemCount(); ++r) {
      QTreeWidgetItem* row = view->topLevelItem(r);
      const std::string shown = row->text(3).toStdString();
      if (std::find(addresses.begin(), addresses.end(), shown) != addresses.end()) row->setSelected(true);
    }
    ASSERT_EQ(form_->SelectedDevices().size(), addresses.size());
  }
  std::string AddressOf(int device) const { return core::IpText(engine_->AddressOf(device), false); }
  void SelectDevices(std::initializer_list<int> devices) {
    std::vector<std::string> addresses;
    for (int d : devices) addresses.push_back(AddressOf(d));
    Select(addresses);
  }
  // The command's action, which must be enabled, then the log's drain.
  void Command(const char* action) {
    QAction* a = form_->FindAction(action);
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
    form_->MessageTimerTick();
  }
  // The file selection dialog that comes next: "Browse" gives path, then OK.
  void ChooseNext(const std::string& path) {
    chooser_.answer = path;
    test::WhenModal<FileSelectForm>([](FileSelectForm& f) {
      f.Button1->click();
      f.m_okbtn->click();
    });
  }
  // The devices are away for their restart after a write list.
  void WaitForRestart() { QTest::qWait(static_cast<int>(timing::Scaled(timing::kDevsimRestart).count()) + 300); }
  std::vector<std::string> LogTexts() {
    form_->MessageTimerTick();
    std::vector<std::string> texts;
    for (const core::LogRow& row : core.Messages().Rows()) texts.push_back(row.text);
    return texts;
  }
  int CountLog(const std::string& prefix) {
    int n = 0;
    for (const std::string& text : LogTexts()) n += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::string Temp(const std::string& name) { return ::testing::TempDir() + "/cfg_actions_" + name; }

  test::ScriptedChooser chooser_;
};

TEST_F(CfgActionsDevsimTest, ConfigureTwoDevicesWritesTheNewNameToBoth) {
  SelectDevices({kFirst, kSameModel});
  test::WhenModal<CfgForm>([](CfgForm& f) {
    f.ModifyBox(kTagName)->click();
    f.m_svr_name->setText("bench-7");
    f.m_okbtn->click();
  });
  Command("m_cfg_action");
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                                "You selected more than one Lorvane, configuration will be applied to all selected "
                                "LV. Continue?",
                                "Configuration is applied ok."}));
  EXPECT_STREQ(engine_->Settings(kFirst).name, "bench-7");
  EXPECT_STREQ(engine_->Settings(kSameModel).name, "bench-7");
  EXPECT_STREQ(engine_->Settings(1).name, "LV-7220S-2");  // not selected
  EXPECT_EQ(CountLog("Configuration Changed:"), 2);

  // A second Configure, after the restart, reads and shows the new name.
  WaitForRestart();
  boxes.shown.clear();
  SelectDevices({kSameModel});
  QString shown;
  test::WhenModal<CfgForm>([&](CfgForm& f) {
    shown = f.m_svr_name->text();
    f.m_cancelbtn->click();
  });
  uikit::TkTListView* view = form_->DeviceView();
  emit view->itemDoubleClicked(view->selectedItems().front(), 0);  // a double click on the row
  EXPECT_EQ(shown, "bench-7");
  EXPECT_TRUE(boxes.shown.empty());
}

// Configuration > Network with the gateway "300.1.2.3" used to end with
// "Configuration is applied ok." and the device's gateway read
// 255.255.255.255 after its restart; an accessible-IP rule "999.1.1.1" gave
// the device the rule ffffffff. Now each dialog refuses the address naming
// the field and stays open, and nothing reaches the device.
TEST_F(CfgActionsDevsimTest, AnAddressThatIsNoAddressIsRefusedAndTheDeviceKeepsItsSettings) {
  const devsim::model::DeviceSettings before = engine_->Settings(kFirst);
  ASSERT_EQ(before.interfaces[0].gateway, inet_addr("127.0.0.1"));
  SelectDevices({kFirst});
  bool cfg_stayed_open = false, rule_stayed_open = false;
  test::WhenModal<CfgForm>([&](CfgForm& f) {
    f.ModifyBox(kTagNetwork)->click();
    f.m_gateway->setText("300.1.2.3");
    f.m_okbtn->click();
    cfg_stayed_open = f.isVisible();
    f.ModifyBox(kTagIpFilter)->click();
    f.m_ipfilter_list->setCurrentItem(f.m_ipfilter_list->topLevelItem(0));
    test::WhenModal<IpFilterForm>([&](IpFilterForm& rule) {
      rule.m_ip->setText("999.1.1.1");
      rule.m_okbtn->click();
      rule_stayed_open = rule.isVisible();
      rule.done(2);  // Cancel
    });
    f.m_ipfilter_set->click();
    f.m_cancelbtn->click();
  });
  Command("m_cfg_action");
  EXPECT_TRUE(cfg_stayed_open);
  EXPECT_TRUE(rule_stayed_open);
  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{"Invalid IP Address.\nGateway", "Invalid IP Address.\nRule 1, IP Address"}));
  EXPECT_EQ(CountLog("Configuration Changed:"), 0);
  const devsim::model::DeviceSettings after = engine_->Settings(kFirst);
  EXPECT_EQ(after.interfaces[0].gateway, before.interfaces[0].gateway);
  EXPECT_EQ(std::memcmp(after.ip_filter, before.ip_filter, sizeof before.ip_filter), 0);
}

// Configure right after a write, while the device restarts, used to end
// with "Load Configuration Fail."; a broadcast search in that time missed
// the device without a word. Now the job list says the device restarts and
// tries its read until it answers, and the search window names the known
// device that did not answer.
TEST_F(CfgActionsDevsimTest, RightAfterAWriteTheReadWaitsForTheRestartAndTheSearchSaysWhoDidNotAnswer) {
  SelectDevices({kFirst});
  test::WhenModal<CfgForm>([](CfgForm& f) {
    f.ModifyBox(kTagName)->click();
    f.m_svr_name->setText("restarted-1");
    f.m_okbtn->click();
  });
  Command("m_cfg_action");
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Configuration is applied ok."});
  boxes.shown.clear();

  // At once a broadcast search: the device is away.
  QStringList missing_rows;
  QString note;
  test::WhenModal<EnumForm>([&](EnumForm& search) {
    auto* timer = new QTimer(&search);
    QObject::connect(timer, &QTimer::timeout, [&search, &missing_rows, &note] {
      if (search.StopButton()->text() != "&Close") return;
      for (int r = 0; r < search.List()->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* row = search.List()->topLevelItem(r);
        if (row->text(0).isEmpty()) missing_rows << row->text(3);
      }
      note = search.Note()->text();
      search.StopButton()->click();
    });
    timer->start(10);
  });
  Command("m_addsvr_action");
  EXPECT_EQ(missing_rows, QStringList{AddressOf(kFirst).c_str() + QString(" (restarting)")});
  EXPECT_TRUE(note.startsWith("1 known Lorvane(s) did not answer")) << note.toStdString();

  // Configure the other device of the list at once after its own write.
  SelectDevices({kSameModel});
  test::WhenModal<CfgForm>([](CfgForm& f) {
    f.ModifyBox(kTagName)->click();
    f.m_svr_name->setText("restarted-5");
    f.m_okbtn->click();
  });
  Command("m_cfg_action");
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Configuration is applied ok."});
  boxes.shown.clear();
  QString restart_note;
  auto* watch = new QTimer(form_.get());
  QObject::connect(watch, &QTimer::timeout, [&restart_note] {
    if (auto* window = qobject_cast<LoadStatForm*>(QApplication::activeModalWidget())) {
      if (window->RestartNote()->isVisible()) restart_note = window->RestartNote()->text();
    }
  });
  watch->start(5);
  QString shown;
  test::WhenModal<CfgForm>([&](CfgForm& f) {
    shown = f.m_svr_name->text();
    f.m_cancelbtn->click();
  });
  Command("m_cfg_action");
  watch->stop();
  EXPECT_TRUE(boxes.shown.empty()) << boxes.Last();
  EXPECT_EQ(shown, "restarted-5");
  EXPECT_EQ(restart_note.toStdString(),
            "LV-7210S (" + AddressOf(kSameModel) + ") is restarting: waiting for it to answer.");
}

// Fault: Enter on a device row did nothing, though a double click on it
// configures the selected devices.
TEST_F(CfgActionsDevsimTest, EnterOnADeviceRowConfiguresAsADoubleClickDoes) {
  SelectDevices({kFirst});
  uikit::TkTListView* view = form_->DeviceView();
  QApplication::setActiveWindow(form_.get());
  view->setFocus();
  view->setCurrentItem(view->selectedItems().front(), 0, QItemSelectionModel::NoUpdate);
  ASSERT_TRUE(view->hasFocus());
  bool opened = false;
  test::WhenModal<CfgForm>([&](CfgForm& f) {
    opened = true;
    f.m_cancelbtn->click();
  });
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_TRUE(opened);
}

TEST_F(CfgActionsDevsimTest, ExportThenImportWithTheAddressUntickedCopiesTheSettings) {
  engine_->ModifySettings(kFirst, [](devsim::model::DeviceSettings& s) {
    std::strcpy(s.name, "source-unit");
    std::strcpy(s.time_server, "127.0.0.123");
    s.console = 1;
    std::strcpy(s.snmp.texts[0], "private");
    s.interfaces[0].location_period = 30;
    s.ports[0].baud = 115200;
    std::strcpy(s.ports[0].name, "line-A");
    s.alert[1] = 5;
    // Values the dialog keeps as they are: a zone's own offset (GMT+1) and
    // an authentication flag of 0 or 1.
    s.time_zone[0] = 3600;
    s.time_zone[1] = 24;
    s.mail.value = 1;
  });
  const std::string exported = Temp("device0");  // saved as device0.txt
  std::remove((exported + ".txt").c_str());
  SelectDevices({kFirst});
  ChooseNext(exported);
  Command("m_export_action");
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Export Configuration OK."});
  const std::string file0 = ReadFile(exported + ".txt");
  ASSERT_NE(file0.find("Server Name=source-unit\r\n"), std::string::npos);

  boxes.shown.clear();
  SelectDevices({kSameModel});
  bool ip_ticked = false;
  test::WhenModal<CfgForm>([&](CfgForm& f) {
    ip_ticked = f.ModifyBox(kTagIp)->isChecked();
    f.ModifyBox(kTagIp)->click();  // the address stays device 5's
    f.m_okbtn->click();
  });
  ChooseNext(exported + ".txt");
  Command("m_import_action");
  EXPECT_TRUE(ip_ticked);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Import Configuration OK."});
  EXPECT_EQ(engine_->AddressOf(kSameModel), inet_addr("127.0.1.6"));
  EXPECT_EQ(engine_->Settings(kSameModel).interfaces[0].ip, inet_addr("127.0.1.6"));
  WaitForRestart();

  boxes.shown.clear();
  const std::string exported5 = Temp("device5");
  std::remove((exported5 + ".txt").c_str());
  SelectDevices({kSameModel});
  ChooseNext(exported5);
  Command("m_export_action");
  ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Export Configuration OK."});
  // Line by line the same, apart from the identity and the address.
  std::istringstream a(file0), b(ReadFile(exported5 + ".txt"));
  std::string line_a, line_b;
  int compared = 0;
  while (std::getline(a, line_a)) {
    ASSERT_TRUE(std::getline(b, line_b)) << "device 5's file ends before " << line_a;
    ++compared;
    if (line_a.rfind("MAC Address=", 0) == 0 || line_a.rfind("IP Address=", 0) == 0) {
      EXPECT_NE(line_a, line_b);
      continue;
    }
    EXPECT_EQ(line_a, line_b);
  }
  EXPECT_FALSE(std::getline(b, line_b)) << line_b;
  EXPECT_GT(compared, 60);

  // A file that cannot be written: the error names it, and no 106.
  boxes.shown.clear();
  ChooseNext(Temp("missing-folder/device"));
  Command("m_export_action");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
  EXPECT_NE(boxes.shown[0].text.find(Temp("missing-folder/device.txt")), std::string::npos);
  EXPECT_EQ(boxes.shown[0].text.find("Export Configuration OK."), std::string::npos);
}

// --- Enter on a focused Cancel ------------------------------------------------

// Tab from where the dialog put the focus until target has it, as a user
// does before pressing Enter there.
void TabTo(QDialog& dialog, QWidget* target) {
  QApplication::setActiveWindow(&dialog);
  for (int i = 0; i < 400 && QApplication::focusWidget() != target; ++i) {
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at != nullptr ? at : &dialog, Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), target) << "Tab never reached " << target->objectName().toStdString();
}

// Presses Cancel in every modal window of type W that comes up while it
// lives, and counts them.
template <typename W>
class CancelsWindows {
 public:
  explicit CancelsWindows(std::function<void(W&)> cancel) {
    QObject::connect(&timer_, &QTimer::timeout, [this, cancel] {
      if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget()); window != nullptr && window != last_) {
        last_ = window;
        ++count;
        cancel(*window);
      }
    });
    timer_.start(10);
  }
  int count = 0;

 private:
  QTimer timer_;
  QPointer<W> last_;
};

// Fault: Enter on a focused Cancel pressed the dialog's OK. Configuration
// applied the new name and restarted the device ("Configuration is applied
// ok."), Upgrade Firmware started the upload, Export wrote the file. Now
// Cancel cancels, and the device, read back through the job queue, keeps
// its settings.
TEST_F(CfgActionsDevsimTest, EnterOnAFocusedCancelWritesNothing) {
  uikit::InstallDialogEnterKeys(*qApp);  // as the program's start does
  const std::string name_before = engine_->Settings(kFirst).name;
  SelectDevices({kFirst});
  test::WhenModal<CfgForm>([](CfgForm& f) {
    f.ModifyBox(kTagName)->click();
    f.m_svr_name->setFocus();
    f.m_svr_name->selectAll();
    QTest::keyClicks(f.m_svr_name, "cancelled-name");
    TabTo(f, f.m_cancelbtn);
    QTest::keyClick(f.m_cancelbtn, Qt::Key_Return);
  });
  Command("m_cfg_action");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.Last();
  EXPECT_EQ(CountLog("Configuration Changed:"), 0);

  // Read back: a second Configure reads the device and shows its name.
  QString shown;
  test::WhenModal<CfgForm>([&](CfgForm& f) {
    shown = f.m_svr_name->text();
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  Command("m_cfg_action");
  EXPECT_EQ(shown.toStdString(), name_before);
  EXPECT_EQ(engine_->Settings(kFirst).name, name_before);

  // Upgrade Firmware: a path typed, Cancel focused, Enter.
  const std::string image = Temp("never-sent.rom");
  const Bytes bytes = FrmImage(Pattern(500, 7), Pattern(100, 8));
  std::ofstream(image, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  CancelsWindows<StatusForm> uploads([](StatusForm& status) { status.CancelButton()->click(); });
  test::WhenModal<FileSelectForm>([&](FileSelectForm& f) {
    f.firmname->setFocus();
    QTest::keyClicks(f.firmname, QString::fromStdString(image));
    TabTo(f, f.m_cancelbtn);
    QTest::keyClick(f.m_cancelbtn, Qt::Key_Return);
  });
  Command("m_upgrade_action");
  EXPECT_EQ(uploads.count, 0) << "the upload started";
  EXPECT_TRUE(sessions_->Uploads().empty());
  EXPECT_EQ(CountLog("Firmware Updated:"), 0);

  // Export: a path typed, then Enter on Browse (the chooser, answered
  // Cancel) and on Cancel: no file.
  const std::string exported = Temp("never-written");
  std::remove((exported + ".txt").c_str());
  chooser_.answer.reset();
  chooser_.asked.clear();
  CancelsWindows<LoadStatForm> reads([](LoadStatForm& window) { QTest::keyClick(&window, Qt::Key_Escape); });
  test::WhenModal<FileSelectForm>([&](FileSelectForm& f) {
    f.firmname->setFocus();
    QTest::keyClicks(f.firmname, QString::fromStdString(exported));
    TabTo(f, f.Button1);
    QTest::keyClick(f.Button1, Qt::Key_Return);
    EXPECT_TRUE(f.isVisible());
    TabTo(f, f.m_cancelbtn);
    QTest::keyClick(f.m_cancelbtn, Qt::Key_Return);
  });
  Command("m_export_action");
  EXPECT_EQ(chooser_.asked.size(), 1u) << "Enter on Browse opens the chooser";
  EXPECT_EQ(reads.count, 0) << "the export read the device";
  EXPECT_FALSE(std::ifstream(exported + ".txt").good()) << "the file was written";
  EXPECT_TRUE(boxes.shown.empty()) << boxes.Last();
}

class CfgUpgradeDevsimTest : public CfgActionsDevsimTest {
 protected:
  std::string WriteImage(const std::string& name, const Bytes& bytes) {
    const std::string path = Temp(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Runs the upgrade; `while_open` sees the status window on every 10 ms
  // poll until it returns true, which closes the window with its button.
  void RunUpgrade(const std::string& image, const std::function<bool(StatusForm&)>& close_when) {
    ChooseNext(image);
    test::WhenModal<StatusForm>([this, close_when](StatusForm& status) {
      auto* timer = new QTimer(&status);
      QObject::connect(timer, &QTimer::timeout, [this, timer, &status, close_when] {
        for (int r = 0; r < status.List()->topLevelItemCount(); ++r) {
          seen_.insert(status.List()->topLevelItem(r)->text(4).toStdString());
        }
        if (close_when(status)) {
          timer->stop();
          status.CancelButton()->click();
        }
      });
      timer->start(10);
    });
    Command("m_upgrade_action");
  }
  static bool Finished(StatusForm& status) { return status.CancelButton()->text() == "&Close"; }
  std::vector<std::string> Statuses(const StatusForm& status) const {
    std::vector<std::string> texts;
    for (int r = 0; r < status.List()->topLevelItemCount(); ++r) {
      texts.push_back(status.List()->topLevelItem(r)->text(4).toStdString());
    }
    return texts;
  }
  std::set<std::string> seen_;
};

TEST_F(CfgUpgradeDevsimTest, AValidImageReachesBothDevicesWithProgressAndOk) {
  // A flash time long enough for the window to show the writing.
  devsim::session::SessionFaultPlan slow_flash;
  slow_flash.flash_ms = 300;
  for (int d : {kFirst, kSameModel}) sessions_->SetFaults(d, slow_flash);
  const Bytes kernel = Pattern(3000, 1);
  const Bytes web = Pattern(1000, 2);
  SelectDevices({kFirst, kSameModel});
  std::vector<std::string> final_texts;
  RunUpgrade(WriteImage("valid.rom", FrmImage(kernel, web)), [&](StatusForm& status) {
    if (!Finished(status)) return false;
    final_texts = Statuses(status);
    return true;
  });
  EXPECT_EQ(final_texts, (std::vector<std::string>{"OK", "OK"}));
  EXPECT_TRUE(std::any_of(seen_.begin(), seen_.end(),
                          [](const std::string& s) { return s.rfind("Write Flash - ", 0) == 0; }));
  // Both sections reached each device, byte for byte.
  for (int d : {kFirst, kSameModel}) {
    std::vector<std::pair<int, Bytes>> received;
    for (const auto& upload : sessions_->Uploads()) {
      if (upload.device == d) received.emplace_back(upload.command, upload.bytes);
    }
    EXPECT_EQ(received, (std::vector<std::pair<int, Bytes>>{{5, kernel}, {6, web}})) << d;
  }
  EXPECT_EQ(CountLog("Firmware Updated:"), 2);
  EXPECT_EQ(CountLog("Process Fail:"), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CfgUpgradeDevsimTest, ADamagedImageShowsItsFailureAndIsLoggedAsFailed) {
  Bytes damaged = FrmImage(Pattern(500, 3), Pattern(500, 4));
  damaged[0] = 'X';  // no "*FRM"
  SelectDevices({kFirst, kSameModel});
  std::vector<std::string> final_texts;
  RunUpgrade(WriteImage("damaged.rom", damaged), [&](StatusForm& status) {
    if (!Finished(status)) return false;
    final_texts = Statuses(status);
    return true;
  });
  EXPECT_EQ(final_texts, (std::vector<std::string>{"File Format Error", "File Format Error"}));
  EXPECT_TRUE(sessions_->Uploads().empty());
  EXPECT_EQ(CountLog("Firmware Updated:"), 0);
  EXPECT_EQ(CountLog("Process Fail:"), 2);
}

TEST_F(CfgUpgradeDevsimTest, CancelWhileTheImageIsWrittenEndsBothUpgrades) {
  devsim::session::SessionFaultPlan never;
  never.never_flash = true;  // the devices never finish writing their flash
  for (int d : {kFirst, kSameModel}) sessions_->SetFaults(d, never);
  SelectDevices({kFirst, kSameModel});
  const std::vector<core::DevicePos> positions = form_->SelectedDevices();
  RunUpgrade(WriteImage("endless.rom", FrmImage(Pattern(2000, 5), Pattern(700, 6))), [&](StatusForm& status) {
    const std::vector<std::string> texts = Statuses(status);
    return std::all_of(texts.begin(), texts.end(),
                       [](const std::string& s) { return s.rfind("Write Flash - ", 0) == 0; });
  });
  EXPECT_EQ(CountLog("Process Fail:"), 2);
  EXPECT_EQ(CountLog("Firmware Updated:"), 0);
  // Both workers are free again at once, not after the upgrade timeout.
  for (core::DevicePos pos : positions) {
    const core::JobPtr job = core.Jobs().EnqueueJob(pos, core::op::kGetKernelInfo, 0, 0, false, std::nullopt);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(test::WaitUntil([&] { return job->Done(); }, 10s)) << pos;
    EXPECT_EQ(job->Result(), 1) << pos;
    job->Release();
  }
}

TEST_F(CfgActionsDevsimTest, AssignIpMovesBothDevicesAndASearchFindsThemThere) {
  SelectDevices({kFirst, kSameModel});
  std::vector<core::DevicePos> positions = form_->SelectedDevices();
  test::WhenModal<AssignIpForm>([](AssignIpForm& f) {
    f.m_ip_mac->item(0, 2)->setText("127.0.2.200");
    f.m_assign_go->click();
    f.m_okbtn->click();
  });
  Command("m_assignip_action");
  EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front();
  EXPECT_EQ(CountLog("IP Changed:"), 2);
  EXPECT_EQ(engine_->AddressOf(kFirst), inet_addr("127.0.2.200"));
  EXPECT_EQ(engine_->AddressOf(kSameModel), inet_addr("127.0.2.201"));
  EXPECT_EQ(core.List().Records().InfoAt(positions[0]).reach_ip, inet_addr("127.0.2.200"));
  EXPECT_EQ(core.List().Records().InfoAt(positions[1]).reach_ip, inet_addr("127.0.2.201"));
  WaitForRestart();

  // They answer at their new addresses.
  for (core::DevicePos pos : positions) {
    const core::JobPtr job = core.Jobs().EnqueueJob(pos, core::op::kGetName, 0, 0, false, std::nullopt);
    ASSERT_TRUE(test::WaitUntil([&] { return job->Done(); }, 10s));
    EXPECT_EQ(job->Result(), 1);
    job->Release();
  }
  Search();
  std::set<std::string> shown;
  for (int r = 0; r < form_->DeviceView()->topLevelItemCount(); ++r) {
    shown.insert(form_->DeviceView()->topLevelItem(r)->text(3).toStdString());
  }
  EXPECT_EQ(shown.size(), static_cast<std::size_t>(kDevices));
  EXPECT_TRUE(shown.count("127.0.2.200"));
  EXPECT_TRUE(shown.count("127.0.2.201"));
  EXPECT_FALSE(shown.count("127.0.1.1"));
  EXPECT_FALSE(shown.count("127.0.1.6"));
}

}  // namespace
}  // namespace lv::ui
