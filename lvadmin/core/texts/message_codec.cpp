/*
 * Encodes and decodes the message file by shifting every byte by one. It also escapes line breaks
 * in values as the four characters backslash, r, backslash, n.
 */
#include "lvadmin/core/texts/message_codec.h"

namespace lv::core {
namespace {

std::string ShiftBytes(std::string_view text, unsigned char delta) {
  std::string shifted(text);
  for (char& c : shifted) {
    // Arithmetic on unsigned char wraps modulo 256, so adding 0xFF subtracts one and decoding
    // undoes encoding for every byte value.
    c = static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(c) + delta));
  }
  return shifted;
}

constexpr std::string_view kEscapedBreak = "\\r\\n";

}  // namespace

std::string EncodeMessageFile(std::string_view plain) { return ShiftBytes(plain, 1); }

std::string DecodeMessageFile(std::string_view stored) { return ShiftBytes(stored, 0xFF); }

std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // A CR followed by an LF is taken as one break, so CR LF becomes one escape, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += kEscapedBreak;
    } else if (text[i] == '\n') {
      out += kEscapedBreak;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string UnescapeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    // A lone LF that was escaped comes back as CR LF, and literal \r\n characters in the original
    // text also become a break.
    std::size_t found = text.find(kEscapedBreak, pos);
    if (found == std::string_view::npos) break;
    out.append(text.substr(pos, found - pos));
    out += "\r\n";
    pos = found + kEscapedBreak.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace lv::core
