// Whole-file reads and atomic whole-file writes.
#pragma once

#include <string>

namespace lv::store {

enum class ReadResult { kOk, kMissing, kError };

ReadResult ReadWholeFile(const std::string& path, std::string& content);

// Writes content to path so that a reader sees either the whole old or the
// whole new file: a temporary file beside it, fsync, rename, fsync of the
// folder. The file gets the given mode. False (errno set) when any step
// fails; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode);

// Moves a file aside as <path>.bad (or .bad.1, .bad.2 ... when that exists)
// and returns the new name, or an empty string when the move failed.
std::string SetAside(const std::string& path);

}  // namespace lv::store
