// Device-wide queries: name, file system, status words, user program,
// kernel, time, SNMP, mail and alerts.
#include "lvapi/lvapi.h"
#include "lvapi/query.h"
#include "lvapi/status.h"

using lvapi::QueryExport;
using lvapi::QueryReply;
using lvapi::QueryRequest;

namespace {

// A query whose reply bytes from offset 20 are copied as they stand.
int32_t CopyFrom20(int32_t h, std::uint8_t key, std::size_t taken, void* out, std::size_t size) {
  if (out == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(key, taken), [&](const QueryReply& reply) {
    std::memcpy(out, reply.At(lvapi::kReplyPayload), size);
  });
}

int32_t Text(int32_t h, std::uint8_t key, char* out) {
  if (out == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(key, 60), [&](const QueryReply& reply) {
    lvapi::CopyText40(out, reply.At(lvapi::kReplyPayload));
  });
}

// The 16-bit word at offset 20 as an integer.
int32_t Word(int32_t h, std::uint8_t key, int32_t* out) {
  if (out == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(key, 22), [&](const QueryReply& reply) {
    *out = reply.Raw<std::uint16_t>(lvapi::kReplyPayload);
  });
}

}  // namespace

extern "C" {

int32_t dsc_Locate(int32_t h, int32_t value) {
  // The low half of the value goes out.
  return QueryExport(h, QueryRequest(0x02, 20).Le16(static_cast<std::uint16_t>(value)), {});
}

int32_t dsc_GetName(int32_t h, char* name) { return Text(h, 0x10, name); }
int32_t dsc_GetTimeServer(int32_t h, char* name) { return Text(h, 0x1b, name); }

int32_t dsc_GetFsInfo(int32_t h, void* info48) { return CopyFrom20(h, 0x11, 68, info48, 48); }
int32_t dsc_GetKernelInfo(int32_t h, void* info16) { return CopyFrom20(h, 0x16, 36, info16, 16); }
int32_t dsc_GetTime(int32_t h, void* time16) { return CopyFrom20(h, 0x1a, 36, time16, 16); }
// Server text, a 32-bit value and five 64-byte blocks follow each other
// on the wire as in the record.
int32_t dsc_GetMailAlert(int32_t h, void* mail364) {
  return CopyFrom20(h, 0x29, 384, mail364, 364);
}

int32_t dsc_GetWatchdog(int32_t h, int32_t* on) {
  if (on == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(0x12, 22), [&](const QueryReply& reply) {
    *on = reply.Raw<std::uint16_t>(lvapi::kReplyPayload) != 0 ? 1 : 0;
  });
}

int32_t dsc_GetDebug(int32_t h, int32_t* value) { return Word(h, 0x13, value); }
int32_t dsc_GetAPStatus(int32_t h, int32_t* value) { return Word(h, 0x17, value); }
int32_t dsc_GetEnvironmentMode(int32_t h, int32_t* value) { return Word(h, 0x18, value); }
int32_t dsc_GetConsole(int32_t h, int32_t* value) { return Word(h, 0x19, value); }

int32_t dsc_GetAPInfo(int32_t h, _APINFO* info) {
  if (info == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(0x15, 76), [&](const QueryReply& reply) {
    lvapi::CopyText40(info->name, reply.At(20));
    std::memcpy(&info->a, reply.At(60), 4);
    std::memcpy(&info->b, reply.At(64), 2);
    std::memcpy(info->c, reply.At(66), 4);
    std::memcpy(&info->d, reply.At(72), 4);  // reply bytes 70-71 are skipped
  });
}

int32_t dsc_GetTimeZone(int32_t h, int32_t* first, int32_t* second) {
  if (first == nullptr || second == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(0x1c, 28), [&](const QueryReply& reply) {
    *first = reply.Raw<int32_t>(20);
    *second = reply.Raw<int32_t>(24);
  });
}

int32_t dsc_GetSNMP(int32_t h, void* snmp164) {
  if (snmp164 == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(0x28, 184), [&](const QueryReply& reply) {
    auto* record = static_cast<std::uint8_t*>(snmp164);
    record[0] = reply.Byte(20);
    // The second and third texts change places between wire and record.
    std::memcpy(record + 4, reply.At(24), 40);
    std::memcpy(record + 44, reply.At(104), 40);
    std::memcpy(record + 84, reply.At(64), 40);
    std::memcpy(record + 124, reply.At(144), 40);
  });
}

int32_t dsc_GetAlert(int32_t h, uint16_t* a, uint16_t* b, uint16_t* c) {
  if (a == nullptr || b == nullptr || c == nullptr) return lvapi::kResultBadArg;
  return QueryExport(h, QueryRequest(0x52, 28), [&](const QueryReply& reply) {
    *a = reply.Raw<std::uint16_t>(20);
    *b = reply.Raw<std::uint16_t>(22);
    *c = reply.Raw<std::uint16_t>(24);
  });
}

}  // extern "C"
