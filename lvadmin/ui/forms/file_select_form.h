// Taskfirmfile_form, the file selection dialog: titled by what the file is
// for ("Select Firmware File", "Save Log File"), the file's name in an edit
// the user may type in, "Browse" for the file dialog, and OK once a name is
// there. The logic is FileSelect (file_select.h); the
// file dialog comes through a FileChooser. Modal result 1 OK, 2 Cancel.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "lvadmin/ui/presenters/file_select.h"

namespace lv::ui {

// The width of the file name's edit.
inline constexpr int kFileNameWidth = 241;

class FileSelectForm : public QDialog {
  Q_OBJECT
 public:
  FileSelectForm(FileSelect& select, QWidget* parent = nullptr);

  QLineEdit* firmname;
  QPushButton* Button1;
  QPushButton* m_okbtn;
  QPushButton* m_cancelbtn;

 protected:
  void reject() override { done(2); }
  void showEvent(QShowEvent* event) override;

 private:
  void OnBrowse();
  void OnOk();
  void ShowFileName();

  FileSelect& select_;
};

// The Qt file dialog (not the desktop's own, so it looks and behaves alike
// everywhere) with the filter entries of the choice.
class QtFileChooser : public FileChooser {
 public:
  explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  std::optional<std::string> Choose(const FileChoice& choice) override;

 private:
  QWidget* parent_;
};

}  // namespace lv::ui
