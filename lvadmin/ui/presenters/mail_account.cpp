/*
 * Chooses what the mail authentication dialog shows and decides what OK writes back.
 */
#include "lvadmin/ui/presenters/mail_account.h"

#include <cstring>

#include "lvadmin/ui/presenters/text_slots.h"

namespace lv::ui {
namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at the first NUL or at N, so a field filled without a terminator is still read
  // within bounds.
  return std::string(field, strnlen(field, N));
}

}  // namespace

std::string MailAccountEdit::Show(const core::DeviceSettings& record) {
  // Switching away from a placeholder equal to the stored password lets Apply tell an untouched
  // field from a real entry.
  if (FieldText(record.mail_password) == kMailPlaceholders[index_]) index_ = (index_ + 1) % 2;
  return FieldText(record.mail_user);
}

void MailAccountEdit::Apply(core::DeviceSettings& record, const std::string& user,
                            const std::string& password) const {
  SetSlotText(record.mail_user, user, 15);
  if (password != kMailPlaceholders[index_]) SetSlotText(record.mail_password, password, 15);
}

}  // namespace lv::ui
