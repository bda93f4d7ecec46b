// Our own checks of a compiled help file's frame before any reader trusts
// it: the file header and its section table, the directory header, and the
// chain of directory listing chunks (each one inside the directory, visited
// once, ending where the header says); and the compressed section's control
// data. Each check returns why the bytes are unfit, or nothing when they
// pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hhctrl {

// A little-endian double word of the file at a byte offset (within it).
std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at);
// True when [offset, offset + length) lies within size bytes.
bool Within(std::uint64_t offset, std::uint64_t length, std::uint64_t size);

std::optional<std::string> ChmFrameFault(std::string_view file);

// The LZX control data ("::DataSpace/Storage/MSCompressed/ControlData"):
// its mark, version, reset interval and window size.
std::optional<std::string> LzxControlFault(std::string_view control);

// The LZX span information (the unpacked length) and reset table (the
// unpacked and packed lengths and where each reset frame starts), against
// the packed content's length, the unpacked length the directory's objects
// need and the most the reader unpacks.
std::optional<std::string> LzxTablesFault(std::string_view span_info, std::string_view reset_table,
                                          std::uint64_t content_length, std::uint64_t needed,
                                          std::uint64_t most);

}  // namespace hhctrl
