/*
 * Builds the log save dialog and asks for a file. The log filter is chosen first, with "txt" as
 * the default suffix, and choosing the other filter drops the suffix.
 */
#include "lvadmin/ui/forms/log_file_dialog.h"

namespace lv::ui {

LogFileDialog::LogFileDialog(QWidget* parent) : QFileDialog(parent, "Select File") {
  setObjectName("savedlg");
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilters({kLogFileFilter, kAllFileFilter});
  selectNameFilter(kLogFileFilter);
  setDefaultSuffix("txt");
  // "All File" writes the name as it is typed.
  connect(this, &QFileDialog::filterSelected, this,
          [this](const QString& filter) { setDefaultSuffix(filter == kLogFileFilter ? "txt" : QString()); });
}

std::optional<std::string> AskLogFileName(QWidget* parent) {
  LogFileDialog dialog(parent);
  // Cancel, or an accept with no file selected, gives nothing; otherwise the first selected path
  // is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace lv::ui
