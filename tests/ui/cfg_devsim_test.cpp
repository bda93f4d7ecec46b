// The configuration dialog against devsim on loopback, through the real
// job queue, workers, device-control library and job-list window: the
// configuration is read, and "Setup" fetches the device's mail account
// into the dialog (login, read, logout); a login the device refuses shows
// message 224, with message 211 saying what to do next, and leaves the
// account unread.
#include <arpa/inet.h>

#include <QTest>
#include <cstring>

#include "devsim/search_record.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/load_stat_form.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "tests/ui/devsim_window_fixture.h"
#include "tests/ui/when_modal.h"

namespace lv::ui {
namespace {

class CfgDevsimTest : public test::DevsimWindowTest, public IdleCommandDialogs {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartDevices(1));
    engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) {
      std::strcpy(s.password, "pw");
      s.kernel.flags |= 1;
      std::strcpy(s.mail_user, "alerts");
      std::strcpy(s.mail_password, "m41l");
    });
    ASSERT_NO_FATAL_FAILURE(StartSessions({0}));
    pos_ = core.List().Records().FindOrAddDevice(devsim::SearchRecordOf(engine_->Devices()[0])).pos;
  }

  // CommandDialogs: the real job-list window.
  int RunJobList(JobListRunner& runner) override {
    ++job_windows_;
    LoadStatForm form(runner);
    return form.exec();
  }

  // Configure's read: the whole configuration, then a copy of the record;
  // with a password, the unlock's login first.
  core::DeviceSettings ReadConfiguration(const char* password) {
    JobListRunner runner(core.Jobs(), JobListRunner::kSubmitAll, [](int, core::DevicePos) {});
    runner.AddServer(pos_);
    if (password != nullptr) {
      runner.AddCommand(pos_, core::op::kLogin, 0, 0, true, std::string(password));
      runner.AddCommand(pos_, core::op::kLogout, 0, 0, true);
    }
    core::QueueGetConfigOps(runner, pos_, core.List().Records().At(pos_)->settings);
    EXPECT_EQ(RunJobList(runner), kResultSucceeded);
    return core.List().Records().At(pos_)->settings;
  }
  CfgServices Services() {
    return {core.Texts(), boxes, core.Jobs(), *this, core.List().Records(), [](int, core::DevicePos) {}};
  }

  core::DevicePos pos_ = -1;
  int job_windows_ = 0;
};

// The demo device's settings, read through the real stack into the
// dialogs, look like a real device's: Max Connection 1 (it showed blank),
// the local TCP port 4001 (it showed 1) and command port 966, the SNMP
// contact and location each in its own field (they were swapped in
// devsim's data: its texts go on the wire as community, location, contact,
// trap server), and reports to the administrator's default port.
TEST_F(CfgDevsimTest, TheDemoDeviceShowsSettingsLikeARealDevices) {
  const core::DeviceSettings copy = ReadConfiguration("pw");
  CfgDialog dialog(Services(), copy, {pos_, 1});
  const CfgFields f = dialog.Show();
  EXPECT_EQ(f.contact, "admin@example.invalid");
  EXPECT_EQ(f.location, "server room");
  EXPECT_EQ(f.report_port, "4002");
  const OpModeFields m = OpModeEdit(core.Texts(), copy, 0, 1, 0, true).Show();
  EXPECT_EQ(m.max_connections_drv, 0);  // the item "1"
  EXPECT_EQ(m.max_connections_svr, 0);
  EXPECT_EQ(m.server_local_port, "4001");
  EXPECT_EQ(m.server_command_port, "966");
}

TEST_F(CfgDevsimTest, SetupFetchesTheDevicesMailAccountIntoTheDialog) {
  const core::DeviceSettings copy = ReadConfiguration("pw");
  EXPECT_EQ(copy.mail_user[0], 0);  // the read list never reads the account
  CfgDialog dialog(Services(), copy, {pos_, 1});
  CfgForm form(dialog, boxes);
  form.show();
  form.ModifyBox(kTagMailAccount)->click();
  form.m_authmail->setChecked(true);
  QString user_shown, password_shown;
  test::WhenModal<MailPassForm>([&](MailPassForm& mail) {
    user_shown = mail.m_user->text();
    password_shown = mail.m_pass->text();
    mail.findChild<QPushButton*>("m_okbtn")->click();
  });
  form.m_mailpass_set->click();
  EXPECT_TRUE(boxes.shown.empty()) << boxes.Texts().front();
  EXPECT_TRUE(dialog.MailAccountRead());
  EXPECT_EQ(user_shown, "alerts");
  EXPECT_EQ(password_shown, "esh lwejnko 4");  // never the stored password
  EXPECT_STREQ(dialog.Record().mail_user, "alerts");
  EXPECT_STREQ(dialog.Record().mail_password, "m41l");
  // A second "Setup" does not fetch again; OK then writes tag 11.
  const int windows = job_windows_;
  test::WhenModal<MailPassForm>([](MailPassForm& mail) { mail.done(2); });
  form.m_mailpass_set->click();
  EXPECT_EQ(job_windows_, windows);
  form.m_okbtn->click();
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(dialog.ChangedTags(), std::vector<int>{kTagMailAccount});
}

TEST_F(CfgDevsimTest, ARefusedLoginShows224AndOpensNoMailDialog) {
  const core::DeviceSettings copy = ReadConfiguration(nullptr);  // never unlocked
  CfgDialog dialog(Services(), copy, {pos_, 1});
  CfgForm form(dialog, boxes);
  form.show();
  form.ModifyBox(kTagMailAccount)->click();
  form.m_authmail->setChecked(true);
  form.m_mailpass_set->click();
  const std::string refused = "Load Configuration Fail.\nTarget is password protected. Please [Unlock] first.";
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{refused});
  EXPECT_FALSE(dialog.MailAccountRead());
  EXPECT_EQ(dialog.Record().mail_user[0], 0);
  // OK with the account group ticked fetches again and stays open.
  boxes.shown.clear();
  form.m_okbtn->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{refused});
  EXPECT_EQ(form.m_cfg_page->currentIndex(), kPageAutoWarning);
}

}  // namespace
}  // namespace lv::ui
