// Showing a help topic by context number in one of three ways: through the
// HTML Help control's entry, or by starting KeyHH.EXE or HH.EXE from the
// Windows folder; the path formats they take and the codes they end with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::uikit {

enum THostType : std::uint8_t { htHHAPI = 0, htKeyHHexe = 1, htHHexe = 2 };
enum TPrefixType : std::uint8_t { ptNone = 0, ptIE3 = 1, ptIE4 = 2 };

// Codes of HHContext and HHHelpContext.
inline constexpr int kHhOk = 0;
inline constexpr int kHhNotInstalled = 1;   // the control is not loaded (65520)
inline constexpr int kHhKeyHHMissing = 2;   // KeyHH.EXE not in the Windows folder (65521)
inline constexpr int kHhHHMissing = 3;      // HH.EXE not in the Windows folder (65522)
inline constexpr int kHhNotShown = 4;       // the control showed no topic (65523)
inline constexpr int kHhStartFailed = 5;    // the viewer program did not start; already reported

inline constexpr const char* kKeyHHExe = "KeyHH.EXE";
inline constexpr const char* kHHExe = "HH.EXE";

// "%20" becomes a blank in each of the three texts and blanks at both ends
// go; a topic (with "/" for "\", and a leading "/") follows the file after
// "::"; a window definition follows after ">"; then the prefix.
std::string HHFormat(const std::string& help_file, const std::string& topic, const std::string& window_definition,
                     TPrefixType prefix);

// Shows the topic of the context number; the code.
int HHContext(const std::string& path, std::uint32_t context, THostType host);
int HHHelpContext(const std::string& help_file, std::uint32_t context, const std::string& window_definition,
                  THostType host);
// The code's warning box (none for 0, and none for a start that failed,
// whose own box has been shown), then its trace line.
void HHShowError(int code);
// Closes every window of the control, when its entry is bound.
void HHCloseAll();

// Starts the program with these arguments, as they are (never a command
// line for a shell). On failure: the warning "Function ShellExecute(...)
// Returned: [Error:n] text", and false.
bool ShellExec(const std::string& file, const std::vector<std::string>& args);

}  // namespace lv::uikit
