// Error texts of the help bridge: the system's error as a text from the
// program's string table, and errors reported in a warning box.
#pragma once

#include <string>

namespace lv::uikit {

// The string-table number of the text for a Windows error code
// (65504 "General Failure" for a code the table does not hold).
int ErrorTextId(int windows_error);
// The Windows error code that stands for a system error number (errno);
// 0 for a number without one (its text is then "General Failure").
int WindowsErrorOf(int error_number);
// "[Error:" + the error number + "] " + its text, e.g. "[Error:2] File Not
// Found". The number is the system's own (errno), as the system reported it.
std::string GetLastErrorStr(int error_number);
std::string GetLastErrorStr();  // of errno

// Shows the text in a warning box with an OK button and traces it in the
// debug log. The text is shown as it is: it is never used as a format.
void ReportError(const std::string& text);

// A text of the program's string table.
std::string HelpText(int id);

}  // namespace lv::uikit
