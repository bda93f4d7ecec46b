// The trial of a help page: before the viewer shows a page, a helper
// program (hh_page_trial, beside the control's library) reads it into a
// document, lays it out at the viewer's width and paints its first screen,
// as the viewer would, with the page's style sheets and pictures served
// from the viewer's own copy of the help file. The helper's processor time
// and memory are watched from here, and it is stopped as soon as it goes
// beyond the bounds of a help page: a page is shown only when its trial
// ended within them, so no page keeps the viewer, or the program it runs
// in, busy for long or fills its memory, whatever it holds. (Reading a page
// into a document cannot be stopped half-way, and its cost cannot be told
// from its text: spans grow into grids of cells, style rules meet every
// element, layout meets every line.)
//
// The helper and this side speak in frames over one socket: a kind byte,
// a 32-bit little-endian length, that many bytes.
#pragma once

#include <QUrl>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hhctrl/help_page_parts.h"

namespace hhctrl {

// What a page's trial may take: processor time (reading, laying out and
// painting it, its pictures' unpacking included; the helper's own start,
// up to its font, is not the page's and is bounded apart), memory (the
// helper's peak, its own start included), and time on the clock before it
// is given up (a machine too busy to try the page).
struct PageTrialBounds {
  std::chrono::milliseconds cpu;
  std::uint64_t memory_bytes;
  std::chrono::milliseconds wall;
  std::chrono::milliseconds start_cpu = std::chrono::milliseconds(2000);
};
// The bounds of a help page. A build with sanitizers runs the helper and
// this side several times slower, and takes more memory: its bounds grow
// by as much, so that it shows and refuses the same pages.
PageTrialBounds HelpPageBounds();

struct PageTrialRequest {
  QUrl page;         // the page's URL, against which its parts resolve
  std::string html;  // its text (UTF-8)
  int width = 0;     // the width it is laid out at
  QString font;      // the viewer's font (QFont::toString)
  bool style_sheets = true;  // false: the page's linked style sheets left out
};

struct PageTrialResult {
  enum class End {
    kFits,         // done within the bounds
    kTooSlow,      // stopped at the processor-time bound
    kTooLarge,     // stopped at the memory bound
    kNoTime,       // stopped at the clock's bound, within the others
    kCrashed,      // the helper ended by a fault while it read the page
    kCannotRun,    // the helper cannot be started, or broke off otherwise
  };
  End end = End::kCannotRun;
  std::chrono::microseconds cpu{0};  // the page's, from the helper's start on
  std::uint64_t peak_bytes = 0;
  bool asked_style_sheets = false;  // the page links style sheets
  std::string detail;  // kCannotRun: why
};

// Runs the helper at `helper` on the page; its parts are read through
// `reader` (the rules of help_page_parts.h are applied by the helper).
PageTrialResult TryPage(const std::string& helper, const PageTrialRequest& request,
                        const HelpPageParts::Reader& reader, const PageTrialBounds& bounds);

// Why a page of this trial is not shown; nothing when it may be.
std::optional<std::string> TrialFault(const PageTrialResult& result);
// True when another trial of the page would end the same (the clock's bound
// and a helper that cannot run depend on the moment).
bool IsLasting(const PageTrialResult& result);

// The helper beside the library (or program) this code is linked into.
std::string PageTrialHelper();

// Frames of the trial's conversation.
namespace trial {
inline constexpr char kWidth = 'W';      // to the helper: the width, in decimal
inline constexpr char kFont = 'F';       // to the helper: the font
inline constexpr char kPage = 'U';       // to the helper: the page's URL
inline constexpr char kSheets = 'Y';     // to the helper: "1" with linked style sheets, "0" without
inline constexpr char kReady = 'K';      // from it: started, its font loaded
inline constexpr char kHtml = 'H';       // to the helper: the page's text; it starts then
inline constexpr char kRead = 'R';       // from it: "<most>\n<path>", a picture wanted
inline constexpr char kReadSheet = 'S';  // from it: the same for a style sheet
inline constexpr char kBytes = 'B';      // to it: the part's bytes
inline constexpr char kTooLong = 'L';    // to it: the part has more than most bytes
inline constexpr char kNotFound = 'N';   // to it: the file has no such part
inline constexpr char kDone = 'D';       // from it: laid out and painted
// The largest frame either side takes: a page or a part, and a little.
inline constexpr std::uint32_t kMaxFrame = (1u << 20) + 64;

std::string Frame(char kind, std::string_view payload);
// The payload length a frame's first five bytes give.
std::uint32_t FrameLength(std::string_view head);
// A whole frame at the start of buffer: its kind and payload, and how many
// bytes it took; nothing when the buffer holds only part of one. A length
// beyond kMaxFrame is a broken conversation: `broken` is set.
struct Parsed {
  char kind;
  std::string payload;
  std::size_t taken;
};
std::optional<Parsed> TakeFrame(std::string_view buffer, bool* broken);
}  // namespace trial

}  // namespace hhctrl
