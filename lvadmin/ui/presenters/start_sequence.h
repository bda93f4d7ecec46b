// The order of the administrator's start: the entry point (switches,
// message file, title, the four forms that live as long as the program, the
// main loop, the "/o" template) and the main window's show sequence. The
// steps themselves are done by the caller's adapter (Qt in the program, a
// recording fake in tests).
#pragma once

#include <string>
#include <vector>

#include "lvadmin/ui/presenters/command_line.h"

namespace lv::ui {

// The entry point's steps, in the order RunStartSequence calls them.
class StartSteps {
 public:
  virtual ~StartSteps() = default;
  virtual void DetectOsClass() = 0;
  // "/remove": every COM mapping removed from the driver's store. False when
  // the store could not be written (the adapter has said why).
  virtual bool RemoveAllComMappings() = 0;
  // The application object; then the error box of a refused store or run
  // folder (start_folders.h), after which the start goes on.
  virtual void InitApplication() = 0;
  // False when the program must end: the message file is missing without
  // "/o" or "/e", and the adapter has shown message 230.
  virtual bool LoadTexts(const StartSwitches& switches) = 0;
  virtual void SetApplicationTitle() = 0;
  // The job queue, workers, device list and logs, made explicitly.
  virtual void BuildCore(const StartSwitches& switches) = 0;
  virtual void CreateMainForm() = 0;
  // The main window's creation: the help object, and "HTML Help not loaded"
  // when the help control is missing.
  virtual void CreateHelpObject() = 0;
  virtual void CreateMonBox() = 0;
  virtual void CreateAboutBox() = 0;
  virtual void CreateMailPassForm() = 0;
  // Shows the main window and runs until it has closed (its close sequence
  // has run); returns the loop's exit code.
  virtual int RunMainLoop() = 0;
  virtual void DumpFormTexts() = 0;
  virtual void SaveTexts() = 0;
  // The forms and the core end before the texts they read are freed.
  virtual void ReleaseForms() = 0;
  virtual void FreeTexts() = 0;
};

// Runs the entry point over the arguments after the program name and
// returns the exit code: 0 after "/remove" (1 when the store could not be
// written), 1 without a message file, else the main loop's code.
int RunStartSequence(const std::vector<std::string>& args, StartSteps& steps);

// The main window's show sequence, in the order RunShowSequence calls them.
class ShowSteps {
 public:
  virtual ~ShowSteps() = default;
  virtual void LoadSettings() = 0;
  // The action captions, then the menu captions, from the message file.
  virtual void SetCaptions() = 0;
  virtual void LocalizeForm() = 0;
  // The message log and the event log bound to their views and enabled.
  virtual void BindLogs() = 0;
  virtual void StartMessageTimer() = 0;
  // Selects function 0, Configuration.
  virtual void FillFunctionTree() = 0;
  // Columns and initial sort states of every view.
  virtual void SetColumns() = 0;
  // The Server Monitor and Port Monitor views from their lists (which may
  // hold the targets LoadSettings restored).
  virtual void FillMonitorViews() = 0;
  // The upgrade kernel and upgrade web items: visible only with "/d".
  virtual void ShowDebugItems(bool debug) = 0;
  // The device view's rows and every action's state (Qt has no idle update).
  virtual void FillDeviceView() = 0;
  virtual void UpdateActions() = 0;
};

void RunShowSequence(const StartSwitches& switches, ShowSteps& steps);

}  // namespace lv::ui
