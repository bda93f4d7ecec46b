// What showing a help page asks of the viewer, worked out from the page's
// text before the viewer lays it out, so that a page that would keep the
// viewer (and the program it runs in) busy for long, or fill its memory,
// is refused instead.
//
// The viewer's layout takes time far beyond a page's size for some shapes
// of page: each level of tables inside tables doubles the work of all that
// lies inside it; an element costs in proportion to the elements it lies
// in, and a list item to the list items before it; table cells, images
// and the lines of preformatted text cost far more than text; every style
// rule is tried on every element.
// The work is counted in units of about one byte of plain text, rounding
// up where the layout is not known exactly. Real help pages are a few
// kilobytes and a few thousand units. A page's lengths are bounded too
// (help_page_lengths.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hhctrl {

// Bounds of a page, of a style sheet and of the images of one page.
inline constexpr std::size_t kMaxPageBytes = 1u << 20;
inline constexpr std::uint64_t kMaxPageWork = 1u << 20;
inline constexpr std::size_t kMaxStyleSheetBytes = 256u << 10;
inline constexpr std::size_t kMaxImageFileBytes = 1u << 20;
inline constexpr std::uint64_t kMaxImagePixels = 4u << 20;
inline constexpr std::uint64_t kMaxPageImageBytes = 64u << 20;

struct PageWork {
  std::uint64_t units = 0;     // at most kMaxPageWork + 1: counting stops beyond
  std::uint64_t elements = 0;  // start tags
  bool lengths_fit = true;     // (help_page_lengths.h) as far as counted
};

// The work of a page of HTML (its own style rules included).
PageWork MeasurePage(std::string_view html);

// The work of a style sheet for each element of its page: a unit for each
// rule (each "{") and each declaration (each ":"), all tried on every
// element.
std::uint64_t StyleWork(std::string_view style_sheet);

// Why a page of `bytes` bytes is not shown; nothing when its size may be.
std::optional<std::string> SizeFault(std::uint64_t bytes);
// Why a page of this work is not shown; nothing when it may be.
std::optional<std::string> WorkFault(const PageWork& work);
// Why a page is not shown (such as "it is larger than a help page may
// be"); nothing when it may be shown.
std::optional<std::string> PageFault(std::string_view html);

}  // namespace hhctrl
