// The logic of the mail server authentication dialog: the password field
// never shows the stored mail password but a placeholder that differs from
// it; OK keeps the stored password when the placeholder was left as it is.
#pragma once

#include <string>

#include "lvadmin/core/devices/device_record.h"

namespace lv::ui {

inline constexpr const char* kMailPlaceholders[2] = {"esh lwejnko 4", "vtc sqxihoz 3"};

class MailAccountEdit {
 public:
  // The dialog is shown for the record: the user name to show; the
  // placeholder index moves on when the stored password equals the
  // current placeholder. The table has two entries, so it moves to the
  // other one (never past the end).
  std::string Show(const core::DeviceSettings& record);
  const char* Placeholder() const { return kMailPlaceholders[index_]; }
  int PlaceholderIndex() const { return index_; }
  // OK: the user name (at most 15 characters) and, when the field no
  // longer holds the placeholder, the password (at most 15 characters).
  void Apply(core::DeviceSettings& record, const std::string& user, const std::string& password) const;

 private:
  int index_ = 0;
};

}  // namespace lv::ui
