// libmspack's system interface over memory: the archive is read from bytes
// held by the caller, a file opened for writing fills a bounded buffer, and
// every allocation counts against a budget. Nothing touches the file system.
#pragma once

#include <mspack.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace hhctrl {

// The library copies the system's table of functions for its decompressors,
// so a function cannot tell from the table it is given which system it
// serves: the system in use is the one made last and not yet destroyed.
// While one exists, a system made on another thread waits for it to go (a
// process-wide current system rather than a thread's own, so that this
// library holds no thread-local storage that unloading it would leave
// behind); one made on the same thread nests.
class MemorySystem {
 public:
  // `archive` must outlive this object; the library may allocate at most
  // `allocation_budget` bytes at a time.
  MemorySystem(std::string_view archive, std::size_t allocation_budget);
  ~MemorySystem();
  MemorySystem(const MemorySystem&) = delete;
  MemorySystem& operator=(const MemorySystem&) = delete;

  mspack_system* System() { return &system_; }
  // Where a file opened for writing puts its bytes, at most `limit` of them;
  // a write beyond fails.
  void SetSink(std::string* sink, std::size_t limit);
  // True once an allocation was refused for the budget.
  bool BudgetExceeded() const { return budget_exceeded_; }

 private:
  struct File;
  struct Block;

  static MemorySystem& Current();
  static mspack_file* Open(mspack_system* system, const char* name, int mode);
  static void Close(mspack_file* file);
  static int Read(mspack_file* file, void* buffer, int bytes);
  static int Write(mspack_file* file, void* buffer, int bytes);
  static int Seek(mspack_file* file, off_t offset, int mode);
  static off_t Tell(mspack_file* file);
  static void Message(mspack_file* file, const char* format, ...);
  static void* Alloc(mspack_system* system, std::size_t bytes);
  static void Free(void* pointer);
  static void Copy(void* from, void* to, std::size_t bytes);

  std::unique_lock<std::recursive_mutex> hold_;
  mspack_system system_;
  MemorySystem* previous_;
  std::string_view archive_;
  std::size_t budget_;
  std::size_t allocated_ = 0;
  bool budget_exceeded_ = false;
  std::string* sink_ = nullptr;
  std::size_t sink_limit_ = 0;
};

}  // namespace hhctrl
