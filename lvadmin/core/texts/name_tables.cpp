/*
 * Mode names come from a linear search of the mode table; the serial-parameter names come from an
 * index checked against the size of each table.
 */
#include "lvadmin/core/texts/name_tables.h"

namespace lv::core {
namespace {

template <std::size_t N>
std::string_view Bounded(const std::array<std::string_view, N>& table, std::uint32_t index) {
  // StopBitName(3), with N = 3, gives the empty text.
  return index < N ? table[index] : std::string_view{};
}

}  // namespace

std::string_view OpModeName(std::uint32_t mode_id) {
  for (const OpModeRow& row : kOpModeTable) {
    if (row.id == mode_id) return row.name;
  }
  return "Unknown mode";
}

std::string_view ParityName(std::uint32_t index) { return Bounded(kParityNames, index); }
std::string_view StopBitName(std::uint32_t index) { return Bounded(kStopBitNames, index); }
std::string_view FlowControlName(std::uint32_t index) { return Bounded(kFlowControlNames, index); }

}  // namespace lv::core
