// Small builders shared by the configuration dialogs: named widgets with
// their captions, the OK/Cancel row, and text edits whose unchanged text
// keeps the value they were given.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <string>
#include <vector>

namespace lv::ui::parts {

QLabel* Label(QWidget* parent, const char* name, const QString& caption);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption);
QGroupBox* Group(QWidget* parent, const char* name, const QString& caption);
QLineEdit* Edit(QWidget* parent, const char* name, int max_length);
QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items);

// OK (the default button) and Cancel at the right; Cancel rejects.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton* ok, QPushButton* cancel);

// Shows a text of the record (UTF-8).
void SetText(QLineEdit* edit, const std::string& text);
// The edit's text; the text it was given when the user left it as shown
// (a device's text that is not UTF-8 or longer than the edit then comes
// back byte for byte).
std::string TextOf(const QLineEdit* edit, const std::string& shown);

}  // namespace lv::ui::parts
