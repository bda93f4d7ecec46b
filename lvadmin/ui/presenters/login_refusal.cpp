#include "lvadmin/ui/presenters/login_refusal.h"

#include "lvadmin/core/jobs/op_codes.h"
#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

bool LoginRefused(std::uint32_t code, std::int32_t result) {
  // The results a device's refusing status maps to; a device that did not
  // answer gives -2 or -3, a cancel -4.
  return code == core::op::kLogin && (result == -1 || result == -5 || result == -7 || result == -9);
}

std::string WithUnlockAdvice(const core::MessageTexts& texts, std::string text, bool login_refused) {
  if (login_refused) text += "\n" + texts.GetErrorMessageText(kErrLocked);
  return text;
}

std::string UnlockRefusedAdvice() {
  return "The Lorvane refused the password: [Unlock] again with the Lorvane's password.";
}

}  // namespace lv::ui
