// The system error log: one entry per event, a code and at most one
// insertion string (no dump data). Entries are appended to a file under
// the run folder and kept in memory (the latest kKept) for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lvdrv::kernel {

struct ErrorLogEntry {
  std::uint32_t code = 0;
  std::string insertion;
};

class ErrorLog {
 public:
  static constexpr std::size_t kKept = 4096;

  // The text a reader of the file sees for an entry.
  using MessageText = std::string (*)(std::uint32_t code, const std::string& insertion);

  // An empty path keeps the entries in memory only.
  explicit ErrorLog(std::string file_path = {}, MessageText text = nullptr)
      : file_path_(std::move(file_path)), text_(text) {}

  void Write(std::uint32_t code, std::string_view insertion = {});
  std::vector<ErrorLogEntry> Entries() const;
  std::size_t Count(std::uint32_t code, std::string_view insertion) const;
  const std::string& file_path() const { return file_path_; }

  // The log file of the daemon: $LV_RUNDIR/lvdrv-events.log.
  static std::string DefaultPath();

 private:
  void AppendToFile(const ErrorLogEntry& entry);

  const std::string file_path_;
  const MessageText text_;
  mutable std::mutex mutex_;
  std::deque<ErrorLogEntry> entries_;
};

}  // namespace lvdrv::kernel
