#include "lvadmin/ui/presenters/assign_ip.h"

#include <arpa/inet.h>

#include "lvadmin/core/shared/address_text.h"
#include "lvadmin/ui/presenters/field_refusal.h"

namespace lv::ui {
namespace {

constexpr int kColumns[3] = {10, 12, 13};
// The last octets of host addresses.
constexpr std::uint32_t kFirstHost = 1, kLastHost = 254;

std::uint32_t RowAddress(const AssignIpRow& row) { return core::IpFromTypedText(row.ip, true); }

}  // namespace

AssignIpGrid::AssignIpGrid(const core::MessageTexts& texts, MessageBoxes& boxes)
    : texts_(texts), boxes_(boxes) {}

void AssignIpGrid::Error(int number, std::size_t row) {
  boxes_.Tell(BoxKind::kError, FieldRefusalText(texts_.GetErrorMessageText(number), RowName(row + 1)));
}

std::vector<AssignIpHeader> AssignIpGrid::Header() const {
  std::vector<AssignIpHeader> header;
  for (int column : kColumns) header.push_back({texts_.GetColumnStringText(column), texts_.GetColumnWidth(column)});
  return header;
}

void AssignIpGrid::SetDevices(const core::RecordStore& records, const std::vector<core::DevicePos>& devices) {
  rows_.clear();
  for (core::DevicePos pos : devices) {
    const _DS_INFO info = records.InfoAt(pos);
    rows_.push_back({std::to_string(rows_.size() + 1), core::MacText(info.mac), core::IpText(info.reach_ip, true)});
  }
}

bool AssignIpGrid::AssignSequentially() {
  if (rows_.empty()) return true;
  const std::uint32_t first = RowAddress(rows_.front());
  if (!core::IsValidHostIp(first)) {
    Error(kErrInvalidIpAddress, 0);
    return false;
  }
  const std::uint32_t host = ntohl(first);
  // The last octet counts up without carrying into the third; a row that
  // would get .255 or more gets no host address: the fill is refused, naming
  // that row and the octets a host may have, before any row changes.
  const std::size_t fits = kLastHost - (host & 0xFFu) + 1;
  if (rows_.size() > fits) {
    boxes_.Tell(BoxKind::kError, RangeRefusalText(texts_.GetErrorMessageText(kErrInvalidIpAddress),
                                                  RowName(fits + 1) + ", last part", kFirstHost, kLastHost));
    return false;
  }
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    rows_[k].ip = core::IpText(htonl(host + static_cast<std::uint32_t>(k)), false);
  }
  return true;
}

int AssignIpGrid::Ok() {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!core::IsValidHostIp(RowAddress(rows_[i]))) {
      Error(kErrInvalidIpAddress, i);
      return static_cast<int>(i);
    }
  }
  // Two devices with one address could not both be reached.
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (RowAddress(rows_[i]) == RowAddress(rows_[j])) {
        Error(kErrSameIpSelected, i);
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

std::vector<std::uint32_t> AssignIpGrid::Addresses() const {
  std::vector<std::uint32_t> addresses;
  for (const AssignIpRow& row : rows_) addresses.push_back(RowAddress(row));
  return addresses;
}

}  // namespace lv::ui
