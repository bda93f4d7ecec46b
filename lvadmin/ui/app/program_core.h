// The administrator's non-visual parts for one run, built explicitly by
// main once the message file is loaded (no static object starts a thread):
// the job queue with its workers, the device list, the COM mapping lists
// and the two logs. Shutdown takes them down in the close sequence's order.
#pragma once

#include <memory>

#include "lvadmin/commap/core_model_lookup.h"
#include "lvadmin/commap/mapping_lists.h"
#include "lvadmin/core/devlist/ds_list.h"
#include "lvadmin/core/logs/ds_message.h"
#include "lvadmin/core/logs/mon_message.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/app/job_system.h"
#include "lvadmin/ui/presenters/close_sequence.h"
#include "lvadmin/ui/presenters/command_line.h"

namespace lv::ui {

class ProgramCore : public CoreCloseSteps {
 public:
  // jobs: the job system (the core's in the program, a scripted one in tests).
  ProgramCore(const StartSwitches& switches, std::unique_ptr<JobSystem> jobs);
  ~ProgramCore() override;  // Shutdown() when it has not run
  ProgramCore(const ProgramCore&) = delete;
  ProgramCore& operator=(const ProgramCore&) = delete;

  const StartSwitches& Switches() const { return switches_; }
  core::MessageTexts& Texts() { return core::ProcessTexts(); }
  core::TDsMessage& Messages() { return core::ProcessMessageLog(); }
  core::TMonMessage& Events() { return core::ProcessEventLog(); }
  core::ProgramSettings& Settings() { return core::ProcessSettings(); }
  core::TDsList& List() { return *list_; }
  JobSystem& Jobs() { return *jobs_; }
  commap::ComMappingLists& ComMapping() { return com_; }

  // True while the working COM mapping differs from the committed one.
  bool ComMappingChanged() const;

  // The core's steps of the close sequence (see close_sequence.h). The
  // first one marks the core as shut down.
  void DisableLogs() override;
  void ClearLogs() override;
  void FreeComTables() override;
  std::size_t ShutdownWorkers() override;
  void ClearLogDevice() override;
  void DetachAll() override;
  void EmptyLists() override;

  // The core's steps of the close in order, when the main window's close
  // sequence has not run them. Runs once.
  void Shutdown();
  bool IsShutDown() const { return shut_down_; }
  std::size_t AbandonedWorkers() const { return abandoned_; }

 private:
  StartSwitches switches_;
  std::unique_ptr<JobSystem> jobs_;
  std::unique_ptr<core::TDsList> list_;
  commap::CoreModelLookup models_;
  commap::ComMappingLists com_{models_};
  bool shut_down_ = false;
  std::size_t abandoned_ = 0;
};

// "/remove": every COM mapping removed from the driver's registry store
// (no request goes to a running driver; on the 9x family Zur32.dll's
// FreshPort is called). False when the store could not be written.
bool RemoveAllComMappings(std::string* reason);

}  // namespace lv::ui
