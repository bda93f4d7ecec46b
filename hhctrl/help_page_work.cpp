#include "hhctrl/help_page_work.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "hhctrl/help_page_lengths.h"
#include "hhctrl/html_chars.h"

namespace hhctrl {
namespace {

constexpr std::uint64_t kElementWork = 16;
constexpr std::uint64_t kCellWork = 128;
constexpr std::uint64_t kImageWork = 1024;
constexpr std::uint64_t kLineWork = 32;
// Beyond this many tables inside tables a single byte is over the bound.
constexpr std::uint64_t kDeepestWeighedTable = 21;

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements without content or end tag.
bool IsEmptyElement(std::string_view name) {
  return IsOneOf(name, {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "isindex",
                        "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose end the next start of one of the same name implies (a
// new cell ends the cell before).
bool IsEndImplied(std::string_view name) {
  return IsOneOf(name, {"caption", "colgroup", "dd", "dt", "li", "option", "p", "tbody", "td", "tfoot", "th",
                        "thead", "tr"});
}

std::uint64_t ElementWork(std::string_view name) {
  if (name == "img") return kImageWork;
  if (IsOneOf(name, {"caption", "col", "colgroup", "option", "td", "th"})) return kCellWork;
  return kElementWork;
}

// The line breaks of a text where lines may be kept (preformatted text):
// new lines, and the line and paragraph separators of Unicode.
std::uint64_t LineBreaks(std::string_view text) {
  std::uint64_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++breaks;
    } else if (text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      ++breaks;
    }
  }
  return breaks;
}

bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// The page read once from start to end, as a parser of HTML would, with
// the work of each part added as it is passed.
class PageScan {
 public:
  explicit PageScan(std::string_view html) : html_(html) {}

  PageWork Run() {
    while (at_ < html_.size() && work_.units <= kMaxPageWork) {
      const std::size_t tag = html_.find('<', at_);
      PassText(tag == std::string_view::npos ? html_.size() : tag);
      if (at_ < html_.size()) Tag();
    }
    Add(work_.elements, style_);
    return work_;
  }

 private:
  void Add(std::uint64_t units, std::uint64_t per_unit) {
    // (Both are below 2^32 here, except a few sums of the bound: the
    // product cannot overflow.)
    work_.units = std::min(kMaxPageWork + 1, work_.units + std::min(units, kMaxPageWork + 1) * per_unit);
  }
  std::uint64_t Weight() const {
    const std::uint64_t tables = Open("table");
    return std::uint64_t{1} << std::min(tables, kDeepestWeighedTable);
  }
  std::uint64_t Open(std::string_view name) const {
    const auto found = open_.find(name);
    return found == open_.end() ? 0 : found->second;
  }
  void PassText(std::size_t to) {
    Add(to - at_ + kLineWork * LineBreaks(html_.substr(at_, to - at_)), Weight());
    at_ = to;
  }
  // Past the next ">" (a tag's attributes are text to the parser).
  void PassTag() {
    const std::size_t end = html_.find('>', at_);
    PassText(end == std::string_view::npos ? html_.size() : end + 1);
  }
  // Where the start tag at at_ ends: its ">", outside quoted values.
  std::size_t StartTagEnd() const {
    for (std::size_t i = at_ + 1; i < html_.size(); ++i) {
      if (html_[i] == '>') return i;
      if (html_[i] != '=') continue;
      std::size_t value = i + 1;
      while (value < html_.size() && std::string_view(" \t\r\n").find(html_[value]) != std::string_view::npos) {
        ++value;
      }
      if (value < html_.size() && (html_[value] == '"' || html_[value] == '\'')) {
        i = html_.find(html_[value], value + 1);
        if (i == std::string_view::npos) return html_.size();
      }
    }
    return html_.size();
  }
  std::string Name(std::size_t from) const {
    std::string name;
    for (std::size_t i = from; i < html_.size() && (IsLetter(html_[i]) || IsDigit(html_[i])); ++i) {
      name += Lower(html_[i]);
    }
    return name;
  }

  void Tag() {
    if (StartsWithIgnoringCase(html_, at_, "<!--")) {
      const std::size_t end = html_.find("-->", at_ + 4);
      return PassText(end == std::string_view::npos ? html_.size() : end + 3);
    }
    const char next = at_ + 1 < html_.size() ? html_[at_ + 1] : '\0';
    if (next == '/') {
      Close(Name(at_ + 2));
      return PassTag();
    }
    if (IsLetter(next)) return Start(Name(at_ + 1));
    if (next == '!' || next == '?') return PassTag();
    PassText(at_ + 1);  // a "<" of the text
  }

  void Start(const std::string& name) {
    ++work_.elements;
    std::uint64_t work = ElementWork(name) + nesting_;
    if (name == "li") work += list_items_++;
    Add(work, Weight());
    if (IsEndImplied(name)) Close(name);
    const std::size_t end = StartTagEnd();
    if (!TagLengthsFit(html_.substr(at_ + 1, end - at_ - 1))) work_.lengths_fit = false;
    PassText(std::min(end + 1, html_.size()));
    const bool closed_by_itself = at_ >= 2 && html_[at_ - 1] == '>' && html_[at_ - 2] == '/';
    if (!IsEmptyElement(name) && !closed_by_itself) {
      ++open_[name];
      ++nesting_;
    }
    if (name == "style") StyleBlock();
  }

  void Close(std::string_view name) {
    const auto found = open_.find(name);
    if (found == open_.end() || found->second == 0) return;
    --found->second;
    --nesting_;
  }

  // A style element applies to the whole page.
  void StyleBlock() {
    std::size_t end = at_;
    while ((end = html_.find('<', end)) != std::string_view::npos && !StartsWithIgnoringCase(html_, end, "</style")) {
      ++end;
    }
    if (end == std::string_view::npos) end = html_.size();
    style_ += StyleWork(html_.substr(at_, end - at_));
    if (!StyleLengthsFit(html_.substr(at_, end - at_))) work_.lengths_fit = false;
    PassText(end);
  }

  std::string_view html_;
  std::size_t at_ = 0;
  PageWork work_;
  std::map<std::string, std::uint64_t, std::less<>> open_;  // elements started and not ended, by name
  std::uint64_t nesting_ = 0;  // all of them
  std::uint64_t list_items_ = 0;
  std::uint64_t style_ = 0;  // of its style elements, for each element
};

}  // namespace

PageWork MeasurePage(std::string_view html) { return PageScan(html).Run(); }

std::uint64_t StyleWork(std::string_view style_sheet) {
  return static_cast<std::uint64_t>(
      std::count_if(style_sheet.begin(), style_sheet.end(), [](char c) { return c == '{' || c == ':'; }));
}

std::optional<std::string> SizeFault(std::uint64_t bytes) {
  if (bytes > kMaxPageBytes) return "it is larger than a help page may be";
  return std::nullopt;
}

std::optional<std::string> WorkFault(const PageWork& work) {
  if (!work.lengths_fit) return "it has lengths larger than a help page may";
  if (work.units > kMaxPageWork) return "it asks more of the viewer than a help page may";
  return std::nullopt;
}

std::optional<std::string> PageFault(std::string_view html) {
  if (std::optional<std::string> fault = SizeFault(html.size())) return fault;
  return WorkFault(MeasurePage(html));
}

}  // namespace hhctrl
