// The help bridge's debug log "HHDebug.txt" in DBG_DIR: trace lines with
// the time appended, rules, and the header that ResetDebugFile writes.
// Every caller writes only in debug mode.
#pragma once

#include <string>
#include <vector>

namespace lv::uikit {

// Appends one line. "-" and "=" become rules of 79 characters; a line that
// begins with "!", "-" or "=" loses that character and gets no time; any
// other gets three blanks and the time. The log is opened for each line,
// never through a symbolic link; when it cannot be opened the line is
// dropped. The text is written as it is, never used as a format.
void DebugOut(const std::string& line);

// Deletes the log and, in debug mode, writes its header.
void ResetDebugFile();

// The 22 lines of the header, before DebugOut's rules are applied.
std::vector<std::string> DebugHeaderLines();

// The log's path: DBG_DIR + DBG_FILENAME; empty without a folder.
std::string DebugFilePath();

// True when a file can be created in the folder. Tries with a new file of
// a unique name, made exclusively and removed again, so no existing file
// is ever touched.
bool IsDirWritable(const std::string& folder);

}  // namespace lv::uikit
