// The upgrade status window offscreen: its own timer writes the rows,
// Cancel turns into "&Close" once every device has finished, and closing
// early gives 3 and cancels the devices' jobs.
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/forms/status_form.h"
#include "tests/ui/fake_jobs.h"
#include "tests/ui/qt_app_fixture.h"
#include "tests/ui/test_devices.h"

namespace lv::ui {
namespace {

class StatusFormTest : public test::QtAppTest {
 protected:
  core::DevicePos AddRecord(const char* ip, std::uint8_t mac) {
    const _DS_INFO info = test::Device(ip, mac);
    list.AddFoundDevices(list.CurrentSearchToken(), &info, 1);
    return list.FoundIndexAt(list.FoundCount() - 1);
  }
  std::vector<core::JobPtr> Submit(core::DevicePos pos) {
    std::vector<core::JobPtr> out;
    for (std::uint32_t code : {0x80000001u, 0x11u, 0x80000005u, 0x800000f1u}) {
      out.push_back(jobs.EnqueueJob(pos, code, 0, 0, false, std::nullopt));
    }
    return out;
  }
  test::FakeJobs jobs;
  core::TDsList list{nullptr};
  std::map<core::DevicePos, DeviceProgress> progress;
  UpgradeStatus status{jobs, core::ProcessTexts(), [this](core::DevicePos p) { return progress[p]; }};
};

TEST_F(StatusFormTest, CancelBecomesCloseWhenEveryDeviceHasFinished) {
  const core::DevicePos a = AddRecord("127.0.1.1", 1);
  const core::DevicePos b = AddRecord("127.0.1.2", 2);
  const auto a_jobs = Submit(a);
  const auto b_jobs = Submit(b);
  status.AddDevice(a, a_jobs);
  status.AddDevice(b, b_jobs);
  StatusForm form(status, list.Records());
  QString before_end, after_end, waiting_before, waiting_after;
  QString row_a;
  int status_width = 0, status_needed = 0;
  // Device a fails at once; device b writes a web image, then ends well.
  a_jobs[0]->Finish(-6);
  progress[b] = {static_cast<std::int32_t>(core::op::kUpgradeWeb), 40, 100};
  QTimer::singleShot(500, &form, [&] {
    before_end = form.CancelButton()->text();
    waiting_before = form.WaitingLabel()->text();
    row_a = form.List()->topLevelItem(0)->text(4);
    // The whole status shows, not "(web)Write Flash -".
    status_width = form.List()->columnWidth(4);
    status_needed = form.List()->fontMetrics().horizontalAdvance(form.List()->topLevelItem(1)->text(4));
    for (const auto& job : b_jobs) job->Finish(1);
  });
  QTimer::singleShot(1000, &form, [&] {
    after_end = form.CancelButton()->text();
    waiting_after = form.WaitingLabel()->text();
    form.CancelButton()->click();
  });
  const int result = form.exec();
  EXPECT_EQ(before_end, "Cancel");
  EXPECT_EQ(row_a, "Open File Error");
  EXPECT_GE(status_width, status_needed);
  EXPECT_GT(status_needed, 0);
  EXPECT_EQ(waiting_before, "Processing, please wait...");
  EXPECT_EQ(after_end, "&Close");
  EXPECT_EQ(waiting_after, "");  // the waiting text goes with the work
  EXPECT_EQ(form.List()->topLevelItem(1)->text(4), "OK");
  EXPECT_EQ(result, kResultFailed);  // closed after the end; device a failed
}

TEST_F(StatusFormTest, CancelBeforeTheEndGivesThreeAndCancelsTheJobs) {
  const core::DevicePos a = AddRecord("127.0.1.1", 1);
  const auto a_jobs = Submit(a);
  status.AddDevice(a, a_jobs);
  StatusForm form(status, list.Records());
  QString row;
  QTimer::singleShot(400, &form, [&] {
    row = form.List()->topLevelItem(0)->text(4);
    form.CancelButton()->click();
  });
  EXPECT_EQ(form.exec(), kResultCancelled);
  EXPECT_EQ(row, "Waiting");
  EXPECT_EQ(jobs.cancelled, std::vector<core::DevicePos>{a});
  for (const auto& job : a_jobs) EXPECT_TRUE(job->Released());
}

// Fault: the window kept its first width and the status column ran past its
// edge ("File Format Er...", a horizontal scroll to read it).
TEST_F(StatusFormTest, StatusReadsWholeWithoutScrollingSideways) {
  struct Case {
    const char* what;
    int font_pixels;  // 0: the list's own font
    bool whole;       // the status column as wide as its text
  };
  const Case cases[] = {
      {"the window grows to every column", 0, true},
      {"a font too large for the screen: the status column takes the rest", 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const core::DevicePos a = AddRecord("127.0.1.1", 1);
    const auto a_jobs = Submit(a);
    UpgradeStatus one{jobs, core::ProcessTexts(), [this](core::DevicePos p) { return progress[p]; }};
    one.AddDevice(a, a_jobs);
    // Logged in, then the device refuses the image.
    a_jobs[0]->Finish(1);
    a_jobs[1]->Finish(1);
    a_jobs[2]->Finish(-9);
    StatusForm form(one, list.Records());
    QTreeWidget* rows = form.List();
    if (c.font_pixels > 0) {
      QFont large = rows->font();
      large.setPixelSize(c.font_pixels);
      rows->setFont(large);
    }
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->topLevelItem(0)->text(4) == "File Format Error"; }, 2000));
    QTest::qWait(50);  // the list lays out its new widths
    EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
    EXPECT_EQ(rows->topLevelItem(0)->toolTip(4), "File Format Error");
    const int needed = rows->fontMetrics().horizontalAdvance("File Format Error");
    EXPECT_EQ(rows->columnWidth(4) >= needed, c.whole) << rows->columnWidth(4) << " for " << needed;
    form.CancelButton()->click();
  }
}

}  // namespace
}  // namespace lv::ui
