/*
 * Keeps the program's built-in texts in one constant array of number and text pairs, grouped by
 * number range: column captions, tags, confirmations, errors, registry names, program texts,
 * section names, dialog texts, configuration-file names, column widths at column + 900, log texts
 * and help errors. BuiltinText finds one text by binary search, so the array must stay sorted by
 * number with one row per number. BuiltinTextTable hands out the whole array read-only. Both
 * return views into static constant storage, so a returned text stays valid for the whole run
 * without a copy. A number with no row, such as one in the gaps 43–50 or 312, gives the empty
 * text.
 */
#include "lvadmin/core/texts/string_table.h"

#include <algorithm>
#include <array>

namespace lv::core {
namespace {

// One row per number, in ascending order (BuiltinText searches it by
// halves; a test checks the order).
constexpr StringTableEntry kTable[] = {
    // List-view column captions.
    {10, "No"}, {11, "Model"}, {12, "MAC Address"}, {13, "IP Address"}, {14, "Status"},
    {15, "Alive"}, {16, "OP Mode"}, {17, "Conn Status"}, {18, "Remote IP"}, {19, "Serial"},
    {20, "Line Status"}, {21, "Tx/Rx after Conn."}, {22, "Tx/Rx after Mon"},
    {23, "Tx/Rx Throu."}, {24, "Tx/Rx Intv Throu."}, {25, "Port"}, {26, "Alias"},
    {27, "Settings"}, {28, "Netmask"}, {29, "DSR Changed"}, {30, "DCD Changed"},
    {31, "COM Port"}, {32, "Time"}, {33, "Description"}, {34, "Date"}, {35, "Type"},
    {36, "Description"}, {37, "Count"}, {38, "Previous Time"}, {39, "Last Time"},
    {40, "COM Number"}, {41, "Mode"}, {42, "Parameter"},
    // Tag texts.
    {51, "COM"}, {52, "in use"}, {53, "current"}, {54, "assigned"}, {55, "(Disabled)"},
    {56, "OK"}, {57, "Event"}, {58, "Mail"}, {59, "Trap"}, {60, "Hi-Performance"},
    {61, "Classical"}, {62, "Enable"}, {63, "Disable"}, {64, "RS-232"}, {65, "RS-422"},
    {66, "RS-485, 4 wire"}, {67, "RS-485, 2 wire"}, {68, "Message Log"}, {69, "Monitor Log"},
    {70, "Alive"}, {71, "Not Alive"}, {72, "Event(s)"}, {73, "Function"}, {74, "Log(s)"},
    {75, "Lorvane Module(s)"}, {76, "Port(s)"}, {77, "Port"}, {78, "Running"},
    {79, "Stopped"}, {80, "Port"}, {81, "Rule"}, {82, "Configuration"}, {83, "Monitor"},
    {84, "Port Monitor"}, {85, "COM Mapping"}, {86, "IP Address Report"},
    {87, "Multiple selected"},
    {88, "Click the \"Modify\" check box to modify configuration"},
    {89, "Confirm the import content and press ok button."}, {90, "FIFO"},
    // Confirmations and notices.
    {101, "Do you really want to apply the changes?"},
    {102, "Do you really want to discard the changes?"},
    {103, "COM port configuration is changed. Save and exit?"},
    {104, "Export COM port settings ok"},
    {105, "Import COM port settings ok. Please select [Apply Change] to active the settings."},
    {106, "Export Configuration OK."}, {107, "Import Configuration OK."},
    {108, "Do you want to clear log?"}, {109, "Unlock ok."},
    {110, "COM Port Configuration is applied ok."}, {111, "Load Configured COM Port completed."},
    {112, "You selected more than one Lorvane, configuration will be applied to all selected "
          "LV. Continue?"},
    {113, "Clear Log OK."}, {114, "Log Saved OK."},
    {115, "Do you want to save log before clearing log?"},
    {116, "Configuration is applied ok."},
    // Errors.
    {200, "Newly added Lorvane IP Address is the same as previous selected. Abort."},
    {201, "COM number is assigned duplicated:"}, {202, "File format error."},
    {203, "Unlock Fail."}, {204, "Invalid IP Address."},
    {205, "COM port number exceeds maximum limit. Abort."},
    {206, "Configuration is not changed. Abort."}, {207, "This COM port is disabled. Abort."},
    {208, "No Lorvane Module is Selected."},
    {209, "Confirm password and new password are not match."},
    {210, "Selected ports have different interface types. Interface settings will only apply "
          "to the 1st port selected."},
    {211, "Target is password protected. Please [Unlock] first."},
    {212, "File doesn't exist."}, {213, "No Monitor item is selected."},
    {214, "Load Zur32.dll fail. COM Port Mapping fail. Check Zur32.dll and re-active again."},
    {215, " is alive again."}, {216, " is lost connection."},
    {217, "Locate Lorvane Module failed."}, {218, "Load Log failed."},
    {219, "Clear Log failed."}, {220, "Selected targets included the same IP Address."},
    {221, "This function only supports one Lorvane selected each time."},
    {222, "Please select the same Lorvane Model."},
    {223, "Cfg file is not suitable for selected Model. Please check Cfg file [Basic "
          "Information (not changeable)] section <APID> and <HWID> value."},
    {224, "Load Configuration Fail."}, {225, "Process Abort."},
    {226, "Specified Lorvane Module not Found."}, {227, "Set Configuration Fail."},
    {228, "Port number is invalid."}, {229, "Invalid settings."}, {230, "Fail to Load File:"},
    {231, "Duplicate Lorvane IPs detected. The only active function is [Assign IP "
          "Address].\r\nPlease make sure the Lorvane IP Address is unique."},
    {232, "Save Log to File Failed."},
    // Registry section and value names of the program settings.
    {306, "Period"}, {307, "Port"}, {308, "Server Monitor"}, {309, "Port Monitor"},
    {310, "Item Count"}, {311, "Item"}, {313, "IsMonEventWindow"}, {314, "IsMonMusic"},
    {315, "MusicFile"}, {316, "MonPeriod"}, {317, "IsSaveMonList"},
    {318, "IsSaveMonPortList"}, {319, "MonList"}, {320, "MonPortList"}, {321, "apid"},
    {322, "hwid"}, {323, "ip"}, {324, "port"},
    // Program texts.
    {401, "SoftWare\\TESK\\Lorvane Administrator"}, {402, "Lorvane Administrator"},
    {403, "Lorvane Administrator"}, {404, "2.1"}, {405, "TESK Corporation"},
    // Section names of the message file.
    {501, "Program"}, {502, "Column String"}, {503, "Column Width"}, {504, "Dialog Message"},
    {505, "Error Message"}, {506, "Tag String"}, {507, "Misc Message"}, {508, "Action"},
    {509, "Menu"}, {510, "LogMessage"},
    // Dialog texts.
    {601, "Found %d Lorvane(s), remain timeout = %d sec"},
    {602, "Port(s) Selected. 1st port is Port"},
    {603, "Search limit reached: one search lists at most %d Lorvane(s), any others are not listed."},
    // Device configuration file: sections, then keys.
    {701, "Lorvane Configuration File"}, {702, "Basic Information (not changeable)"},
    {703, "Basic Settings"}, {704, "Network Settings"}, {705, "SNMP"}, {706, "Mail"},
    {707, "Accessible IP List"}, {708, "Serial"}, {709, "Operating Mode"},
    {710, "Operating Mode Option 1"}, {711, "Operating Mode Option 2"},
    {712, "Auto Warning"}, {713, "Port Auto Warning"}, {714, "IP Address Report"},
    {715, "Password"}, {716, "APID"}, {717, "HWID"}, {718, "Serial No"},
    {719, "MAC Address"}, {720, "Firmware version"}, {721, "Server Name"},
    {722, "Time Zone"}, {723, "Time Zone index"}, {724, "Date_Year"}, {725, "Date_Month"},
    {726, "Date_Day"}, {727, "Time_Hour"}, {728, "Time_Minute"}, {729, "Time_Second"},
    {730, "Time_wMilliseconds"}, {731, "Time Server"}, {732, "Console Enabled"},
    {733, "IP Address"}, {734, "Netmask"}, {735, "Gateway"}, {736, "IP Configuration"},
    {737, "DNS Server 1"}, {738, "DNS Server 2"}, {739, "Enable SNMP"}, {740, "Community"},
    {741, "Contact"}, {742, "Location"}, {743, "Trap"}, {744, "Mail Server"},
    {745, "Mail Server Login"}, {746, "User Name"}, {747, "From Address"},
    {748, "To Address"}, {751, "Mail"}, {753, "Server"}, {754, "Port"}, {755, "Period"},
    {756, "Password"}, {800, "CheckCode"}, {801, "cfg1"},
    // Default column widths (column number + 900).
    {910, "70"}, {911, "100"}, {912, "110"}, {913, "100"}, {914, "120"}, {915, "80"},
    {916, "100"}, {917, "100"}, {918, "120"}, {919, "150"}, {920, "150"}, {921, "150"},
    {922, "150"}, {923, "150"}, {924, "150"}, {925, "50"}, {926, "100"}, {927, "160"},
    {928, "120"}, {929, "100"}, {930, "100"}, {931, "80"}, {932, "140"}, {933, "350"},
    {934, "100"}, {935, "50"}, {936, "300"}, {937, "50"}, {938, "120"}, {939, "120"},
    {940, "80"}, {941, "150"}, {942, "150"},
    // Message-log texts.
    {1001, "NULL"}, {1002, "Command Fail:"}, {1003, "Found Lorvane Module(s):"},
    {1004, "Unlock Fail:"}, {1005, "Unlock Ok:"}, {1006, "Configuration Changed:"},
    {1007, "Firmware Updated:"}, {1008, "IP Changed:"}, {1009, "COM Port Added:"},
    {1010, "COM Port Deleted:"}, {1011, "Monitor Started."}, {1012, "Monitor Stopped."},
    {1013, "Port Monitor Started."}, {1014, "Port Monitor Stopped."},
    {1015, "IP Address Monitor Started."}, {1016, "IP Address Monitor Stopped."},
    {1017, "Load Configuration Fail:"}, {1018, "Process Fail:"}, {1019, "No."},
    {1020, "Mode"}, {1021, "Status"}, {1022, "DIO_"},
    {1023, "IP Address of the Cfg file not imported (one address for several Lorvanes), Lorvane(s):"},
    {1024, "Search Limit Reached (Lorvane Modules beyond it are not listed), Lorvane Module(s):"},
    // Help errors.
    {65504, "General Failure"},
    {65520, "MS Html Help is not installed on this PC."},
    {65521, "System file KeyHH.EXE was not found in the Windows folder."},
    {65522, "System file HH.EXE was not found in the Windows folder."},
    {65523, "Unknown error returned by HHHelpContext"}, {65524, "File Not Found"},
    {65525, "Path Not Found"}, {65526, "Access Denied"}, {65527, "Insufficient Memory"},
    {65528, "Media Is Write Protected"}, {65529, "Device Not Ready"}, {65530, "File In Use"},
    {65531, "Disk Full"}, {65532, "Windows Version Incorrect"},
    {65533, "Not A Windows Or MSDos Program"}, {65534, "Corrupt File Or Disk"},
    {65535, "Corrupt Registry"},
};

}  // namespace

// The search takes about log2 of the row count in comparisons. A row placed out of ascending order
// can be skipped by the halving and reported as absent even though it is present.
std::string_view BuiltinText(int id) {
  // The comparator receives the row first and the key second, which is the order lower_bound
  // passes them in. It compares only numbers, so an int key is searched without building a
  // StringTableEntry.
  auto found = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                                [](const StringTableEntry& entry, int key) { return entry.id < key; });
  // lower_bound returns the first row whose number is not below id, so that row is the answer only
  // when its number equals id. For id 50 the search stops at row 51, the numbers differ and the
  // empty view comes back. For id 70000, which is above the last row 65535, the search reaches the
  // end and also returns the empty view, not an exception.
  if (found == std::end(kTable) || found->id != id) return {};
  // The view points into the constant array, so callers may keep it. For example, BuiltinText(601)
  // gives the format with two %d that FormatNumbers fills. BuiltinText(910) gives "70", the
  // default width of column 10, found at 10 + 900.
  return found->text;
}

// The span is made from the array itself, so it has the array's length and visits the numbers in
// ascending order. Callers that write every text, or that check the order, can walk it without
// knowing the number ranges.
std::span<const StringTableEntry> BuiltinTextTable() { return kTable; }

}  // namespace lv::core
