// The COM settings file: the working COM mapping as an ini file of the
// configuration-file class.
//
//   [Summary]  Total_Server=<servers>
//   [ServerN]  APID=0x..  HWID=0x..  IP=a.b.c.d
//              PortK=enabled,COM,FIFO,mode,baud,parity,data bits,stop bits,flow
//
// with N = 1..Total_Server and K = 1..the model's port count; the nine
// values are the port's record (COM as its number, the rest as indexes).
#pragma once

#include <string>
#include <vector>

#include "lvadmin/commap/com_map_types.h"
#include "lvadmin/commap/core_services.h"
#include "lvadmin/core/cfgfile/cfg_file.h"

namespace lv::ui {

inline constexpr const char* kComSettingsSummary = "Summary";
inline constexpr const char* kComSettingsTotal = "Total_Server";
inline constexpr int kComSettingsMaxServers = 512;

// Writes the entries in list order, each with every port within its port
// count.
void WriteComSettings(core::TCfgFile& file, const commap::ComEntries& entries);

struct ComSettingsRead {
  bool ok = false;
  // What is wrong with the file, for the message (when not ok).
  std::string problem;
  // The servers to import, in file order. A server whose APID, HWID or IP
  // is absent or 0, or whose model the table does not know, is skipped. A
  // port without its line is disabled, with 9600 8N1 settings.
  std::vector<_SVRCOMINFO> entries;
};

// Reads and checks the whole file before anything is taken from it: a
// missing "Summary" section, a Total_Server outside 0..512 or a port value
// that is no number or out of its range (COM 1..max_com_ports, baud index
// 0..16, parity 0..4, data bits 0..3, stop bits 0..2, flow 0..2, enabled,
// FIFO and mode 0 or 1) make the whole file unusable.
ComSettingsRead ReadComSettings(const core::TCfgFile& file, const commap::ModelLookup& models, int max_com_ports);

// "enabled,COM,FIFO,mode,baud,parity,data,stop,flow" of one port.
std::string ComSettingsPortLine(const ComMapPort& port);

}  // namespace lv::ui
