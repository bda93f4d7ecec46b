#include "lvadmin/ui/presenters/start_sequence.h"

namespace lv::ui {

int RunStartSequence(const std::vector<std::string>& args, StartSteps& steps) {
  steps.DetectOsClass();
  const StartSwitches switches = ParseStartSwitches(args);
  // "/remove" ends the program before any form exists.
  if (switches.remove_mappings) return steps.RemoveAllComMappings() ? 0 : 1;
  steps.InitApplication();
  if (!steps.LoadTexts(switches)) return 1;
  steps.SetApplicationTitle();
  steps.BuildCore(switches);
  steps.CreateMainForm();
  steps.CreateHelpObject();
  steps.CreateMonBox();
  steps.CreateAboutBox();
  steps.CreateMailPassForm();
  const int exit_code = steps.RunMainLoop();
  // The template runs after the close sequence, when no worker writes the
  // message file any more.
  if (switches.dump_texts) {
    steps.DumpFormTexts();
    steps.SaveTexts();
  }
  steps.ReleaseForms();
  steps.FreeTexts();
  return exit_code;
}

void RunShowSequence(const StartSwitches& switches, ShowSteps& steps) {
  steps.LoadSettings();
  steps.SetCaptions();
  steps.LocalizeForm();
  steps.BindLogs();
  steps.StartMessageTimer();
  steps.FillFunctionTree();
  steps.SetColumns();
  steps.FillMonitorViews();
  steps.ShowDebugItems(switches.debug);
  steps.FillDeviceView();
  steps.UpdateActions();
}

}  // namespace lv::ui
