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
// trailing backslash, as the registry editor writes them.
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
    if (close == std::string_view::npos || close == 4) return false;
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

// Joins lines that end with a backslash outside a quoted string (wrapped
// hex lists) with the next line.
std::vector<std::pair<int, std::string>> LogicalLines(std::string_view text) {
  std::vector<std::pair<int, std::string>> lines;
  int number = 0;
  bool continuing = false;
  for (std::string_view line : lv::ini::SplitLines(text)) {
    ++number;
    std::string_view piece = continuing ? lv::ini::TrimBlanks(line) : line;
    if (continuing) {
      lines.back().second += piece;
    } else {
      lines.emplace_back(number, std::string(piece));
    }
    std::string& current = lines.back().second;
    continuing = !current.empty() && current.back() == '\\' && current.find("=hex") != std::string::npos;
    if (continuing) current.pop_back();
  }
  return lines;
}

}  // namespace

std::string Hive::Serialize() const {
  std::string out(kHeader);
  out += "\r\n\r\n";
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
