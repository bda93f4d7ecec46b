// _CMDOBJ, one job: an operation for one device.
//
// A job is shared between its holders (the submitter, the job queue and the
// device's worker), so none of them can free it while another still reads
// it. It owns a copy of its text argument (a password or a file path), so
// the caller's text may go as soon as the job is queued.
//
// The submitter polls Done() and reads Result() after it has seen done; it
// then calls Release() when it submitted with release clear. The worker
// writes result before done (release ordering), so a reader that sees done
// sees the result.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lvadmin/core/devices/device_record.h"

namespace lv::core {

struct _CMDOBJ {
  std::uint32_t sequence = 0;
  std::uint32_t code = 0;
  std::int32_t arg1 = 0;  // per-port codes: the port from 1, 0 for all ports
  std::int32_t arg2 = 0;
  // The text argument: the password of a login (0x80000001) or of an
  // attach with new values (0x8f1), the file of an upload. Empty optional:
  // no text (a null pointer).
  std::optional<std::string> text;
  DevicePos pos = -1;
  DeviceRecord* device = nullptr;

  std::atomic<std::int32_t> result{0};
  std::atomic<std::uint8_t> done{0};
  std::atomic<std::uint8_t> release{0};
  // Set under the job queue's lock while queued, under the worker's lock
  // once handed over.
  std::atomic<std::uint8_t> cancel{0};

  bool Done() const { return done.load(std::memory_order_acquire) != 0; }
  std::int32_t Result() const { return result.load(std::memory_order_relaxed); }
  void Release() { release.store(1, std::memory_order_release); }
  bool Released() const { return release.load(std::memory_order_acquire) != 0; }
  // Stores the result, then marks the job done.
  void Finish(std::int32_t value) {
    result.store(value, std::memory_order_relaxed);
    done.store(1, std::memory_order_release);
  }
};

using JobPtr = std::shared_ptr<_CMDOBJ>;

}  // namespace lv::core
