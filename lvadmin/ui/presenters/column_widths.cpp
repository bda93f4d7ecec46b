/*
 * Works out each report list column's pixel width for the list's font. ColumnWidthFor keeps a
 * message-file width other than the default; otherwise WidestColumnContent supplies the widest
 * text the column can show, found by measuring every candidate through TextMeasure. Known content
 * sets the width from the default, the content with its padding, and the caption. Unknown content
 * scales the default to the font's average character width. No state is kept between calls.
 */
#include "lvadmin/ui/presenters/column_widths.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/port_texts.h"
#include "lvadmin/core/texts/name_tables.h"
#include "lvadmin/ui/presenters/com_mapping_rows.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {
namespace {

// "Column String" numbers of the columns whose contents are known.
constexpr int kColumnNo = 10;
constexpr int kColumnModel = 11;
constexpr int kColumnMac = 12;
constexpr int kColumnIp = 13;
constexpr int kColumnAlive = 15;
constexpr int kColumnOpMode = 16;
constexpr int kColumnPort = 25;
constexpr int kColumnComPort = 31;
constexpr int kColumnTime = 32;
constexpr int kColumnPreviousTime = 38;
constexpr int kColumnLastTime = 39;
constexpr int kColumnComMode = 41;
constexpr int kColumnComParameter = 42;

// Index counts handed to the core's COM text helpers below; data-bits index i stands for i + 5
// bits.
constexpr std::uint32_t kComBaudCount = 17;
constexpr std::uint32_t kComDataBitsCount = 4;  // 5 to 8 data bits
constexpr std::uint32_t kTransmissionModes = 2;
constexpr std::uint32_t kFifoStates = 2;

// The index below count whose text is widest in the font.
std::uint32_t WidestIndex(std::uint32_t count, const std::function<std::string(std::uint32_t)>& text,
                          const TextMeasure& measure) {
  // The width starts below zero so that index 0 wins even when every text measures 0, and the
  // strict comparison keeps the first of equally wide texts. With count 0 the loop never runs and
  // 0 comes back, so a caller that indexes with the result needs a non-empty source.
  std::uint32_t widest = 0;
  int width = -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    const int w = measure.TextWidth(text(i));
    if (w > width) {
      width = w;
      widest = i;
    }
  }
  return widest;
}

std::string WidestOf(const std::vector<std::string>& texts, const TextMeasure& measure) {
  // An empty list gives an empty text, which ColumnWidthFor reads as content not known in advance.
  if (texts.empty()) return {};
  return texts[WidestIndex(static_cast<std::uint32_t>(texts.size()), [&](std::uint32_t i) { return texts[i]; },
                           measure)];
}

// The pattern with every '#' replaced by the widest of the alphabet.
std::string Fill(std::string pattern, std::string_view alphabet, const TextMeasure& measure) {
  const char widest = alphabet[WidestIndex(
      static_cast<std::uint32_t>(alphabet.size()), [&](std::uint32_t i) { return std::string(1, alphabet[i]); },
      measure)];
  std::replace(pattern.begin(), pattern.end(), '#', widest);
  return pattern;
}

std::string WidestModelName(const TextMeasure& measure) {
  std::vector<std::string> names;
  for (const core::ModelRow& row : core::kModelTable) names.emplace_back(row.name);
  return WidestOf(names, measure);
}

std::string WidestOpMode(const TextMeasure& measure) {
  std::vector<std::string> names{std::string(core::OpModeName(0))};  // an unknown mode's name
  for (const core::OpModeRow& row : core::kOpModeTable) names.emplace_back(row.name);
  return WidestOf(names, measure);
}

// The COM Mapping view's "Mode": every transmission mode and FIFO state,
// and a disabled port's text.
std::string WidestComMode(const core::MessageTexts& texts, const TextMeasure& measure) {
  std::vector<std::string> modes{kDisabledPortText};
  for (std::uint32_t mode = 0; mode < kTransmissionModes; ++mode) {
    // Each of the 2 x 2 mode and FIFO combinations is rendered through the core's text helper and
    // measured whole.
    for (std::uint32_t fifo = 0; fifo < kFifoStates; ++fifo) modes.push_back(core::ComModeText(texts, mode, fifo));
  }
  return WidestOf(modes, measure);
}

