/*
 * Reports the Windows family through the platform layer and derives the COM port limit from it.
 * RefreshComPorts calls the port-refresh export of a dynamically loaded library.
 */
#include "lvadmin/core/shared/platform_family.h"

#include "platform/os/dynlib.h"
#include "platform/os/os_class.h"

namespace lv::core {

int DetectOsClass() { return lv::os::DetectOsClass(); }
int OsClass() { return lv::os::OsClass(); }
int MaxComPorts() { return OsClass() == 1 ? 128 : 256; }

bool RefreshComPorts() {
  lv::os::DynamicLibrary library;
  if (!library.Load("Zur32.dll")) return false;
  void* symbol = library.Symbol("FreshPort");
  if (symbol == nullptr) return false;
  using FreshPortProc = int (*)();
  // The export's return value is not looked at; true only means the export was found and called.
  reinterpret_cast<FreshPortProc>(symbol)();
  return true;
}

}  // namespace lv::core
