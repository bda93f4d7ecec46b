// The registry-export text form of a hive:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\lvdrv\Parameters]
//   "Servers"=dword:00000002
//   "PortFlag"=hex:01,01,00,...
//   @="default value"
//
// Strings escape \ and ". A value whose bytes the plain forms cannot carry
// exactly (a string without its single final NUL, one with control
// characters, a DWORD that is not 4 bytes long) is written as hex(type):
// so every value comes back byte for byte. Long hex lists wrap with a
// trailing backslash, as the registry editor writes them. Values of the
// hive's root key come in a section of the root's own name.
//
// The format has no escape for a line break, so the registry functions
// refuse names with CR or LF. Files written before that refusal may hold
// such a name, broken over two lines: a quoted name still open at the end
// of its line, or a key line without its closing bracket, goes on over the
// line break, which is kept as part of the name.
#include <cstdio>

#include "platform/ini/ini_text.h"
#include "platform/registry/hive.h"

namespace lv::reg {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool PrintableString(const RegValue& value) {
  if (value.data.empty() || value.data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < value.data.size(); ++i) {
    if (value.data[i] < 0x20 || value.data[i] == 0x7f) return false;
  }
  return true;
}

void AppendHex(std::string& out, std::string prefix, const std::vector<BYTE>& data) {
  std::string line = std::move(prefix);
  char byte[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", data[i]);
    line += byte;
    if (i + 1 < data.size()) {
      line += ',';
      if (line.size() >= 76) {
        out += line + "\\\r\n";
        line = "  ";
      }
    }
  }
  out += line + "\r\n";
}

void AppendValue(std::string& out, const RegValue& value) {
  std::string name = value.name.empty() ? "@" : Quote(value.name);
  if (value.type == kRegSz && PrintableString(value)) {
    std::string_view text(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1);
    out += name + "=" + Quote(text) + "\r\n";
  } else if (value.type == kRegDword && value.data.size() == 4) {
    char number[16];
    DWORD dword = static_cast<DWORD>(value.data[0]) | static_cast<DWORD>(value.data[1]) << 8 |
                  static_cast<DWORD>(value.data[2]) << 16 | static_cast<DWORD>(value.data[3]) << 24;
    std::snprintf(number, sizeof number, "%08x", dword);
    out += name + "=dword:" + number + "\r\n";
  } else if (value.type == kRegBinary) {
    AppendHex(out, name + "=hex:", value.data);
  } else {
    char type[16];
    std::snprintf(type, sizeof type, "%x", value.type);
    AppendHex(out, name + "=hex(" + type + "):", value.data);
  }
}

void AppendKey(std::string& out, const RegKey& key, const std::string& path) {
  out += "[" + path + "]\r\n";
  for (const RegValue& value : key.Values()) AppendValue(out, value);
  out += "\r\n";
  for (const RegKey* child : key.Children()) AppendKey(out, *child, path + "\\" + child->Name());
}

// Reads a quoted string at text[pos] (which must be '"'); advances pos.
bool ReadQuoted(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  out.clear();
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\') {
      if (++pos >= text.size()) return false;
      c = text[pos];
    }
    out += c;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadHexList(std::string_view text, std::vector<BYTE>& out) {
  out.clear();
  text = lv::ini::TrimBlanks(text);
  if (text.empty()) return true;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) return false;  // a trailing comma
    int high = pos < text.size() ? HexDigit(text[pos]) : -1;
    int low = pos + 1 < text.size() ? HexDigit(text[pos + 1]) : -1;
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<BYTE>(high * 16 + low));
    pos += 2;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos == text.size()) return true;
    if (text[pos] != ',') return false;
    ++pos;
  }
}

