// The forms made at start: the alert box's alarm (a looping wave file or
// one beep a second, until "Stop Music" or "&Close"), the mail dialog's
// placeholder, and the text template every form of the program writes.
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <tuple>

#include "lvadmin/ui/forms/form_template.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "lvadmin/ui/forms/start_forms.h"
#include "tests/ui/main_window_fixture.h"

namespace lv::ui {
namespace {

// Each test gets fresh settings and a fake sound that counts beeps and stops and lists the files
// it played. Tests set the music options before they build the box.
class StartFormsTest : public test::QtAppTest {
 protected:
  core::ProgramSettings settings;
  test::FakeSound sound;
};

TEST_F(StartFormsTest, AlertBoxBeepsEverySecondWithoutAWaveFileUntilStopMusic) {
  settings.MonMusic = true;
  MonBox box(settings, sound);
  box.show();
  EXPECT_TRUE(box.StopMusicButton()->isVisible());
  EXPECT_TRUE(box.MusicTimer()->isActive());
  EXPECT_EQ(box.MusicTimer()->interval(), 1000);
  box.MusicTimer()->setInterval(10);  // the same timer, faster for the test
  // With the 10 ms interval, a 100 ms wait leaves room for several beeps, and the check asks for
  // at least two.
  QTest::qWait(100);
  EXPECT_GE(sound.beeps, 2);
  box.StopMusicButton()->click();
  EXPECT_FALSE(box.MusicTimer()->isActive());
  // Stop Music stops both the timer and the sound. No file is played when none was set.
  EXPECT_GE(sound.stops, 1);
  EXPECT_TRUE(sound.played.empty());
}

TEST_F(StartFormsTest, AlertBoxLoopsTheWaveFileAndCloseStopsIt) {
  settings.MonMusic = true;
  settings.MonMusicFile = "/tmp/alarm.wav";
  MonBox box(settings, sound);
  box.show();
  // A set file goes to the sound service once, and the beep timer stays off.
  EXPECT_EQ(sound.played, std::vector<std::string>{"/tmp/alarm.wav"});
  EXPECT_FALSE(box.MusicTimer()->isActive());
  // m_okbtn is the button that hides the box, and hiding it also stops the sound.
  box.findChild<QPushButton*>("m_okbtn")->click();
  EXPECT_FALSE(box.isVisible());
  EXPECT_GE(sound.stops, 1);
}

TEST_F(StartFormsTest, AlertBoxIsSilentWithoutMusic) {
  // The settings are left as constructed, which here means no Stop Music button, no timer and
  // nothing played.
  MonBox box(settings, sound);
  box.show();
  EXPECT_FALSE(box.StopMusicButton()->isVisible());
  EXPECT_FALSE(box.MusicTimer()->isActive());
  EXPECT_TRUE(sound.played.empty());
}

TEST_F(StartFormsTest, MailDialogShowsAPlaceholderAndKeepsThePasswordWhenUntouched) {
  core::DeviceSettings record{};
  std::strcpy(record.mail_user, "ops");
  std::strcpy(record.mail_password, "hidden");
  MailPassForm form;
  QString shown;
  // Edit runs its own loop until the dialog is answered, so this lambda is scheduled 50 ms ahead
  // to run inside that loop. It captures the password field's text before clicking OK.
  QTimer::singleShot(50, &form, [&] {
    shown = form.m_pass->text();
    form.m_user->setText("admin");
    form.findChild<QPushButton*>("m_okbtn")->click();
  });
  // Edit returns 1 for OK. The field shows its placeholder, not the stored password. The edited
  // user is written back into the record, and the untouched password keeps its stored value.
  EXPECT_EQ(form.Edit(record), 1);
  EXPECT_EQ(shown, "esh lwejnko 4");
  EXPECT_STREQ(record.mail_user, "admin");
  EXPECT_STREQ(record.mail_password, "hidden");
}

class FormTemplateTest : public test::QtAppTest {};

TEST_F(FormTemplateTest, EveryFormOfTheProgramWritesItsCaptionAndComponents) {
  // A core with scripted jobs is enough here. DumpFormTexts writes every form's texts into the
  // core's message texts, which the checks then read back.
  ProgramCore core{StartSwitches{}, std::make_unique<test::ScriptedJobs>()};
  DumpFormTexts(core);
  const core::MessageTexts& texts = core.Texts();
  // Each entry is a section and its expected Caption. Keys for components name the component and
  // its type, e.g. "m_cancel(TButton *)".
  const std::pair<const char*, const char*> captions[] = {
      {"enum_form", "Searching"}, {"addip_form", "Add Lorvane"}, {"locate_form", "Locate Lorvane"},
      {"m_status_form", "Status"}, {"m_load_stat", "Processing"}, {"m_pass_form", "Password"},
      {"m_mon_box", "Alert"}, {"AboutBox", "About"}, {"m_mailpass_form", "Mail Server Authentication Setup"},
      {"m_cfg_form", "Configuration"}, {"m_port_form", "Serial Settings"}, {"m_opmode_form", "Operating Mode"},
      {"m_portalert_form", "Port Alert"}, {"m_ipfilterform", "Acessible IP Settings"},
      {"askfirmfile_form", "Select File"},
      {"m_dioset_form", "Digital IO Setting"}, {"m_addds_form", "Add Lorvane"},
      {"m_iploc_form", "IP Location Settings"}, {"m_mon_form", "Monitor Settings"}};
  for (const auto& [section, caption] : captions) {
    // The empty default makes a missing key fail as a mismatch instead of passing.
    EXPECT_EQ(texts.ReadSectionText(section, "Caption", ""), caption) << section;
  }
  EXPECT_EQ(texts.ReadSectionText("m_status_form", "m_cancel(TButton *)", ""), "Cancel");
  EXPECT_EQ(texts.ReadSectionText("m_mon_box", "m_stopmusic_btn(TButton *)", ""), "Stop Music");
  EXPECT_EQ(texts.ReadSectionText("askfirmfile_form", "Button1(TButton *)", ""), "Browse");
  EXPECT_EQ(texts.ReadSectionText("askfirmfile_form", "Label1(TLabel *)", ""), "File Name:");
  // The configuration dialogs: Modify boxes, buttons, tab sheets, labels.
  const std::tuple<const char*, const char*, const char*> keys[] = {
      {"m_cfg_form", "m_chg_svrname(TCheckBox *)", "Modify"},
      {"m_cfg_form", "m_port_view(TButton *)", "View Settings"},
      {"m_cfg_form", "TabSheet8(TTabSheet *)", "Password"},
      {"m_cfg_form", "m_portevent_tab(TTabSheet *)", "Port Event"},
      {"m_cfg_form", "m_info(TGroupBox *)", "Information"},
      {"m_port_form", "m_apply_all(TCheckBox *)", "Apply port alias to all selected port."},
      {"m_opmode_form", "m_svr_autoport(TLabel *)", "Local listen port will be enumerated automatically."},
      {"m_opmode_form", "m_del1_udp(TCheckBox *)", "Delimiter 1"},
  };
  for (const auto& [section, key, caption] : keys) {
    EXPECT_EQ(texts.ReadSectionText(section, key, ""), caption) << section << " " << key;
  }
  // Runtime captions (the port selection) are not template texts.
  EXPECT_EQ(texts.ReadSectionText("m_port_form", "m_grp(TGroupBox *)", ""), "");
  EXPECT_EQ(texts.ReadSectionText("Action", "m_mon_go", ""), "Go");
  EXPECT_EQ(texts.ReadSectionText("m_addds_form", "m_input(TRadioButton *)", ""), "Input manually");
  EXPECT_EQ(texts.ReadSectionText("m_addds_form", "m_rescan(TButton *)", ""), "Rescan");
  EXPECT_EQ(texts.ReadSectionText("m_iploc_form", "Label1(TLabel *)", ""), "Local TCP Listen Port");
  // The Monitor Settings dialog: pages, group boxes, check boxes and
  // buttons; its speed buttons are not in the template.
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "TabSheet3(TTabSheet *)", ""), "Advanced Settings");
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "m_log(TCheckBox *)", ""), "Log alive changed event.");
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "m_default(TButton *)", ""), "Load Default");
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "Label5(TLabel *)", ""), "Second(s)");
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "GroupBox2(TGroupBox *)", ""),
            "Monitor and Port Monitor Message Box Setting  ");
  // Getting the "none" default back proves the key is absent under both type spellings.
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "IncludeBtn(TToolButton *)", "none"), "none");
  EXPECT_EQ(texts.ReadSectionText("m_mon_form", "IncludeBtn(TButton *)", "none"), "none");
  EXPECT_EQ(texts.ReadSectionText("Action", "m_func_log", ""), "Log Managment");
  EXPECT_EQ(texts.ReadSectionText("Action", "m_log_conn", ""), "Connect");
  EXPECT_EQ(texts.ReadSectionText("Menu", "m_log_mnu", ""), "Log Managment");
  // The tool-bar twins are actions of the list too, with their own keys.
  const std::pair<const char*, const char*> twins[] = {
      {"cfg_broadcast_search", "&Broadcast Search"}, {"cfg_searchbyIP", "Specify by IP Address"},
      {"cfg_locate", "Locate"}, {"cfg_unlock", "Unlock"}, {"m_onlineHelp", "OnLine Help"},
      {"t_exit", "Exit"}, {"t_view_func", "Function Panel"}, {"t_view_log", "Log Panel"},
      {"m_iplocGo", "Go"}, {"m_iplocClear", "Clear"}, {"iploc_set", "Settings"},
      {"mon_add", "Add Target"}, {"m_monDel", "Remove Target"}, {"m_monGo", "Go"}, {"mon_set", "Settings"},
      {"monp_add", "Add Target"}, {"m_monpDel", "Remove Target"}, {"m_monpGo", "Go"},
      {"cfg_action", "Configure"}, {"cfg_export", "Export Configuration"},
      {"cfg_import", "Import Configuration"}, {"cfg_upgrade", "Upgrade Firmware"},
      {"cfg_assignIP", "Assign IP Address"}};
  for (const auto& [name, caption] : twins) {
    EXPECT_EQ(texts.ReadSectionText("Action", name, ""), caption) << name;
  }
  EXPECT_EQ(texts.ReadSectionText("Menu", "View1", ""), "View");
  // The template has no section of this name at all.
  EXPECT_FALSE(texts.HasTextSection("m_assign_ip"));
}

}  // namespace
}  // namespace lv::ui
