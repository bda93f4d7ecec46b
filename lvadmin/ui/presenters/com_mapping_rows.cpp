/*
 * Turns the mapping lists into the view's rows and orders two rows for a column sort.
 * BuildComViewRows walks the lists' rows and skips any row that is deleted or whose server or port
 * no longer exists in the working list. For each remaining row it fills the seven cell texts and
 * the numeric keys (address, port, COM number). CompareComViewRows sorts the numeric columns by
 * those keys and the other columns by their texts, falling back to the row number.
 */
#include "lvadmin/ui/presenters/com_mapping_rows.h"

#include "lvadmin/core/devices/model_table.h"
#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/core/shared/port_texts.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {
namespace {

// Built on operator< alone, so it serves ints, addresses and strings: Order(3, 5) is -1, Order(5,
// 3) is 1, equal values give 0.
template <typename T>
int Order(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::string ComPortText(const core::MessageTexts& texts, const ComMapPort& port) {
  if (!port.enabled) return texts.GetTagStringText(kTagComDisabled);
  // com_index counts from 0, so a port with index 4 shows 5 after the kTagCom text.
  return texts.GetTagStringText(kTagCom) + std::to_string(port.com_index + 1);
}

std::vector<ComViewRow> BuildComViewRows(const commap::ComMappingLists& com, const core::MessageTexts& texts) {
  std::vector<ComViewRow> rows;
  for (const auto& list_row : com.Rows()) {
    if (list_row->deleted != 0) continue;
    // A row can point past the working list or past the model's usable ports; it is dropped rather
    // than indexed.
    if (list_row->server < 0 || list_row->server >= static_cast<int>(com.Working().size())) continue;
    const _SVRCOMINFO& entry = *com.Working()[static_cast<std::size_t>(list_row->server)];
    if (list_row->port < 0 || list_row->port >= commap::UsablePorts(entry)) continue;
    const ComMapPort& port = entry.ports[list_row->port];
    ComViewRow row;
    row.row = list_row->row;
    row.server = list_row->server;
    row.port = list_row->port;
    row.enabled = port.enabled != 0;
    row.address = commap::AddressNumber(entry.info);
    // Because a disabled port's key is 0, an ascending COM Port sort puts disabled ports first.
    row.com_number = row.enabled ? port.com_index + 1 : 0;
    row.cells[0] = std::to_string(row.row + 1);
    row.cells[1] = core::ModelName(entry.info.dev_id, entry.info.dev_type);
    row.cells[2] = core::IpText(entry.info.reach_ip, false);
    row.cells[3] = std::to_string(row.port + 1);
    row.cells[4] = ComPortText(texts, port);
    if (row.enabled) {
      row.cells[5] = core::ComModeText(texts, port.mode, port.fifo);
      row.cells[6] = core::ComSerialText(static_cast<std::uint32_t>(port.baud_index),
                                         static_cast<std::uint32_t>(port.parity),
                                         static_cast<std::uint32_t>(port.data_bits),
                                         static_cast<std::uint32_t>(port.stop_bits),
                                         static_cast<std::uint32_t>(port.flow));
    } else {
      row.cells[5] = kDisabledPortText;
      row.cells[6] = kDisabledPortText;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

int CompareComViewRows(const ComViewRow& a, const ComViewRow& b, int column) {
  int result = 0;
  switch (column) {
    // No adds no key of its own, so the row-number tie-break below decides it.
    case 0: break;
    case 2: result = Order(a.address, b.address); break;
    case 3: result = Order(a.port, b.port); break;
    case 4: result = Order(a.com_number, b.com_number); break;
    default:
      // Model, Mode and Parameter compare as text; an unknown column compares equal and falls back
      // to row order.
      if (column > 0 && column < kComViewColumnCount) {
        result = Order(a.cells[static_cast<std::size_t>(column)], b.cells[static_cast<std::size_t>(column)]);
      }
      break;
  }
  return result != 0 ? result : Order(a.row, b.row);
}

}  // namespace lv::ui