bool ReadData(std::string_view text, DWORD& type, std::vector<BYTE>& data) {
  if (!text.empty() && text.front() == '"') {
    std::size_t pos = 0;
    std::string value;
    if (!ReadQuoted(text, pos, value) || !lv::ini::TrimBlanks(text.substr(pos)).empty()) return false;
    type = kRegSz;
    data.assign(value.begin(), value.end());
    data.push_back(0);
    return true;
  }
  if (text.starts_with("dword:")) {
    std::string_view digits = text.substr(6);
    if (digits.size() != 8) return false;
    DWORD dword = 0;
    for (char c : digits) {
      int digit = HexDigit(c);
      if (digit < 0) return false;
      dword = dword << 4 | static_cast<DWORD>(digit);
    }
    type = kRegDword;
    data = {static_cast<BYTE>(dword), static_cast<BYTE>(dword >> 8), static_cast<BYTE>(dword >> 16),
            static_cast<BYTE>(dword >> 24)};
    return true;
  }
  if (text.starts_with("hex:")) {
    type = kRegBinary;
    return ReadHexList(text.substr(4), data);
  }
  if (text.starts_with("hex(")) {
    std::size_t close = text.find("):");
    if (close == std::string_view::npos || close == 4 || close > 12) return false;
    DWORD number = 0;
    for (char c : text.substr(4, close - 4)) {
      int digit = HexDigit(c);
      if (digit < 0) return false;
      number = number * 16 + static_cast<DWORD>(digit);
    }
    type = number;
    return ReadHexList(text.substr(close + 2), data);
  }
  return false;
}

// One line of the file and the break that ended it (empty for the last).
struct PhysicalLine {
  std::string_view text;
  std::string_view line_break;
};

std::vector<PhysicalLine> SplitKeepingBreaks(std::string_view text) {
  std::vector<PhysicalLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    std::size_t length = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(start, i - start), text.substr(i, length)});
    i += length - 1;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back({text.substr(start), {}});
  return lines;
}

// Where the quoted string starting at text[pos] ends (just past its closing
// quote), or npos when it is still open at the end of the text.
std::size_t QuotedEnd(std::string_view text, std::size_t pos) {
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] == '\\') {
      ++pos;
    } else if (text[pos] == '"') {
      return pos + 1;
    }
  }
  return std::string_view::npos;
}

enum class LineEnd { kComplete, kOpenQuote, kHexGoesOn, kOpenKey };

// How a (logical) line ends: whole, inside a quoted string, with a wrapped
// hex list, or as a key line still waiting for its closing bracket.
LineEnd EndOf(std::string_view raw) {
  std::string_view line = lv::ini::TrimBlanks(raw);
  if (line.empty()) return LineEnd::kComplete;
  if (line.front() == '[') return line.back() == ']' ? LineEnd::kComplete : LineEnd::kOpenKey;
  std::size_t pos = 0;
  if (line.front() == '"') {
    pos = QuotedEnd(line, 0);
    if (pos == std::string_view::npos) return LineEnd::kOpenQuote;
  } else if (line.front() == '@') {
    pos = 1;
  } else {
    return LineEnd::kComplete;
  }
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '=') return LineEnd::kComplete;
  std::string_view data = lv::ini::TrimBlanks(line.substr(pos + 1));
  if (!data.empty() && data.front() == '"') {
    return QuotedEnd(data, 0) == std::string_view::npos ? LineEnd::kOpenQuote : LineEnd::kComplete;
  }
  return data.starts_with("hex") && line.back() == '\\' ? LineEnd::kHexGoesOn : LineEnd::kComplete;
}

// The line on which the key line opened at lines[first] closes, before any
// other key line starts; npos when it does not.
std::size_t KeyCloseLine(const std::vector<PhysicalLine>& lines, std::size_t first) {
  for (std::size_t i = first + 1; i < lines.size(); ++i) {
    std::string_view line = lv::ini::TrimBlanks(lines[i].text);
    if (!line.empty() && line.front() == '[') return std::string_view::npos;
    if (!line.empty() && line.back() == ']') return i;
  }
  return std::string_view::npos;
}

// Goes on scanning a quoted string from text[pos] (inside it, after an
// escaping backslash when `escaped`); true once it closes.
bool QuoteCloses(std::string_view text, std::size_t& pos, bool& escaped) {
  for (; pos < text.size(); ++pos) {
    if (escaped) {
      escaped = false;
    } else if (text[pos] == '\\') {
      escaped = true;
    } else if (text[pos] == '"') {
      ++pos;
      return true;
    }
  }
  return false;
}

