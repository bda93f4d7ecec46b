// The configuration dialog against devsim on loopback, through the real
// job queue, workers, device-control library and job-list window: the
// configuration is read, and "Setup" fetches the device's mail account
// into the dialog (login, read, logout); a login the device refuses shows
// message 224 and leaves the account unread.
#include <arpa/inet.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <functional>

#include "devsim/engine.h"
#include "devsim/search_record.h"
#include "devsim/session/session_server.h"
#include "devsim/start_when_free.h"
#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/core/jobs/operation_lists.h"
#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/forms/cfg_form.h"
#include "lvadmin/ui/forms/load_stat_form.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "tests/ui/cfg_test_support.h"
#include "tests/ui/qt_app_fixture.h"

namespace lv::ui {
namespace {

// Acts on the first modal dialog of the type that comes up within the
// bound; fails the test when none does.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
  auto* timer = new QTimer;
  const auto give_up = std::chrono::steady_clock::now() + bound;
  QObject::connect(timer, &QTimer::timeout, [timer, act, give_up] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    } else if (std::chrono::steady_clock::now() > give_up) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the dialog never came";
    }
  });
  timer->start(10);
}

class CfgDevsimTest : public test::QtAppTest, public IdleCommandDialogs {
 protected:
  void SetUp() override {
    devsim::EngineConfig config;
    config.addresses = devsim::AddressSeries(inet_addr("127.0.1.1"), 1);
    ASSERT_EQ(devsim::StartWhenPortFree(engine_, [&] { return std::make_unique<devsim::Engine>(config); }), "");
    engine_->ModifySettings(0, [](devsim::model::DeviceSettings& s) {
      std::strcpy(s.password, "pw");
      s.kernel.flags |= 1;
      std::strcpy(s.mail_user, "alerts");
      std::strcpy(s.mail_password, "m41l");
    });
    devsim::session::SessionOptions options;
    options.devices = {0};
    ASSERT_EQ(devsim::StartWhenPortFree(
                  sessions_, [&] { return std::make_unique<devsim::session::SessionServer>(*engine_, options); }),
              "");
    pos_ = core_.List().Records().FindOrAddDevice(devsim::SearchRecordOf(engine_->Devices()[0])).pos;
  }
  void TearDown() override {
    core_.Shutdown();
    if (sessions_) sessions_->Stop();
    if (engine_) engine_->Stop();
  }

  // CommandDialogs: the real job-list window.
  int RunJobList(JobListRunner& runner) override {
    ++job_windows_;
    LoadStatForm form(runner);
    return form.exec();
  }
  void RunSearch(std::uint32_t) override {}
  std::optional<std::string> AskIpAddress() override { return std::nullopt; }
  std::optional<std::string> AskPassword() override { return std::nullopt; }
  void ShowLocate(core::DevicePos) override {}

  // Configure's read: the whole configuration, then a copy of the record;
  // with a password, the unlock's login first.
  core::DeviceSettings ReadConfiguration(const char* password) {
    JobListRunner runner(core_.Jobs(), JobListRunner::kSubmitAll, [](int, core::DevicePos) {});
    runner.AddServer(pos_);
    if (password != nullptr) {
      runner.AddCommand(pos_, core::op::kLogin, 0, 0, true, std::string(password));
      runner.AddCommand(pos_, core::op::kLogout, 0, 0, true);
    }
    core::QueueGetConfigOps(runner, pos_, core_.List().Records().At(pos_)->settings);
    EXPECT_EQ(RunJobList(runner), kResultSucceeded);
    return core_.List().Records().At(pos_)->settings;
  }
  CfgServices Services() {
    return {core_.Texts(), boxes_, core_.Jobs(), *this, core_.List().Records(), [](int, core::DevicePos) {}};
  }

  std::unique_ptr<devsim::Engine> engine_;
  std::unique_ptr<devsim::session::SessionServer> sessions_;
  ProgramCore core_{StartSwitches{}, MakeCoreJobSystem()};
  test::ScriptedBoxes boxes_;
  core::DevicePos pos_ = -1;
  int job_windows_ = 0;
};

TEST_F(CfgDevsimTest, SetupFetchesTheDevicesMailAccountIntoTheDialog) {
  const core::DeviceSettings copy = ReadConfiguration("pw");
  EXPECT_EQ(copy.mail_user[0], 0);  // the read list never reads the account
  CfgDialog dialog(Services(), copy, {pos_, 1});
  CfgForm form(dialog, boxes_);
  form.show();
  form.ModifyBox(kTagMailAccount)->click();
  form.m_authmail->setChecked(true);
  QString user_shown, password_shown;
  WhenModal<MailPassForm>([&](MailPassForm& mail) {
    user_shown = mail.m_user->text();
    password_shown = mail.m_pass->text();
    mail.findChild<QPushButton*>("m_okbtn")->click();
  });
  form.m_mailpass_set->click();
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.Texts().front();
  EXPECT_TRUE(dialog.MailAccountRead());
  EXPECT_EQ(user_shown, "alerts");
  EXPECT_EQ(password_shown, "esh lwejnko 4");  // never the stored password
  EXPECT_STREQ(dialog.Record().mail_user, "alerts");
  EXPECT_STREQ(dialog.Record().mail_password, "m41l");
  // A second "Setup" does not fetch again; OK then writes tag 11.
  const int windows = job_windows_;
  WhenModal<MailPassForm>([](MailPassForm& mail) { mail.done(2); });
  form.m_mailpass_set->click();
  EXPECT_EQ(job_windows_, windows);
  form.m_okbtn->click();
  EXPECT_EQ(form.result(), 1);
  EXPECT_EQ(dialog.ChangedTags(), std::vector<int>{kTagMailAccount});
}

TEST_F(CfgDevsimTest, ARefusedLoginShows224AndOpensNoMailDialog) {
  const core::DeviceSettings copy = ReadConfiguration(nullptr);  // never unlocked
  CfgDialog dialog(Services(), copy, {pos_, 1});
  CfgForm form(dialog, boxes_);
  form.show();
  form.ModifyBox(kTagMailAccount)->click();
  form.m_authmail->setChecked(true);
  form.m_mailpass_set->click();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Load Configuration Fail."});
  EXPECT_FALSE(dialog.MailAccountRead());
  EXPECT_EQ(dialog.Record().mail_user[0], 0);
  // OK with the account group ticked fetches again and stays open.
  boxes_.shown.clear();
  form.m_okbtn->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Load Configuration Fail."});
  EXPECT_EQ(form.m_cfg_page->currentIndex(), kPageAutoWarning);
}

}  // namespace
}  // namespace lv::ui
