// Message boxes, by kind and buttons. The program shows Qt boxes; tests
// record what would have been shown and give scripted answers.
#pragma once

#include <string>

namespace lv::ui {

enum class BoxKind { kError, kWarning, kInformation, kConfirmation };
enum class BoxButtons { kOk, kYesNo, kOkCancel };
// A question closed without pressing a button (Esc, the title bar's close
// box, the loops ended by a stop signal) answers kCancel, whatever its
// buttons: the whole action is cancelled. kNo means the No button itself,
// which for some questions still goes on ("save first?" No: clear without
// saving).
enum class BoxAnswer { kOk, kYes, kNo, kCancel };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual BoxAnswer Show(BoxKind kind, const std::string& text, BoxButtons buttons) = 0;
  // A box with one OK button.
  void Tell(BoxKind kind, const std::string& text) { Show(kind, text, BoxButtons::kOk); }
};

}  // namespace lv::ui
