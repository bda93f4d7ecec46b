#include "lvadmin/ui/presenters/column_widths.h"

#include <algorithm>

#include "lvadmin/core/devices/model_table.h"

namespace lv::ui {
namespace {

constexpr int kColumnNo = 10;
constexpr int kColumnModel = 11;
constexpr int kColumnMac = 12;
constexpr int kColumnIp = 13;
constexpr int kColumnTime = 32;
constexpr int kColumnPreviousTime = 38;
constexpr int kColumnLastTime = 39;

// The character of the alphabet that is widest in the font.
char Widest(std::string_view alphabet, const TextMeasure& measure) {
  char widest = alphabet.front();
  int width = -1;
  for (char c : alphabet) {
    const int w = measure.TextWidth(std::string_view(&c, 1));
    if (w > width) {
      width = w;
      widest = c;
    }
  }
  return widest;
}

// The pattern with every '#' replaced by the widest of the alphabet.
std::string Fill(std::string pattern, std::string_view alphabet, const TextMeasure& measure) {
  const char widest = Widest(alphabet, measure);
  std::replace(pattern.begin(), pattern.end(), '#', widest);
  return pattern;
}

std::string WidestModelName(const TextMeasure& measure) {
  std::string widest;
  int width = -1;
  for (const core::ModelRow& row : core::kModelTable) {
    const int w = measure.TextWidth(row.name);
    if (w > width) {
      width = w;
      widest = row.name;
    }
  }
  return widest;
}

}  // namespace

std::string WidestColumnContent(int column_number, const TextMeasure& measure) {
  switch (column_number) {
    case kColumnNo: return Fill("###", "0123456789", measure);  // up to 512 devices
    case kColumnModel: return WidestModelName(measure);
    case kColumnMac: return Fill("##:##:##:##:##:##", "0123456789ABCDEF", measure);
    case kColumnIp: return Fill("###.###.###.###", "0123456789", measure);
    case kColumnTime:
    case kColumnPreviousTime:
    case kColumnLastTime: return measure.DateTimeSample();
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
  const int average = std::max(measure.AverageCharWidth(), kReferenceCharWidth);
  int width = (core::DefaultColumnWidth(column_number) * average + kReferenceCharWidth / 2) /
              kReferenceCharWidth;
  const std::string content = WidestColumnContent(column_number, measure);
  if (!content.empty()) {
    const int image = first ? measure.FirstColumnImage() : 0;
    width = std::max(width, measure.TextWidth(content) + measure.CellPadding() + image);
  }
  const std::string caption = texts.GetColumnStringText(column_number);
  return std::max(width, measure.TextWidth(caption) + measure.HeaderPadding());
}

}  // namespace lv::ui
