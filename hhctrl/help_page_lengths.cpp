/*
 * Scans style text and start tags for numbers and compares each number with a bound chosen by its
 * unit. StyleLengthsFit walks the text digit by digit, keeps only numbers that begin outside a
 * name or colour, and reads up to two letters after each number as its unit. TagLengthsFit splits
 * a tag into attributes and passes the value of style and of each size attribute to
 * StyleLengthsFit.
 */
#include "hhctrl/help_page_lengths.h"

#include <algorithm>
#include <string>

#include "hhctrl/html_chars.h"

namespace hhctrl {
namespace {

// A digit that continues a name, a colour or a fraction starts no number.
bool StartsANumber(std::string_view text, std::size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  if (IsLetter(before) || IsDigit(before) || before == '#' || before == '_' || before == '.') return false;
  // In "col-2" the 2 belongs to a name, but in "margin: -10px" the 10 starts a number.
  return !(before == '-' && at >= 2 && (IsLetter(text[at - 2]) || IsDigit(text[at - 2])));
}

// An empty or unknown unit, including "%", which is not a letter, takes kMaxLength.
std::uint64_t Bound(std::string_view unit) {
  if (unit == "em" || unit == "ex") return kMaxFontRelativeLength;
  if (unit == "in" || unit == "cm" || unit == "pc") return kMaxLongUnitLength;
  return kMaxLength;
}

bool IsSizeAttribute(std::string_view name) {
  static constexpr std::string_view kNames[] = {"border", "cellpadding", "cellspacing", "colspan", "height",
                                                "hspace", "rowspan",     "size",        "vspace",  "width"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

bool StyleLengthsFit(std::string_view style) {
  std::size_t at = 0;
  while (at < style.size()) {
    if (!IsDigit(style[at]) || !StartsANumber(style, at)) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < style.size() && IsDigit(style[at])) ++at;
    std::string_view whole = style.substr(start, at - start);
    // Leading zeros are dropped, so "000005" counts as 5, and a number of only zeros becomes empty
    // and always fits.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    // The fraction is skipped and not weighed, so 9999.9px passes.
    if (at < style.size() && style[at] == '.') {
      for (++at; at < style.size() && IsDigit(style[at]); ++at) {
      }
    }
    std::string unit;
    // At most two letters are read and lowered, so "12EM" and "12emx" both give "em".
    for (std::size_t u = at; u < style.size() && u < at + 2 && IsLetter(style[u]); ++u) unit += Lower(style[u]);
    // More than six digits fail before parsing, so stoull never overflows. "20em" fails since 20 >
    // 10, "5in" passes, and "12000px" fails.
    if (whole.size() > 6 || (!whole.empty() && std::stoull(std::string(whole)) > Bound(unit))) return false;
  }
  return true;
}

bool TagLengthsFit(std::string_view tag) {
  std::size_t at = 0;
  while (at < tag.size() && !IsSpace(tag[at]) && tag[at] != '/') ++at;  // the element's name
  while (at < tag.size()) {
    while (at < tag.size() && (IsSpace(tag[at]) || tag[at] == '/')) ++at;
    std::string name;
    // The attribute name runs up to a space, "=" or "/" and is lowered, so WIDTH is checked like
    // width.
    for (; at < tag.size() && !IsSpace(tag[at]) && tag[at] != '=' && tag[at] != '/'; ++at) name += Lower(tag[at]);
    while (at < tag.size() && IsSpace(tag[at])) ++at;
    std::string_view value;
    if (at < tag.size() && tag[at] == '=') {
      for (++at; at < tag.size() && IsSpace(tag[at]); ++at) {
      }
      std::size_t end = 0;
      if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
        // An unclosed quote runs to the end of the tag.
        end = std::min(tag.find(tag[at], at + 1), tag.size());
        value = tag.substr(at + 1, end - at - 1);
        at = std::min(end + 1, tag.size());
      } else {
        for (end = at; end < tag.size() && !IsSpace(tag[end]); ++end) {
        }
        value = tag.substr(at, end - at);
        at = end;
      }
    }
    // Size values are read as style text, so width="20000" fails. An attribute without a value
    // gives an empty text, which fits.
    if ((name == "style" || IsSizeAttribute(name)) && !StyleLengthsFit(value)) return false;
  }
  return true;
}

}  // namespace hhctrl
