// The Qt program's steps of the entry point: the application object, the
// message file, the core, the four forms that live as long as the program,
// the main loop and the "/o" template.
#pragma once

#include <QApplication>
#include <memory>
#include <optional>

#include "lvadmin/ui/app/program_core.h"
#include "lvadmin/ui/forms/mail_pass_form.h"
#include "lvadmin/ui/forms/main_form.h"
#include "lvadmin/ui/forms/start_forms.h"
#include "lvadmin/ui/presenters/start_sequence.h"
#include "lvadmin/ui/services/qt_help_system.h"
#include "lvadmin/ui/services/qt_alarm_sound.h"
#include "lvadmin/ui/services/qt_services.h"
#include "lvadmin/ui/services/qt_stop_signals.h"

namespace lv::ui {

class QtProgramStart : public StartSteps {
 public:
  // argc and argv outlive this object (QApplication keeps them).
  QtProgramStart(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  ~QtProgramStart() override { ReleaseForms(); }

  void DetectOsClass() override;
  bool RemoveAllComMappings() override;
  void InitApplication() override;
  bool LoadTexts(const StartSwitches& switches) override;
  void SetApplicationTitle() override;
  void BuildCore(const StartSwitches& switches) override;
  void CreateMainForm() override;
  void CreateHelpObject() override;
  void CreateMonBox() override;
  void CreateAboutBox() override;
  void CreateMailPassForm() override;
  int RunMainLoop() override;
  void DumpFormTexts() override;
  void SaveTexts() override;
  void ReleaseForms() override;
  void FreeTexts() override;

 private:
  // The test-only start-up search, screenshot and title line.
  void ScheduleTestRun();
  bool TestRun() const;
  // SIGTERM, SIGINT or SIGHUP: every loop ends (modal windows included)
  // and the main window closes unattended once the main loop has returned.
  void OnStopSignal();

  int& argc_;
  char** argv_;
  StartSwitches switches_;
  std::optional<QApplication> app_;
  std::unique_ptr<QtStopSignals> stop_signals_;
  bool stop_requested_ = false;
  QtMessageBoxes boxes_;
  QtUrlOpener urls_;
  // Made with the main window (CreateHelpObject), released by its close.
  HtmlHelpSystem help_;
  QtAlarmSound sound_;
  // Members in reverse order of their end: the forms before the core.
  std::unique_ptr<ProgramCore> core_;
  std::unique_ptr<MainForm> main_form_;
  std::unique_ptr<MonBox> mon_box_;
  std::unique_ptr<AboutBox> about_box_;
  std::unique_ptr<MailPassForm> mail_pass_form_;
};

}  // namespace lv::ui
