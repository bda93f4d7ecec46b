// The device's connection table (in one reply, or page by page) and its
// interface table.
#include <algorithm>
#include <vector>

#include "lvapi/handle_table.h"
#include "lvapi/library.h"
#include "lvapi/lvapi.h"
#include "lvapi/query.h"
#include "lvapi/status.h"
#include "lvapi/udp_command.h"

using lvapi::QueryExport;
using lvapi::QueryReply;
using lvapi::QueryRequest;

namespace {

constexpr std::uint8_t kKeyNetstat = 0x14;
constexpr std::uint8_t kKeyNetstatPaged = 0x1d;
constexpr std::uint8_t kKeyIfConfig = 0x26;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kTableTaken = 4120;
constexpr std::size_t kIfTableTaken = 1048;
constexpr int kMaxConnections = 256;
constexpr int kMaxInterfaces = 64;
// A device that keeps announcing pages is not asked forever.
constexpr int kMaxPages = 256;

// Entries the reply gives: its big-endian count at 20, at most `wanted`,
// and only those that arrived whole.
int EntriesOffered(const QueryReply& reply, int wanted) {
  std::size_t offered = std::min<std::size_t>(reply.Be16(20), reply.EntriesPresent(kEntrySize));
  return static_cast<int>(std::min<std::size_t>(offered, static_cast<std::size_t>(wanted)));
}

// A connection entry keeps wire bytes 0-14; its byte 15 is 0.
void CopyConnections(const QueryReply& reply, int count, std::uint8_t* to) {
  for (int i = 0; i < count; ++i) {
    std::uint8_t* entry = to + static_cast<std::size_t>(i) * kEntrySize;
    std::memcpy(entry, reply.At(lvapi::kEntriesAt + static_cast<std::size_t>(i) * kEntrySize), 15);
    entry[15] = 0;
  }
}

// The pages of the connection table, into `entries` (zeroed, max entries).
// Stops on the last page, at max entries, on a page that adds nothing and
// after kMaxPages pages.
int ReadPages(lvapi::SocketSet& set, const _DS_INFO& record,
              const lvapi::ExchangeSettings& settings, int max, std::vector<std::uint8_t>* entries,
              int* received) {
  std::uint16_t page = 0;
  for (int asked = 0; *received < max && asked < kMaxPages; ++asked) {
    const int remaining = max - *received;
    QueryRequest request = QueryRequest(kKeyNetstatPaged, kTableTaken)
                               .Be16(static_cast<std::uint16_t>(remaining))
                               .Le16(page);
    QueryReply reply(kTableTaken);
    int status = lvapi::Ask(set, record, settings, request, &reply);
    if (status != lvapi::kOk) return status;
    const int added = EntriesOffered(reply, remaining);
    CopyConnections(reply, added,
                    entries->data() + static_cast<std::size_t>(*received) * kEntrySize);
    *received += added;
    const std::uint16_t next = reply.Le16(22);
    if (next == 0 || added == 0) break;
    page = static_cast<std::uint16_t>(next + 1);
  }
  return lvapi::kOk;
}

}  // namespace

extern "C" {

int32_t dsc_GetNetstat(int32_t h, int32_t max, int32_t* count, void* entries) {
  if (count == nullptr || entries == nullptr || max < 1 || max > kMaxConnections) {
    return lvapi::kResultBadArg;
  }
  QueryRequest request = QueryRequest(kKeyNetstat, kTableTaken).Be16(static_cast<std::uint16_t>(max));
  return QueryExport(h, request, [&](const QueryReply& reply) {
    int taken = EntriesOffered(reply, max);
    CopyConnections(reply, taken, static_cast<std::uint8_t*>(entries));
    *count = taken;
  });
}

int32_t dsc_GetNetstat_ex(int32_t h, int32_t max, int32_t* count, void* entries) {
  if (count == nullptr || entries == nullptr || max < 1 || max > kMaxConnections) {
    return lvapi::kResultBadArg;
  }
  auto view = lvapi::HandleTable::Instance().View(h);
  if (!view) return lvapi::kResultBadArg;
  if (!lvapi::Library::Instance().EnsureStarted()) return lvapi::kResultSocket;
  // Gathered apart: a failure part-way leaves the caller's table and count
  // as they were.
  std::vector<std::uint8_t> gathered(static_cast<std::size_t>(max) * kEntrySize, 0);
  int received = 0;
  int status = lvapi::RunUdpCommand(
      kKeyNetstatPaged, view->record, view->settings,
      [&](lvapi::SocketSet& set, const _DS_INFO& record, const lvapi::ExchangeSettings& settings) {
        return ReadPages(set, record, settings, max, &gathered, &received);
      });
  if (status == lvapi::kOk) {
    std::memcpy(entries, gathered.data(), gathered.size());
    *count = received;
  }
  return lvapi::MapStatus(status);
}

int32_t dsc_GetIfConfig(int32_t h, int32_t max, int32_t* count, void* entries) {
  if (count == nullptr || entries == nullptr || max < 1 || max > kMaxInterfaces) {
    return lvapi::kResultBadArg;
  }
  QueryRequest request = QueryRequest(kKeyIfConfig, kIfTableTaken).Be16(static_cast<std::uint16_t>(max));
  int32_t result = QueryExport(h, request, [&](const QueryReply& reply) {
    int taken = EntriesOffered(reply, max);
    std::memcpy(entries, reply.At(lvapi::kEntriesAt), static_cast<std::size_t>(taken) * kEntrySize);
    *count = taken;
  });
  // A failed exchange reports no interfaces; a bad handle changes nothing.
  if (result != lvapi::kResultOk && result != lvapi::kResultBadArg) *count = 0;
  return result;
}

}  // extern "C"
