// Transactions over the files of the store.
//
// Every change to a hive or to win.ini happens inside a transaction: take
// the store lock, re-read the file, apply the changes, write a temporary
// file, fsync, rename. Two processes never lose each other's changes and a
// reader always sees a whole file, old or new.
//
// A Transaction object opened on a thread gathers every change that thread
// makes until the outermost one commits, so that a writer of thousands of
// values rewrites each file once. Without an open transaction each change
// is a transaction of its own (WriteScope). Inside a transaction the thread
// reads its own uncommitted changes.
//
// A file that does not parse is never overwritten: it is moved aside as
// <file>.bad, the error is reported (LastError() and standard error), and
// the file then counts as absent.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/store/document.h"
#include "platform/store/store_lock.h"

namespace lv::store {

class Transaction {
 public:
  Transaction();
  // Commits when this is the outermost transaction and it was not committed.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Writes every changed file once and releases the lock. Nested
  // transactions leave that to the outermost and answer true. False when a
  // file could not be written (that file keeps its old content).
  bool Commit();

  // The thread's open transaction, or nullptr.
  static Transaction* Current();

 private:
  friend class WriteScope;
  friend Access ReadDocument(const std::string&, DocumentFactory, std::shared_ptr<const Document>&);

  struct Working {
    std::shared_ptr<Document> document;
    DocumentFactory make = nullptr;
    unsigned mode = 0600;
    bool changed = false;
  };

  Access WorkingCopy(const std::string& path, DocumentFactory make, std::shared_ptr<Document>& out);
  void MarkChanged(const std::string& path, unsigned mode);

  Transaction* outer_ = nullptr;
  bool committed_ = false;
  StoreLock lock_;
  std::map<std::string, Working> files_;
};

// The content of a file for reading: the thread's working copy inside a
// transaction, else a snapshot of the file (re-read only when it changed).
Access ReadDocument(const std::string& path, DocumentFactory make, std::shared_ptr<const Document>& out);

// A change to one or more files: joins the thread's transaction or, when
// none is open, runs as a transaction of its own that Finish() commits.
class WriteScope {
 public:
  WriteScope();
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;

  // The working copy to change. Mode is the new file's permission bits.
  Access Open(const std::string& path, DocumentFactory make, std::shared_ptr<Document>& out);
  void Changed(const std::string& path, unsigned mode = 0600);
  // Commits a transaction of its own; inside an open transaction, true.
  bool Finish();

 private:
  std::unique_ptr<Transaction> own_;
  Transaction* transaction_;
};

// The last store error of this process, for messages.
std::string LastError();

// How many files this process has rewritten since it started (diagnostics
// and benchmarks: one transaction must be one rewrite of each file).
unsigned long RewriteCount();

}  // namespace lv::store