// The COM Mapping view's "Parameter": the widest rate, parity, data bits,
// stop bits and flow control together.
std::string WidestComParameters(const TextMeasure& measure) {
  const auto widest = [&](std::uint32_t count, const std::function<std::string(std::uint32_t)>& text) {
    return WidestIndex(count, text, measure);
  };
  // Each field's widest choice is found on its own, and the indices are handed to ComSerialText.
  // So the result joins the widest rate, parity, data bits, stop bits and flow control without
  // measuring every combination.
  const std::uint32_t baud = widest(kComBaudCount, [](std::uint32_t i) { return std::to_string(core::ComBaudRate(i)); });
  const std::uint32_t parity = widest(static_cast<std::uint32_t>(core::kParityNames.size()),
                                      [](std::uint32_t i) { return std::string(core::ParityName(i)); });
  const std::uint32_t data_bits = widest(kComDataBitsCount, [](std::uint32_t i) { return std::to_string(i + 5); });
  const std::uint32_t stop_bits = widest(static_cast<std::uint32_t>(core::kStopBitNames.size()),
                                         [](std::uint32_t i) { return std::string(core::StopBitName(i)); });
  const std::uint32_t flow = widest(static_cast<std::uint32_t>(core::kFlowControlNames.size()),
                                    [](std::uint32_t i) { return std::string(core::FlowControlName(i)); });
  return core::ComSerialText(baud, parity, data_bits, stop_bits, flow);
}

}  // namespace

std::string WidestColumnContent(const core::MessageTexts& texts, int column_number, const TextMeasure& measure) {
  switch (column_number) {
    case kColumnNo: return Fill("###", "0123456789", measure);  // up to 512 devices
    case kColumnModel: return WidestModelName(measure);
    case kColumnMac: return Fill("##:##:##:##:##:##", "0123456789ABCDEF", measure);
    case kColumnIp: return Fill("###.###.###.###", "0123456789", measure);
    case kColumnAlive:
      // The Alive column shows one of two tag texts, and the wider one counts.
      return WidestOf({texts.GetTagStringText(kTagAlive), texts.GetTagStringText(kTagNotAlive)}, measure);
    case kColumnOpMode: return WidestOpMode(measure);
    case kColumnPort: return Fill("##", "0123456789", measure);  // up to 16 ports
    case kColumnComPort:
      // A COM cell is the COM tag text followed by up to three digits, or the disabled tag text,
      // whichever measures wider.
      return WidestOf({texts.GetTagStringText(kTagCom) + Fill("###", "0123456789", measure),
                       texts.GetTagStringText(kTagComDisabled)},
                      measure);
    case kColumnTime:
    case kColumnPreviousTime:
    // DateTimeSample may be empty, which sends these columns to the scaled default width.
    case kColumnLastTime: return measure.DateTimeSample();
    case kColumnComMode: return WidestComMode(texts, measure);
    case kColumnComParameter: return WidestComParameters(measure);
    default: return {};
  }
}

int ColumnWidthFor(const core::MessageTexts& texts, int column_number, bool first,
                   const TextMeasure& measure) {
  // The "/o" template writes the default widths into the message file:
  // only a width that differs from them is a choice of the file's author.
  if (texts.HasColumnWidth(column_number) &&
      texts.GetColumnWidth(column_number) != core::DefaultColumnWidth(column_number)) {
    return texts.GetColumnWidth(column_number);
  }
  const int default_width = core::DefaultColumnWidth(column_number);
  const std::string caption = texts.GetColumnStringText(column_number);
  const int caption_width = measure.TextWidth(caption) + measure.HeaderPadding();
  const std::string content = WidestColumnContent(texts, column_number, measure);
  if (!content.empty()) {
    // Only the first column also carries the row's image or check box.
    const int image = first ? measure.FirstColumnImage() : 0;
    // With default 60, content 100 plus cell padding 12 and no image, and caption 50 plus header
    // padding 20, the result is max(60, 112, 70) = 112.
    return std::max({default_width, measure.TextWidth(content) + measure.CellPadding() + image, caption_width});
  }
  // The average is raised to at least the reference 6, so a narrow font never shrinks a column
  // below its default.
  const int average = std::max(measure.AverageCharWidth(), kReferenceCharWidth);
  // Rounded to nearest: default 50 at average 7 gives (350 + 3) / 6 = 58.
  const int scaled = (default_width * average + kReferenceCharWidth / 2) / kReferenceCharWidth;
  return std::max(scaled, caption_width);
}

}  // namespace lv::ui
