/*
 * Runs per-thread transactions over store files and keeps a process-wide read cache. Transactions
 * on a thread form a chain through outer_, and nested ones forward everything to the outermost.
 * The outermost takes the store lock on its first WorkingCopy, loads each file once into files_,
 * and on Commit writes only the files marked changed, drops their cache entries and releases the
 * lock. ReadDocument outside a transaction serves snapshots from g_cache, checked against the
 * file's identity. It falls back to a temporary transaction to set aside a file that does not
 * parse. WriteScope joins the current transaction or owns one.
 */
#include "platform/store/transaction.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/os/store_paths.h"
#include "platform/store/atomic_file.h"

namespace lv::store {
namespace {

// The innermost open transaction of this thread. Each constructor pushes onto it and each
// destructor restores outer_, so transactions must end in the reverse order of their creation.
thread_local Transaction* t_current = nullptr;

std::atomic<unsigned long> g_rewrites{0};
std::mutex g_error_mutex;
std::string g_last_error;

// Keeps the error for LastError() and prints it, once while it repeats
// (a refused folder fails every access the same way).
void Report(const std::string& text) {
  {
    std::lock_guard<std::mutex> guard(g_error_mutex);
    // The text is the same as the last one, so it is not printed again until a different error has
    // come in between.
    if (g_last_error == text) return;
    g_last_error = text;
  }
  std::fprintf(stderr, "lorvane store: %s\n", text.c_str());
}

std::string ReadFailure(const std::string& path) {
  if (errno == ELOOP) return path + " is a symbolic link; it is not followed";
  return "cannot read " + path + ": " + std::strerror(errno);
}

// What identifies one version of a file: every write renames a new inode in.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  long long mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool Identify(const std::string& path, FileIdentity& id) {
  struct stat info {};
  // lstat, not stat, so a link in the file's place is identified as itself, in line with
  // ReadWholeFile's refusal to follow it.
  if (lstat(path.c_str(), &info) != 0) return false;
  id = {info.st_dev, info.st_ino, info.st_size,
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  return true;
}

struct CachedFile {
  FileIdentity id;
  bool present = false;
  // Shared with readers, so a snapshot already handed out stays alive after its entry is replaced
  // or erased.
  std::shared_ptr<const Document> document;
};

std::mutex g_cache_mutex;
std::map<std::string, CachedFile> g_cache;

// Loads and parses one file. A file that does not parse is set aside; the
// caller must hold the store lock then.
Access LoadLocked(const std::string& path, DocumentFactory make, std::shared_ptr<Document>& out) {
  // out gets a fresh empty document first, so a missing file yields an empty document with kOk.
  out = make();
  std::string text;
  ReadResult read = ReadWholeFile(path, text, Links::kRefuse);
  if (read == ReadResult::kMissing) return Access::kOk;
  if (read == ReadResult::kError) {
    Report(ReadFailure(path));
    return Access::kIoError;
  }
  std::string why;
  if (out->Parse(text, why)) return Access::kOk;
  // The half-filled document from the failed parse is replaced by an empty one, so the caller sees
  // the file as absent.
  out = make();
  std::string aside = SetAside(path);
  if (aside.empty()) {
    Report(path + " does not parse (" + why + ") and cannot be moved aside: " + std::strerror(errno));
    return Access::kIoError;
  }
  Report(path + " does not parse (" + why + "); kept aside as " + aside);
  return Access::kBad;
}

}  // namespace

std::string LastError() {
  std::lock_guard<std::mutex> guard(g_error_mutex);
  return g_last_error;
}

unsigned long RewriteCount() { return g_rewrites.load(std::memory_order_relaxed); }

Transaction::Transaction() : outer_(t_current) { t_current = this; }

Transaction::~Transaction() {
  if (outer_ == nullptr && !committed_) Commit();
  t_current = outer_;
}

Transaction* Transaction::Current() { return t_current; }

Access Transaction::WorkingCopy(const std::string& path, DocumentFactory make, std::shared_ptr<Document>& out) {
  Transaction* root = this;
  while (root->outer_ != nullptr) root = root->outer_;
  if (root != this) return root->WorkingCopy(path, make, out);

  // The file is already loaded: the same object comes back, with this thread's uncommitted
  // changes.
  auto found = files_.find(path);
  if (found != files_.end()) {
    out = found->second.document;
    return Access::kOk;
  }
  std::string why;
  // The lock is taken with the first file and kept until Commit, so no other writer changes a file
  // between this read and its rewrite.
  if (!lock_.Acquire(&why)) {
    Report("cannot take the store lock: " + why);
    return Access::kIoError;
  }
  if (!lv::os::StoreFileFolderUsable(path, false, &why)) {
    Report(why);
    return Access::kIoError;
  }
  // Under the lock no writer of this file is at work: a temporary file of
  // a writer that is gone was left by one killed in the middle.
  RemoveStaleTemporaries(path);
  std::shared_ptr<Document> loaded;
  Access access = LoadLocked(path, make, loaded);
  // On kBad the empty document is still recorded, so the set-aside file counts as absent, with
  // kOk, for the rest of the transaction.
  if (access == Access::kIoError) return access;
  Working& working = files_[path];
  working.document = loaded;
  working.make = make;
  out = loaded;
  return access;
}

void Transaction::MarkChanged(const std::string& path, unsigned mode) {
  Transaction* root = this;
  while (root->outer_ != nullptr) root = root->outer_;
  auto found = root->files_.find(path);
  // A path never opened through WorkingCopy has no working copy, and the mark is ignored.
  if (found == root->files_.end()) return;
  found->second.changed = true;
  found->second.mode = mode;
}

bool Transaction::Commit() {
  if (outer_ != nullptr) return true;
  if (committed_) return true;
  // Set before writing, so the destructor does not commit a second time after a failed Commit.
  committed_ = true;
  bool ok = true;
  for (auto& [path, working] : files_) {
    if (!working.changed) continue;
    std::string why;
    if (!lv::os::StoreFileFolderUsable(path, true, &why)) {
      Report(why);
      ok = false;
    } else if (!WriteFileAtomically(path, working.document->Serialize(), working.mode)) {
      Report("cannot write " + path + ": " + std::strerror(errno));
      ok = false;
    } else {
      g_rewrites.fetch_add(1, std::memory_order_relaxed);
    }
    // Dropped whether or not the write succeeded, so the next read outside a transaction reads the
    // file from disk.
    std::lock_guard<std::mutex> guard(g_cache_mutex);
    g_cache.erase(path);
  }
  files_.clear();
  lock_.Release();
  return ok;
}

Access ReadDocument(const std::string& path, DocumentFactory make, std::shared_ptr<const Document>& out) {
  // Inside a transaction the reader gets the working copy as const, including this thread's
  // uncommitted changes.
  if (Transaction* current = Transaction::Current()) {
    std::shared_ptr<Document> working;
    Access access = current->WorkingCopy(path, make, working);
    out = working;
    return access;
  }
  std::string why;
  if (!lv::os::StoreFileFolderUsable(path, false, &why)) {
    Report(why);
    out = make();
    return Access::kIoError;
  }
  FileIdentity id;
  // Identified before reading. If a writer renames a new file in between, the cached identity is
  // older than the text and fails the next comparison, so the stale snapshot is replaced.
  bool present = Identify(path, id);
  {
    std::lock_guard<std::mutex> guard(g_cache_mutex);
    auto found = g_cache.find(path);
    // A hit needs the same presence and, for a present file, equal device, inode, size and mtime.
    // An absent file matches any cached absent entry.
    if (found != g_cache.end() && found->second.present == present && (!present || found->second.id == id)) {
      out = found->second.document;
      return Access::kOk;
    }
  }
  std::shared_ptr<Document> loaded = make();
  std::string text;
  why.clear();
  ReadResult read = present ? ReadWholeFile(path, text, Links::kRefuse) : ReadResult::kMissing;
  // A file that does not parse is handled under the lock by a fresh outermost transaction. It
  // re-reads the file, sets it aside only if it still fails, and nothing is cached.
  if (read == ReadResult::kOk && !loaded->Parse(text, why)) {
    // Set the file aside under the lock, unless a writer replaced it meanwhile.
    Transaction repair;
    std::shared_ptr<Document> working;
    Access access = repair.WorkingCopy(path, make, working);
    out = working;
    return access;
  }
  if (read == ReadResult::kError) {
    Report(ReadFailure(path));
    out = make();
    return Access::kIoError;
  }
  // A missing file, including one that vanished between lstat and read, is cached as an empty
  // document.
  if (read == ReadResult::kMissing) loaded = make();
  std::lock_guard<std::mutex> guard(g_cache_mutex);
  g_cache[path] = CachedFile{id, present, loaded};
  out = loaded;
  return Access::kOk;
}

WriteScope::WriteScope() : transaction_(Transaction::Current()) {
  // With no transaction on this thread, the scope owns one, and that one is the thread's current
  // transaction until Finish ends it.
  if (transaction_ == nullptr) {
    own_ = std::make_unique<Transaction>();
    transaction_ = own_.get();
  }
}

WriteScope::~WriteScope() { Finish(); }

Access WriteScope::Open(const std::string& path, DocumentFactory make, std::shared_ptr<Document>& out) {
  return transaction_->WorkingCopy(path, make, out);
}

void WriteScope::Changed(const std::string& path, unsigned mode) { transaction_->MarkChanged(path, mode); }

bool WriteScope::Finish() {
  if (!own_) return true;
  bool ok = own_->Commit();
  // Destroying the owned transaction restores the thread's previous current transaction.
  own_.reset();
  return ok;
}

}  // namespace lv::store
