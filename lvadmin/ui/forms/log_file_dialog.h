// The file dialog of a log's "Save to File": a save dialog with the filters
// "Log File (*.txt)" and "All File (*)". With the log filter chosen, a name
// typed without an extension gets ".txt" (before the dialog asks about
// replacing a file, so it asks about the file that is really written).
#pragma once

#include <QFileDialog>
#include <optional>
#include <string>

namespace lv::ui {

inline constexpr const char* kLogFileFilter = "Log File (*.txt)";
inline constexpr const char* kAllFileFilter = "All File (*)";

class LogFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  explicit LogFileDialog(QWidget* parent = nullptr);
};

// Shows the dialog; the chosen file's path, nothing for Cancel.
std::optional<std::string> AskLogFileName(QWidget* parent);

}  // namespace lv::ui
