/*
 * Turns a log tab's save into message boxes and guards its clear with a Yes/No question. Save
 * shows nothing for statuses other than kSaved and kFailed. Clear calls the tab's clear only after
 * No, or after Yes followed by a successful save.
 */
#include "lvadmin/ui/presenters/log_commands.h"

#include "lvadmin/ui/presenters/message_numbers.h"

namespace lv::ui {

core::LogSaveResult LogCommands::Save(const LogTab& tab) {
  const core::LogSaveResult result = tab.save();
  if (result.status == core::LogSaveStatus::kSaved) {
    boxes_.Tell(BoxKind::kInformation, texts_.GetMiscMessageText(result.message));
  } else if (result.status == core::LogSaveStatus::kFailed) {
    boxes_.Tell(BoxKind::kError, texts_.GetErrorMessageText(result.message) + "\n" + result.reason);
  }
  return result;
}

bool LogCommands::Clear(const LogTab& tab) {
  const BoxAnswer answer =
      boxes_.Show(BoxKind::kConfirmation, texts_.GetMiscMessageText(kMiscSaveBeforeClear), BoxButtons::kYesNo);
  // Any other answer, such as closing the box, clears nothing.
  if (answer != BoxAnswer::kYes && answer != BoxAnswer::kNo) return false;
  // A log is cleared only once it is saved: a cancelled or failed save
  // keeps it.
  if (answer == BoxAnswer::kYes && Save(tab).status != core::LogSaveStatus::kSaved) return false;
  tab.clear();
  return true;
}

}  // namespace lv::ui
