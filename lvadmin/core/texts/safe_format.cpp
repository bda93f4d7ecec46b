/*
 * FormatNumbers scans the format once from left to right, copies each character and expands only
 * %d and %%.
 */
#include "lvadmin/core/texts/safe_format.h"

namespace lv::core {

std::string FormatNumbers(std::string_view format, std::initializer_list<long long> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A lone % at the very end is copied as it stands, so "50%" stays "50%".
    if (format[i] == '%' && i + 1 < format.size()) {
      char spec = format[i + 1];
      if (spec == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (spec == 'd') {
        if (next != numbers.end()) out += std::to_string(*next++);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

}  // namespace lv::core
