// The working and committed mapping lists, the view rows and the COM
// numbers, as the device list keeps them.
//
// The working list is what the user edits; the committed list is the
// mapping as last read from the registry store, which the monitor views
// read. List changes take the mapping lock; the COM numbers belong to the
// GUI thread alone.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/com_numbers.h"
#include "lvadmin/commap/core_services.h"

namespace lv::commap {

// Result of the checks before a server is added to the working list.
enum class MapCheck {
  kOk = 0,
  kDuplicate = 1,  // a working entry has the same reach address (message 200)
  kCapacity = 2,   // not enough free COM numbers (message 205)
};

class ComMappingLists {
 public:
  explicit ComMappingLists(const ModelLookup& models) : models_(models) {}

  // The model table the lists take port counts from.
  const ModelLookup& Models() const { return models_; }
  ComNumbers& Numbers() { return numbers_; }
  const ComNumbers& Numbers() const { return numbers_; }
  std::mutex& MappingLock() { return lock_; }

  const ComEntries& Working() const { return working_; }
  const ComEntries& Committed() const { return committed_; }
  const std::vector<std::unique_ptr<_SVRPORTLIST>>& Rows() const { return rows_; }
  // The working entry for editing (ports, enabled bytes), or nullptr.
  _SVRCOMINFO* WorkingEntry(int index);

  MapCheck CheckComMapping(const _DS_INFO& device) const;
  // The checks for servers added together: kDuplicate when one of them
  // already has an entry or two of them share a reach address, else
  // kCapacity when their ports together exceed the free COM numbers.
  MapCheck CheckComMappings(const std::vector<_DS_INFO>& devices) const;
  // Appends a working entry with 9600 8N1 ports on consecutive free COM
  // numbers. Every number is found before anything is marked or appended.
  MapCheck AssignComPorts(const _DS_INFO& device);
  // Appends a finished entry (an import) after the same checks; no COM
  // number is marked.
  MapCheck AddComMapping(std::unique_ptr<_SVRCOMINFO> entry);

  void AddStoredComEntry(const _SVRCOMINFO& entry);
  void CopyStoredToWorking();
  // Marks the COM index of every enabled port of every working entry.
  void MarkMappedComPorts();

  // Deleting a row marks its whole server; Purge removes marked servers and
  // renumbers the rows.
  void MarkRowDeleted(int row);
  // Marks a working entry and its rows deleted (also an entry without
  // ports, which has no row).
  void MarkServerDeleted(int server);
  void Purge();

  int ClearComMapping(bool committed);
  int ClearComViewRows();

 private:
  int ModelPortCount(const _DS_INFO& info) const;
  MapCheck Check(const _DS_INFO& info, int port_count) const;
  void AddViewRowsLocked(const _SVRCOMINFO& entry, int server_index);

  const ModelLookup& models_;
  std::mutex lock_;
  ComEntries working_;
  ComEntries committed_;
  std::vector<std::unique_ptr<_SVRPORTLIST>> rows_;
  ComNumbers numbers_;
};

}  // namespace lv::commap
