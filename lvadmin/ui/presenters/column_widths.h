// Column widths of the report lists for the font in use.
//
// The default widths of the "Column Width" texts were chosen for the
// classic 8-point dialog font, whose average character is 6 pixels wide.
// A column whose contents are known in advance (row numbers, model names,
// MAC and IP addresses, port and COM numbers, operating modes, the COM
// Mapping view's mode and parameters, dates and times) is as wide as its
// widest content and its caption need, and never narrower than its default
// width; any other column gets its default width scaled by the font's
// average character width, and at least its caption. So a list shows
// "02:4C:56:00:00:01" whole, not "02:4C:56:00:0...", and spends no room on
// a number column a larger font would otherwise widen. A width the message
// file gives is the user's choice and stays as it is, unless it is the
// default width itself (the "/o" template writes every default width into
// the file), which is fitted like the built-in one.
#pragma once

#include <string>
#include <string_view>

#include "lvadmin/core/texts/message_texts.h"

namespace lv::ui {

// The average character width the default widths were made for.
inline constexpr int kReferenceCharWidth = 6;

// How the toolkit measures texts in a list's font.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int TextWidth(std::string_view text) const = 0;
  // The average width of the letters A-Z and a-z.
  virtual int AverageCharWidth() const = 0;
  // What a cell adds around its text (margins), and a column's header
  // around its caption (margins and the sort arrow).
  virtual int CellPadding() const = 0;
  virtual int HeaderPadding() const = 0;
  // The width of a row's image in the first column (0 without).
  virtual int FirstColumnImage() const = 0;
  // A date and time as the lists show them, at its widest; empty when
  // unknown.
  virtual std::string DateTimeSample() const { return {}; }
};

// The widest text the column of this "Column String" number shows, empty
// when its contents are not known in advance. The logs' "Time" and the
// report's "Previous Time" and "Last Time" show a date and time.
std::string WidestColumnContent(const core::MessageTexts& texts, int column_number, const TextMeasure& measure);

// The width of the column: the message file's own width when it gives one
// other than the default; otherwise its known contents' and caption's
// width, at least the default width, or, for contents not known in
// advance, the default width scaled to the font and widened to the
// caption. first: the column is the list's first (it also holds the row's
// image or check box).
int ColumnWidthFor(const core::MessageTexts& texts, int column_number, bool first,
                   const TextMeasure& measure);

}  // namespace lv::ui
