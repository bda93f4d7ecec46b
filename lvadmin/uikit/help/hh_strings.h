// Small text utilities of the help bridge. Positions are 1-based and 0
// means "not found", as the help bridge's callers count them.
#pragma once

#include <string>
#include <string_view>

namespace lv::uikit {

// Every "\" turned into "/".
std::string DosToUnix(std::string text);
// Position of sub in text (1-based), 0 when absent; StrPosI ignores case.
std::size_t StrPosC(std::string_view text, std::string_view sub);
std::size_t StrPosI(std::string_view text, std::string_view sub);
// Replaces the first occurrence; returns its position (0: none replaced).
std::size_t StrRepC(std::string& text, std::string_view find, std::string_view replace);
std::size_t StrRepI(std::string& text, std::string_view find, std::string_view replace);
// Replaces every occurrence, scanning on after each replacement (so a
// replacement that holds the pattern is not replaced again); returns the count.
std::size_t StrRepCA(std::string& text, std::string_view find, std::string_view replace);
std::size_t StrRepIA(std::string& text, std::string_view find, std::string_view replace);
// Removes the character repeated at the left, the right or both ends.
std::string StripL(std::string text, char c);
std::string StripR(std::string text, char c);
std::string StripLR(std::string text, char c);
std::string MkStr(char c, std::size_t count);
const char* BoolToYN(bool value);

}  // namespace lv::uikit
