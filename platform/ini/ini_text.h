// Splitting text into lines whatever their line ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lv::ini {

// Lines of a text ended by CR LF, LF or CR; the ends are not kept. A final
// line without an end is kept; an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// Leading and trailing blanks and tabs removed.
std::string_view TrimBlanks(std::string_view text);

}  // namespace lv::ini
