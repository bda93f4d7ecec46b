/*
 * Implements the libmspack system callbacks over memory, with one MemorySystem current at a time.
 * The constructor takes the process-wide recursive lock, remembers the system that was current and
 * installs itself; the destructor puts the remembered one back. Open and Alloc receive only the
 * library's table, so they find their system through Current(). Read, Write, Seek, Tell and Close
 * work through the File the handle points to, and Free works through the Block header placed
 * before each allocation, so later calls never depend on which system is current.
 */
#include "hhctrl/chm_memory_system.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace hhctrl {

// An open file: a read cursor over the archive, or the sink.
struct MemorySystem::File {
  // The system whose archive or sink this file uses, so that later calls on the handle need not
  // ask Current().
  MemorySystem* owner;
  // Fixed at Open: Read and Seek refuse a writing file, and Write refuses a reading one.
  bool writes;
  // Offset into the archive. Seek keeps it within [0, size], and Read may leave it exactly at
  // size.
  std::size_t position;
};

// Every allocation starts with its size and owner, so that Free, which the
// library calls without its system, can give the bytes back to the budget.
struct alignas(std::max_align_t) MemorySystem::Block {
  // The bytes the library asked for, header not counted, so Free subtracts exactly what Alloc
  // added. Because the struct is aligned to max_align_t, its size is a multiple of that alignment,
  // so block + 1 is aligned for any type.
  std::size_t size;
  MemorySystem* owner;
};

namespace {
// Held for each system's whole life. It is recursive so that a nested system on the same thread
// does not deadlock.
std::recursive_mutex current_lock;
MemorySystem* current_system = nullptr;
}  // namespace

// hold_ is the first member, so the lock is taken before previous_ reads current_system.
MemorySystem::MemorySystem(std::string_view archive, std::size_t allocation_budget)
    : hold_(current_lock), previous_(current_system), archive_(archive), budget_(allocation_budget) {
  system_.open = &Open;
  system_.close = &Close;
  system_.read = &Read;
  system_.write = &Write;
  system_.seek = &Seek;
  system_.tell = &Tell;
  system_.message = &Message;
  system_.alloc = &Alloc;
  system_.free = &Free;
  system_.copy = &Copy;
  system_.null_ptr = nullptr;
  current_system = this;
}

// The body runs before the members are destroyed, and hold_ is destroyed last, so the previous
// system is restored while the lock is still held.
MemorySystem::~MemorySystem() { current_system = previous_; }

void MemorySystem::SetSink(std::string* sink, std::size_t limit) {
  sink_ = sink;
  sink_limit_ = limit;
}

// Precondition: some MemorySystem is alive, or this dereferences null.
MemorySystem& MemorySystem::Current() { return *current_system; }

// The name is ignored: every file opened for reading reads the same archive from offset 0.
mspack_file* MemorySystem::Open(mspack_system*, const char*, int mode) {
  MemorySystem& self = Current();
  const bool writes = mode == MSPACK_SYS_OPEN_WRITE;
  if (!writes && mode != MSPACK_SYS_OPEN_READ) return nullptr;
  // Opening for writing needs a sink set with SetSink first.
  if (writes && self.sink_ == nullptr) return nullptr;
  // A failed allocation returns null, which the library takes as a failed open.
  auto* file = new (std::nothrow) File{&self, writes, 0};
  return reinterpret_cast<mspack_file*>(file);
}

void MemorySystem::Close(mspack_file* file) { delete reinterpret_cast<File*>(file); }

int MemorySystem::Read(mspack_file* handle, void* buffer, int bytes) {
  auto* file = reinterpret_cast<File*>(handle);
  if (file == nullptr || file->writes || bytes < 0) return -1;
  const std::string_view archive = file->owner->archive_;
  // At or past the end, 0 tells the library it has reached end of file.
  if (file->position >= archive.size()) return 0;
  const std::size_t count = std::min(static_cast<std::size_t>(bytes), archive.size() - file->position);
  std::memcpy(buffer, archive.data() + file->position, count);
  file->position += count;
  return static_cast<int>(count);
}

int MemorySystem::Write(mspack_file* handle, void* buffer, int bytes) {
  auto* file = reinterpret_cast<File*>(handle);
  if (file == nullptr || !file->writes || bytes < 0) return -1;
  MemorySystem& self = *file->owner;
  // The write is compared with the room left, so the sink never grows beyond the limit. With a
  // limit of 100 and 90 bytes held, a write of 11 fails whole and nothing is appended.
  if (static_cast<std::size_t>(bytes) > self.sink_limit_ - self.sink_->size()) return -1;
  self.sink_->append(static_cast<const char*>(buffer), static_cast<std::size_t>(bytes));
  return bytes;
}

int MemorySystem::Seek(mspack_file* handle, off_t offset, int mode) {
  auto* file = reinterpret_cast<File*>(handle);
  if (file == nullptr || file->writes) return -1;
  const auto size = static_cast<off_t>(file->owner->archive_.size());
  off_t base = 0;
  switch (mode) {
    case MSPACK_SYS_SEEK_START: base = 0; break;
    case MSPACK_SYS_SEEK_CUR: base = static_cast<off_t>(file->position); break;
    case MSPACK_SYS_SEEK_END: base = size; break;
    default: return -1;
  }
  // Within the archive only; the sums cannot overflow, both parts being
  // bounded by it or checked first.
  if (offset < -base || offset > size - base) return -1;
  file->position = static_cast<std::size_t>(base + offset);
  return 0;
}

off_t MemorySystem::Tell(mspack_file* handle) {
  auto* file = reinterpret_cast<File*>(handle);
  return file == nullptr ? -1 : static_cast<off_t>(file->position);
}

// The library's warnings about a damaged file are not shown: the reader
// reports the file as unreadable instead.
void MemorySystem::Message(mspack_file*, const char*, ...) {}

void* MemorySystem::Alloc(mspack_system*, std::size_t bytes) {
  MemorySystem& self = Current();
  // Comparing against the room left avoids overflowing bytes + allocated_, and allocated_ never
  // exceeds budget_. With a budget of 1000 and 900 allocated, 100 bytes pass and 101 are refused,
  // which sets the flag.
  if (bytes > self.budget_ - self.allocated_) {
    self.budget_exceeded_ = true;
    return nullptr;
  }
  void* raw = std::malloc(sizeof(Block) + bytes);
  // A malloc failure does not set budget_exceeded_, so BudgetExceeded reports only refusals made
  // for the budget.
  if (raw == nullptr) return nullptr;
  auto* block = static_cast<Block*>(raw);
  block->size = bytes;
  block->owner = &self;
  self.allocated_ += bytes;
  return block + 1;
}

void MemorySystem::Free(void* pointer) {
  if (pointer == nullptr) return;
  // Steps back over the header that Alloc placed before the pointer it returned.
  Block* block = static_cast<Block*>(pointer) - 1;
  block->owner->allocated_ -= block->size;
  std::free(block);
}

// The library passes the source first, and memmove allows the two ranges to overlap.
void MemorySystem::Copy(void* from, void* to, std::size_t bytes) { std::memmove(to, from, bytes); }

}  // namespace hhctrl
