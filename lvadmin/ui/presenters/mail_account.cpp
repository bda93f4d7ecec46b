#include "lvadmin/ui/presenters/mail_account.h"

#include <algorithm>
#include <cstring>

namespace lv::ui {
namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

template <std::size_t N>
void SetField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

std::string MailAccountEdit::Show(const core::DeviceSettings& record) {
  if (FieldText(record.mail_password) == kMailPlaceholders[index_]) index_ = (index_ + 1) % 2;
  return FieldText(record.mail_user);
}

void MailAccountEdit::Apply(core::DeviceSettings& record, const std::string& user,
                            const std::string& password) const {
  SetField(record.mail_user, user);
  if (password != kMailPlaceholders[index_]) SetField(record.mail_password, password);
}

}  // namespace lv::ui
