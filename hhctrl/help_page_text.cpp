/*
 * Checks a page's text before its trial: first its size against kMaxPageBytes, then a scan from
 * each "<" that hands the inside of every start tag and the text of every style element to the
 * bounds of help_page_lengths.h. Comments are skipped whole, and end tags and other markup are
 * passed over. PageTextFault runs the size check first, so the scan never meets a page over the
 * size.
 */
#include "hhctrl/help_page_text.h"

#include "hhctrl/help_page_lengths.h"
#include "hhctrl/html_chars.h"

namespace hhctrl {
namespace {

// The prefix is compared as written, so it must be in lower case, and `at` must be at most the
// text's size.
bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// Where the start tag at `at` ends: its ">", outside quoted values (the
// end of the text when it has none).
std::size_t StartTagEnd(std::string_view html, std::size_t at) {
  // A ">" inside a quoted value does not end the tag: in <a title="x>y"> the end found is the last
  // ">". An unclosed quote runs to the end of the text.
  for (std::size_t i = at + 1; i < html.size(); ++i) {
    if (html[i] == '>') return i;
    if (html[i] != '=') continue;
    std::size_t value = i + 1;
    while (value < html.size() && IsSpace(html[value])) ++value;
    if (value < html.size() && (html[value] == '"' || html[value] == '\'')) {
      i = html.find(html[value], value + 1);
      if (i == std::string_view::npos) return html.size();
    }
  }
  return html.size();
}

// Past the end of a style element whose text starts at `at`.
std::size_t StyleEnd(std::string_view html, std::size_t at) {
  std::size_t end = at;
  while ((end = html.find('<', end)) != std::string_view::npos && !StartsWithIgnoringCase(html, end, "</style")) {
    ++end;
  }
  return end == std::string_view::npos ? html.size() : end;
}

}  // namespace

bool PageLengthsFit(std::string_view html) {
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (StartsWithIgnoringCase(html, at, "<!--")) {
      const std::size_t end = html.find("-->", at + 4);
      if (end == std::string_view::npos) return true;
      at = end + 3;
      continue;
    }
    // End tags, "<!" declarations and a "<" of the text are passed over unmeasured.
    if (at + 1 >= html.size() || !IsLetter(html[at + 1])) {
      ++at;
      continue;
    }
    const std::size_t end = StartTagEnd(html, at);
    if (!TagLengthsFit(html.substr(at + 1, end - at - 1))) return false;
    // Only "<style" followed by neither letter nor digit opens a style element, so "<styles" is
    // measured as a plain tag only.
    const bool style = StartsWithIgnoringCase(html, at, "<style") &&
                       (at + 6 >= html.size() || !(IsLetter(html[at + 6]) || IsDigit(html[at + 6])));
    at = end == html.size() ? end : end + 1;
    if (style) {
      const std::size_t style_end = StyleEnd(html, at);
      if (!StyleLengthsFit(html.substr(at, style_end - at))) return false;
      at = style_end;
    }
  }
  return true;
}

std::optional<std::string> SizeFault(std::uint64_t bytes) {
  if (bytes > kMaxPageBytes) return "it is larger than a help page may be";
  return std::nullopt;
}

std::optional<std::string> PageTextFault(std::string_view html) {
  if (std::optional<std::string> fault = SizeFault(html.size())) return fault;
  if (!PageLengthsFit(html)) return "it has lengths larger than a help page may";
  return std::nullopt;
}

}  // namespace hhctrl
