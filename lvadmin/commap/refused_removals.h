// Ports the driver would not remove because a program holds them open.
// They stay in the store, which says what the driver serves, until the
// driver lets them go; the working list keeps the user's deletion, so a
// later Apply sends the removal again.
#pragma once

#include <vector>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/mapping_diff.h"
#include "lvadmin/commap/mapping_lists.h"

namespace lv::commap {

// A refused port as put back into the table to store.
struct KeptPort {
  _DS_INFO server{};      // the server it belongs to
  int port = 0;           // port index
  bool appended = false;  // its entry was added for kept ports only
};

// Puts the committed ports whose removal was refused as in use back into
// the table: into the entry of the same server when that port is free
// there, else into an entry of their own at the end (its other ports
// disabled). A port the table maps anew is left to the table.
std::vector<KeptPort> PutBackPortsInUse(std::vector<_SVRCOMINFO>& table, const ComEntries& committed,
                                        const std::vector<RequestFailure>& failures);

// After the store (with the kept ports) was read back into both lists:
// the working list drops the kept ports again (their entries added for
// them only go whole), so that it still differs from the committed list.
void KeepRemovalsPending(ComMappingLists& lists, const std::vector<KeptPort>& kept);

}  // namespace lv::commap
