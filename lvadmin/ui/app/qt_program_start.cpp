#include "lvadmin/ui/app/qt_program_start.h"

#include <QTimer>
#include <cstdio>
#include <string>

#include "lvadmin/core/shared/platform_family.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/app/job_system.h"
#include "lvadmin/ui/app/shot_tour.h"
#include "lvadmin/ui/forms/form_template.h"
#include "lvadmin/ui/forms/qt_localizable.h"
#include "lvadmin/ui/forms/window_shot.h"
#include "lvadmin/ui/presenters/start_folders.h"
#include "lvadmin/uikit/help/f1_help_filter.h"
#include "lvadmin/uikit/keyboard_twins.h"
#include "lvadmin/uikit/screen_fit.h"
#include "platform/os/program_files.h"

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
  stop_signals_ = std::make_unique<QtStopSignals>([this](int) { OnStopSignal(); });
  uikit::InstallF1HelpFilter(*app_);
  uikit::InstallContextMenuKeys(*app_);
  uikit::InstallDialogEnterKeys(*app_);
  uikit::InstallScreenFit(*app_);
  TellRefusedFolders(boxes_);
}

void QtProgramStart::OnStopSignal() {
  stop_requested_ = true;
  if (main_form_) main_form_->SetUnattendedClose();
  // Ends the main loop and every loop of a modal window or box open on top
  // of it; boxes asked while the loops unwind return at once with their
  // negative answer.
  QCoreApplication::exit(0);
}

bool QtProgramStart::LoadTexts(const StartSwitches& switches) {
  const core::LoadTextsOutcome loaded =
      core::ProcessTexts().LoadTexts({switches.dump_texts, switches.builtin_texts});
  if (!loaded.may_continue) {
    MakeMessageBox(BoxKind::kError, loaded.error_text, BoxButtons::kOk)->exec();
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
  // ".\\lvadmin.chm": the program's own folder. A test run has nobody to
  // press OK.
  CreateProgramHelp(help_, ProgramHelpFile(), boxes_, TestRun());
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
  if (stop_requested_) main_form_->SetUnattendedClose();
  main_form_->show();
  ScheduleTestRun();
  // A stop signal taken in a box shown before the loop ends the run at
  // once (the loop would otherwise forget it).
  const int exit_code = stop_requested_ ? 0 : QApplication::exec();
  // The loop may end without the window's close (a stop signal, a quit
  // from elsewhere): the close sequence runs all the same, outside every
  // modal loop, before anything below reads the core.
  if (!core_->IsShutDown()) main_form_->close();
  return exit_code;
}

bool QtProgramStart::TestRun() const {
  return switches_.search_on_start || !switches_.shot_path.empty() || !switches_.shot_dir.empty() ||
         switches_.print_title;
}

void QtProgramStart::ScheduleTestRun() {
  if (!TestRun()) return;
  MainForm* form = main_form_.get();
  const StartSwitches* switches = &switches_;
  if (switches->print_title) {
    QTimer::singleShot(0, form, [form] {
      std::printf("%s\n", form->windowTitle().toStdString().c_str());
      std::fflush(stdout);
    });
  }
  if (!switches->search_on_start && switches->shot_path.empty() && switches->shot_dir.empty()) return;
  QTimer::singleShot(300, form, [form, switches] {
    if (switches->search_on_start) form->Commands().BroadcastSearch();
    if (!switches->shot_dir.empty()) {
      QTimer::singleShot(600, form, [form, switches] {
        ShotTour tour(*form, QString::fromStdString(switches->shot_dir));
        tour.Run();
        form->close();
      });
      return;
    }
    if (switches->shot_path.empty()) return;
    // Let the message timer drain the log before the picture.
    QTimer::singleShot(600, form, [form, switches] {
      // The first row selected, so the picture shows the device commands
      // enabled.
      if (QTreeWidgetItem* first = form->DeviceView()->topLevelItem(0)) first->setSelected(true);
      QTimer::singleShot(200, form, [form, switches] {
        SaveWindowShot(*form, QString::fromStdString(switches->shot_path));
        form->close();
      });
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
