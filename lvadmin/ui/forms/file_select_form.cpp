/*
 * Offers a file-name edit, a Browse button and OK/Cancel, with FileSelect holding the logic.
 * Typing passes the name to FileSelect. Browse and OK ask FileSelect to act and then redisplay its
 * file name, so the edit always ends up showing FileSelect's name. QtFileChooser builds the Qt
 * file dialog from a FileChoice and returns the chosen path, or nothing if the dialog was
 * cancelled.
 */
#include "lvadmin/ui/forms/file_select_form.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "lvadmin/ui/forms/dialog_parts.h"
#include "lvadmin/ui/forms/qt_localizable.h"

namespace lv::ui {

FileSelectForm::FileSelectForm(FileSelect& select, QWidget* parent) : QDialog(parent), select_(select) {
  setObjectName("askfirmfile_form");
  setWindowTitle("Select File");
  auto* layout = new QVBoxLayout(this);
  QGroupBox* group = parts::Group(this, "GroupBox1", "Select File");
  auto* grid = new QGridLayout(group);
  grid->addWidget(parts::Label(group, "Label1", "File Name:"), 0, 0);
  firmname = parts::Named(new QLineEdit(group), "firmname");
  firmname->setMinimumWidth(kFileNameWidth);
  // textEdited fires only for the user's typing, not for setText, so ShowFileName updating the
  // edit does not feed back into FileSelect.
  connect(firmname, &QLineEdit::textEdited, this, [this](const QString& text) {
    select_.SetTypedName(text.toStdString());
    // Whether OK is enabled follows each keystroke, for example it turns off when the edit is
    // emptied, if OkEnabled says so.
    m_okbtn->setEnabled(select_.OkEnabled());
  });
  grid->addWidget(firmname, 0, 1);
  Button1 = parts::Button(group, "Button1", "Browse");
  grid->addWidget(Button1, 0, 2);
  layout->addWidget(group);
  m_okbtn = parts::Button(this, "m_okbtn", "OK");
  m_cancelbtn = parts::Button(this, "m_cancelbtn", "Cancel");
  // Cancel rejects through the row, and reject here ends with result 2; OK is connected below to
  // OnOk.
  layout->addLayout(parts::OkCancelRow(this, m_okbtn, m_cancelbtn));
  connect(Button1, &QPushButton::clicked, this, &FileSelectForm::OnBrowse);
  connect(m_okbtn, &QPushButton::clicked, this, &FileSelectForm::OnOk);
  LocalizeQtForm(*this);
  // The edit and the OK state show FileSelect's starting name before the dialog first appears.
  ShowFileName();
}

void FileSelectForm::showEvent(QShowEvent* event) {
  // Titled by what the file is for (the form's own caption, "Select File",
  // is the one its texts and the message file know).
  setWindowTitle(QString::fromStdString(FileSelectTitle(select_.Kinds())));
  QDialog::showEvent(event);
}

void FileSelectForm::OnBrowse() {
  select_.Browse();
  ShowFileName();
}

void FileSelectForm::OnOk() {
  // Result 1 only when FileSelect accepts; otherwise the dialog stays open. Either way the name is
  // shown again, since Accept may have changed it.
  if (select_.Accept()) done(1);
  ShowFileName();
}

void FileSelectForm::ShowFileName() {
  const QString name = QString::fromStdString(select_.FileName());
  // The text is set only when it differs, so an edit the user is typing in keeps its cursor and
  // undo history.
  if (firmname->text() != name) firmname->setText(name);
  // The end of a long path is what tells files apart.
  firmname->setCursorPosition(static_cast<int>(name.size()));
  // The tooltip shows the whole path when the edit is too narrow for it.
  firmname->setToolTip(name);
  m_okbtn->setEnabled(select_.OkEnabled());
}

std::optional<std::string> QtFileChooser::Choose(const FileChoice& choice) {
  QStringList filters;
  for (const FileFilterEntry& entry : choice.filters) {
    // "*.*" would miss names without a dot here.
    const QString pattern = entry.pattern == "*.*" ? "*" : QString::fromStdString(entry.pattern);
    // The filter label is the description up to " (", followed by this dialog's own pattern: "Log
    // files (*.*)" with pattern "*.*" becomes "Log files (*)".
    filters << QString::fromStdString(entry.description.substr(0, entry.description.find(" ("))) + " (" +
                   pattern + ")";
  }
  // An empty title falls back to the form's "Select File".
  QFileDialog dialog(parent_, QString::fromStdString(choice.title.empty() ? "Select File" : choice.title));
  // Because the dialog itself asks nothing before an existing file is chosen for saving, it simply
  // returns that name.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts any name, even one that does not exist yet; opening accepts only an existing
  // file.
  dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  if (!choice.default_suffix.empty()) dialog.setDefaultSuffix(QString::fromStdString(choice.default_suffix));
  // Cancel, or an accepted dialog that still has no file, gives nothing; otherwise the first
  // selected file is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace lv::ui
