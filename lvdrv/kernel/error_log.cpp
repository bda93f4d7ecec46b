#include "lvdrv/kernel/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/os/store_paths.h"

namespace lvdrv::kernel {

std::string ErrorLog::DefaultPath() { return lv::os::RunDir() + "/lvdrv-events.log"; }

void ErrorLog::Write(std::uint32_t code, std::string_view insertion) {
  ErrorLogEntry entry{code, std::string(insertion)};
  std::lock_guard lock(mutex_);
  if (!file_path_.empty()) AppendToFile(entry);
  entries_.push_back(std::move(entry));
  if (entries_.size() > kKept) entries_.pop_front();
}

std::vector<ErrorLogEntry> ErrorLog::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::size_t ErrorLog::Count(std::uint32_t code, std::string_view insertion) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& entry : entries_) count += entry.code == code && entry.insertion == insertion ? 1 : 0;
  return count;
}

// One line per entry: UTC time, the code in hex, the insertion string and,
// after a colon, the entry's message.
void ErrorLog::AppendToFile(const ErrorLogEntry& entry) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char head[64];
  std::snprintf(head, sizeof head, "%04d-%02d-%02dT%02d:%02d:%02dZ 0x%08X", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<unsigned>(entry.code));
  std::string line = head;
  if (!entry.insertion.empty()) line += " " + entry.insertion;
  if (text_ != nullptr) line += ": " + text_(entry.code, entry.insertion);
  line += "\n";
  // A link in the log's place is never followed: the log goes nowhere else.
  int fd = ::open(file_path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return;  // the in-memory copy remains; a log must never stop the driver
  ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

}  // namespace lvdrv::kernel
