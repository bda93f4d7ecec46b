// The configuration file's single-value keys, in file order, with the form
// the export writes and the import reads, the record field and the group
// tag. The keys of one table run without a list section between them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "lvadmin/core/cfgfile/record_fields.h"

namespace lv::core::cfg {

enum class Form {
  kText,      // characters up to the terminating zero, at most max_chars
  kDecimal,   // signed decimal widened from the field width
  kUnsigned,  // unsigned decimal
  kHex,       // "0x%X"
  kAddress,   // dotted, 0 and all ones empty
};

struct ScalarKey {
  int section;       // string-table number
  int key;           // string-table number
  char key_digit;    // appended to the key name, or 0
  Form form;
  std::int32_t tag;
  FieldAt field;
  std::size_t max_chars;  // text only
};

std::string KeyName(const ScalarKey& key);

// "Basic Settings" through "Mail".
std::span<const ScalarKey> SettingsKeys();
// "Auto Warning".
std::span<const ScalarKey> AlertKeys();
// "IP Address Report" and "Password".
std::span<const ScalarKey> ReportAndPasswordKeys();

}  // namespace lv::core::cfg
