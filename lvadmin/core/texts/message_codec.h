// Byte codec of the message source file and the line-break escape of its
// values.
//
// On disk every byte of the message file's ini text is stored raised by one
// (0xFF wraps to 0x00). A value cannot hold a line break, so a text with one
// (message 231) is written with the four characters \r\n in its place and
// read back to CR LF.
#pragma once

#include <string>
#include <string_view>

namespace lv::core {

// Plain ini text -> bytes as stored on disk.
std::string EncodeMessageFile(std::string_view plain);
// Bytes as stored on disk -> plain ini text.
std::string DecodeMessageFile(std::string_view stored);

// Replaces every CR LF, lone CR and lone LF by the characters \r\n.
std::string EscapeLineBreaks(std::string_view text);
// Replaces every \r\n sequence by CR LF; nothing else changes.
std::string UnescapeLineBreaks(std::string_view text);

}  // namespace lv::core