// The file's logical lines with the number of the line each starts on:
// wrapped hex lists joined (the backslash and the next line's leading
// blanks dropped), and names broken over a line break joined with it.
// Each character is looked at a bounded number of times, whatever the
// lines hold.
std::vector<std::pair<int, std::string>> LogicalLines(std::string_view text) {
  std::vector<PhysicalLine> physical = SplitKeepingBreaks(text);
  std::vector<std::pair<int, std::string>> lines;
  for (std::size_t i = 0; i < physical.size(); ++i) {
    lines.emplace_back(static_cast<int>(i + 1), std::string(physical[i].text));
    std::string& current = lines.back().second;
    for (LineEnd end = EndOf(current); end != LineEnd::kComplete && i + 1 < physical.size(); end = EndOf(current)) {
      if (end == LineEnd::kHexGoesOn) {
        // A hex list goes on while its pieces end with a backslash.
        bool more = true;
        while (more && i + 1 < physical.size()) {
          current.resize(current.find_last_not_of(" \t"));  // drops the backslash and blanks after it
          std::string_view piece = lv::ini::TrimBlanks(physical[++i].text);
          current += piece;
          more = !piece.empty() && piece.back() == '\\';
        }
        break;
      }
      if (end == LineEnd::kOpenKey) {
        std::size_t close = KeyCloseLine(physical, i);
        if (close == std::string_view::npos) break;
        while (i < close) {
          current += physical[i].line_break;
          current += physical[++i].text;
        }
        continue;
      }
      // A quoted string open at the line's end: join lines until it closes.
      std::size_t pos = current.size();
      bool escaped = !current.empty() && current.back() == '\\' &&
                     (current.size() - current.find_last_not_of('\\') - 1) % 2 == 1;
      bool closed = false;
      while (!closed && i + 1 < physical.size()) {
        current += physical[i].line_break;
        current += physical[++i].text;
        closed = QuoteCloses(current, pos, escaped);
      }
    }
  }
  return lines;
}

}  // namespace

std::string Hive::Serialize() const {
  std::string out(kHeader);
  out += "\r\n\r\n";
  if (!root_.Values().empty()) {
    out += "[" + root_name_ + "]\r\n";
    for (const RegValue& value : root_.Values()) AppendValue(out, value);
    out += "\r\n";
  }
  for (const RegKey* child : root_.Children()) AppendKey(out, *child, root_name_ + "\\" + child->Name());
  return out;
}

bool Hive::Parse(std::string_view text, std::string& error) {
  root_ = RegKey();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto lines = LogicalLines(text);
  bool header_seen = false;
  RegKey* current = nullptr;
  const std::string root_prefix = FoldCase(root_name_);
  for (const auto& [number, raw] : lines) {
    std::string_view line = lv::ini::TrimBlanks(raw);
    auto fail = [&, n = number](const std::string& why) {
      error = "line " + std::to_string(n) + ": " + why;
      root_ = RegKey();
      return false;
    };
    if (line.empty() || line.front() == ';') continue;
    if (!header_seen) {
      if (line != kHeader) return fail("not a registry export (no \"" + std::string(kHeader) + "\" header)");
      header_seen = true;
      continue;
    }
    if (line.front() == '[') {
      if (line.back() != ']') return fail("unterminated key line");
      std::string path(line.substr(1, line.size() - 2));
      std::string folded = FoldCase(path);
      if (folded != root_prefix && !folded.starts_with(root_prefix + "\\")) {
        return fail("key outside " + root_name_);
      }
      current = &root_;
      for (const std::string& part : SplitKeyPath(std::string_view(path).substr(root_name_.size()))) {
        current = &current->ChildOrNew(part);
      }
      continue;
    }
    if (current == nullptr) return fail("value before any key");
    std::string name;
    std::size_t pos = 0;
    if (line.front() == '@') {
      pos = 1;
    } else if (!ReadQuoted(line, pos, name)) {
      return fail("bad value name");
    }
    if (pos >= line.size() || line[pos] != '=') return fail("missing '=' after the value name");
    DWORD type = kRegNone;
    std::vector<BYTE> data;
    if (!ReadData(lv::ini::TrimBlanks(line.substr(pos + 1)), type, data)) return fail("bad value data");
    if (current->Value(name) != nullptr) return fail("value \"" + name + "\" given twice");
    current->SetValue(name, type, std::move(data));
  }
  if (!header_seen && !lines.empty()) {
    for (const auto& [number, raw] : lines) {
      if (!lv::ini::TrimBlanks(raw).empty()) {
        error = "not a registry export";
        return false;
      }
    }
  }
  return true;
}

}  // namespace lv::reg
