// Whole-file reads and atomic whole-file writes.
#pragma once

#include <string>

namespace lv::store {

enum class ReadResult { kOk, kMissing, kError };
enum class Links { kFollow, kRefuse };

// Reads the whole file. With Links::kRefuse a symbolic link in the file's
// place is not followed: kError with errno ELOOP.
ReadResult ReadWholeFile(const std::string& path, std::string& content, Links links = Links::kFollow);

// Writes content to path so that a reader sees either the whole old or the
// whole new file: a temporary file beside it, fsync, rename, fsync of the
// folder. The temporary file has a name nobody can guess
// (<path>.tmp.<pid>.<16 random hex digits>), is made new (never an
// existing file or a link) and gets the given mode. False (errno set) when
// any step fails; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode);

// Removes the temporary files of path's writers that are dead (killed in
// the middle of a write): <path>.tmp.<pid>[.<hex>] whose process no longer
// exists. The caller holds what excludes the live writers of path (the
// store's lock). Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

// Moves a file aside as <path>.bad (or .bad.1, .bad.2 ... when that exists)
// and returns the new name, or an empty string when the move failed.
std::string SetAside(const std::string& path);

}  // namespace lv::store
