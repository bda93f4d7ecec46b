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
#include "lvadmin/ui/presenters/command_line.h"

namespace lv::ui {

class ProgramCore {
 public:
  // jobs: the job system (the core's in the program, a scripted one in tests).
  ProgramCore(const StartSwitches& switches, std::unique_ptr<JobSystem> jobs);
  ~ProgramCore();  // Shutdown() when it has not run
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

  // The close sequence after the settings and the COM mapping question:
  // logs off and cleared, COM tables freed, workers stopped, the log device
  // cleared, every device detached and the lists emptied. Runs once.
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

// "/remove": every COM mapping removed from the driver's registry store.
// False when the store could not be written.
bool RemoveAllComMappings(std::string* reason);

}  // namespace lv::ui
