// The two log tabs' commands, Save to File and Clear, over one log (the
// message log or the event log).
#pragma once

#include <functional>

#include "lvadmin/core/logs/log_file.h"
#include "lvadmin/core/texts/message_texts.h"
#include "lvadmin/ui/services/message_boxes.h"

namespace lv::ui {

struct LogTab {
  // Asks for the file and writes the log's rows (the log's SaveToFile).
  std::function<core::LogSaveResult()> save;
  std::function<void()> clear;
};

class LogCommands {
 public:
  LogCommands(const core::MessageTexts& texts, MessageBoxes& boxes) : texts_(texts), boxes_(boxes) {}

  // The save, then its outcome: message 114 "Log Saved OK.", or 232 with
  // the reason; nothing after Cancel.
  core::LogSaveResult Save(const LogTab& tab);
  // Message 115 "Do you want to save log before clearing log?": Yes saves
  // first and clears only a log that was saved; No clears without saving;
  // the question closed without an answer (Esc, its close box) clears
  // nothing. True when the log was cleared.
  bool Clear(const LogTab& tab);

 private:
  const core::MessageTexts& texts_;
  MessageBoxes& boxes_;
};

}  // namespace lv::ui
