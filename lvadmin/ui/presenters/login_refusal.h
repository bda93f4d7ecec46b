// A device that refused a login: the password the program holds for it is
// not the device's. The failure messages then also say what to do next.
#pragma once

#include <cstdint>
#include <string>

#include "lvadmin/core/texts/message_texts.h"

namespace lv::ui {

// The login (0x80000001) ended with the device's refusal (a refusing status
// mapped to -1, -5, -7 or -9), not with a device that did not answer (-2,
// -3) nor with a cancel (-4).
bool LoginRefused(std::uint32_t code, std::int32_t result);

// The failure text, then, when a login was refused, message 211 "Target is
// password protected. Please [Unlock] first." on a line of its own.
std::string WithUnlockAdvice(const core::MessageTexts& texts, std::string text, bool login_refused);

// Unlock's own failure: the password typed was refused.
std::string UnlockRefusedAdvice();

}  // namespace lv::ui
