// The Windows family the program behaves as, and the platform refresh of
// the COM port list on the 9x family.
#pragma once

namespace lv::core {

// 1 = 9x family, 2 = NT before version 5, 3 = later (Linux).
int DetectOsClass();
int OsClass();
// The highest COM number offered: 128 on the 9x family, else 256.
int MaxComPorts();

// Loads "Zur32.dll", calls its "FreshPort" and unloads it. True when the
// library was loaded and the export found.
bool RefreshComPorts();

}  // namespace lv::core
