#include "lvadmin/ui/app/qt_program_start.h"

#include <QMessageBox>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

#include "lvadmin/core/shared/platform_family.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/app/job_system.h"
#include "lvadmin/ui/forms/form_template.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "platform/os/store_paths.h"

namespace lv::ui {
namespace {

constexpr int kProgramTitle = 402;

}  // namespace

void QtProgramStart::DetectOsClass() { core::DetectOsClass(); }

bool QtProgramStart::RemoveAllComMappings() {
  std::string reason;
  if (lv::ui::RemoveAllComMappings(&reason)) return true;
  std::fprintf(stderr, "lvadmin: the COM mappings could not be removed: %s\n", reason.c_str());
  return false;
}

void QtProgramStart::InitApplication() {
  app_.emplace(argc_, argv_);
  TellRefusedFolders();
}

void QtProgramStart::TellRefusedFolders() {
  std::string text;
  const std::pair<const char*, std::string> folders[] = {{"store", lv::os::StoreRoot()}, {"run", lv::os::RunDir()}};
  for (const auto& [what, path] : folders) {
    std::string why;
    if (lv::os::CheckPrivateDir(path, &why) != lv::os::FolderState::kRefused) continue;
    std::string line = lv::os::RefusedFolderText(what, path, why);
    std::fprintf(stderr, "lvadmin: %s\n", line.c_str());
    line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    text += line + ".\n";
  }
  if (text.empty()) return;
  boxes_.Tell(BoxKind::kError, text + "Settings and COM mappings are neither read nor saved there.");
}

bool QtProgramStart::LoadTexts(const StartSwitches& switches) {
  const core::LoadTextsOutcome loaded =
      core::ProcessTexts().LoadTexts({switches.dump_texts, switches.builtin_texts});
  if (!loaded.may_continue) {
    QMessageBox::critical(nullptr, "Error", QString::fromStdString(loaded.error_text));
  }
  return loaded.may_continue;
}

void QtProgramStart::SetApplicationTitle() {
  QApplication::setApplicationName(
      QString::fromStdString(core::ProcessTexts().GetProgramText(kProgramTitle)));
}

void QtProgramStart::BuildCore(const StartSwitches& switches) {
  switches_ = switches;
  core_ = std::make_unique<ProgramCore>(switches_, MakeCoreJobSystem());
}

void QtProgramStart::CreateMainForm() {
  main_form_ = std::make_unique<MainForm>(*core_, boxes_, urls_, help_);
  boxes_.SetParent(main_form_.get());
  LocalizeQtForm(*main_form_);
}

void QtProgramStart::CreateHelpObject() {
  // The screenshot run has nobody to press OK.
  const bool test_run = switches_.search_on_start || !switches_.shot_path.empty();
  if (!help_.Loaded() && !test_run) boxes_.Tell(BoxKind::kInformation, kHelpNotLoaded);
}

void QtProgramStart::CreateMonBox() {
  mon_box_ = std::make_unique<MonBox>(core_->Settings(), sound_);
}

void QtProgramStart::CreateAboutBox() {
  about_box_ = std::make_unique<AboutBox>();
  main_form_->AttachStartForms(*mon_box_, *about_box_);
}

void QtProgramStart::CreateMailPassForm() {
  mail_pass_form_ = std::make_unique<MailPassForm>(main_form_.get());
}

int QtProgramStart::RunMainLoop() {
  main_form_->show();
  ScheduleTestRun();
  const int exit_code = QApplication::exec();
  // The loop may end without the window's close (quit from elsewhere): the
  // close sequence runs all the same, before anything below reads the core.
  if (!core_->IsShutDown()) main_form_->close();
  return exit_code;
}

void QtProgramStart::ScheduleTestRun() {
  if (!switches_.search_on_start && switches_.shot_path.empty()) return;
  MainForm* form = main_form_.get();
  const StartSwitches* switches = &switches_;
  QTimer::singleShot(300, form, [form, switches] {
    if (switches->search_on_start) form->Commands().BroadcastSearch();
    if (switches->shot_path.empty()) return;
    // Let the message timer drain the log before the picture.
    QTimer::singleShot(600, form, [form, switches] {
      form->grab().save(QString::fromStdString(switches->shot_path));
      form->close();
    });
  });
}

void QtProgramStart::DumpFormTexts() { lv::ui::DumpFormTexts(*core_); }

void QtProgramStart::SaveTexts() {
  std::string reason;
  if (!core::ProcessTexts().SaveTexts(&reason)) std::fprintf(stderr, "lvadmin: %s\n", reason.c_str());
}

void QtProgramStart::ReleaseForms() {
  mail_pass_form_.reset();
  main_form_.reset();
  about_box_.reset();
  mon_box_.reset();
  core_.reset();
}

void QtProgramStart::FreeTexts() { core::ProcessTexts().FreeTexts(); }

}  // namespace lv::ui
