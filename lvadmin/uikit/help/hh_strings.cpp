/*
 * Implements the 1-based search, replace and strip helpers on top of two private routines. Find
 * locates a substring: case-sensitive through string_view::find, or case-insensitive through
 * std::search comparing characters with tolower. ReplaceFirst and ReplaceAll build on Find. The
 * public functions only choose case handling and convert 0-based results to 1-based positions,
 * with 0 meaning none.
 */
#include "lvadmin/uikit/help/hh_strings.h"

#include <algorithm>
#include <cctype>

namespace lv::uikit {
namespace {

bool SameNoCase(char a, char b) {
  // Casting to unsigned char keeps tolower defined for bytes above 127. Comparison is per byte, so
  // multi-byte letters are not case-folded.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// 0-based index of sub at or after from, or npos.
std::size_t Find(std::string_view text, std::string_view sub, std::size_t from, bool ignore_case) {
  // An empty pattern is never found, so ReplaceAll cannot loop forever on it. A start past the end
  // also finds nothing.
  if (sub.empty() || from > text.size()) return std::string_view::npos;
  if (!ignore_case) return text.find(sub, from);
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), sub.begin(),
                              sub.end(), SameNoCase);
  return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

std::size_t ReplaceFirst(std::string& text, std::string_view find, std::string_view replace, bool ignore_case) {
  const std::size_t at = Find(text, find, 0, ignore_case);
  if (at == std::string_view::npos) return 0;
  text.replace(at, find.size(), replace);
  // at + 1 converts to 1-based, e.g. replacing "b" in "abc" returns 2.
  return at + 1;
}

std::size_t ReplaceAll(std::string& text, std::string_view find, std::string_view replace, bool ignore_case) {
  std::size_t count = 0;
  std::size_t at = Find(text, find, 0, ignore_case);
  while (at != std::string_view::npos) {
    text.replace(at, find.size(), replace);
    ++count;
    // The scan resumes after the inserted text. For example, replacing "a" with "aa" in "aa" gives
    // "aaaa" with a count of 2.
    at = Find(text, find, at + replace.size(), ignore_case);
  }
  return count;
}

}  // namespace

std::string DosToUnix(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::size_t StrPosC(std::string_view text, std::string_view sub) {
  const std::size_t at = Find(text, sub, 0, false);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t StrPosI(std::string_view text, std::string_view sub) {
  const std::size_t at = Find(text, sub, 0, true);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::size_t StrRepC(std::string& text, std::string_view find, std::string_view replace) {
  return ReplaceFirst(text, find, replace, false);
}

std::size_t StrRepI(std::string& text, std::string_view find, std::string_view replace) {
  return ReplaceFirst(text, find, replace, true);
}

std::size_t StrRepCA(std::string& text, std::string_view find, std::string_view replace) {
  return ReplaceAll(text, find, replace, false);
}

std::size_t StrRepIA(std::string& text, std::string_view find, std::string_view replace) {
  return ReplaceAll(text, find, replace, true);
}

std::string StripL(std::string text, char c) {
  // find_first_not_of returns npos when every character is c. The min clamps it, so the whole
  // string is erased.
  text.erase(0, std::min(text.find_first_not_of(c), text.size()));
  return text;
}

std::string StripR(std::string text, char c) {
  const std::size_t last = text.find_last_not_of(c);
  // npos means every character is c, so everything is erased.
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

// Strips the right end first, then the left; the result is the same in either order.
std::string StripLR(std::string text, char c) { return StripL(StripR(std::move(text), c), c); }

std::string MkStr(char c, std::size_t count) { return std::string(count, c); }

// Returns string literals, so the pointer stays valid for the whole run.
const char* BoolToYN(bool value) { return value ? "YES" : "NO"; }

}  // namespace lv::uikit
