// Small builders shared by the dialogs: named widgets with their captions,
// the OK/Cancel row, and text edits whose unchanged text keeps the value
// they were given.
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

// The widget with its component name.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption);
// A button; in a dialog it takes the default while it has the focus, so
// that Enter presses it then.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
QCheckBox* Check(QWidget* parent, const char* name, const QString& caption);
QGroupBox* Group(QWidget* parent, const char* name, const QString& caption);
QLineEdit* Edit(QWidget* parent, const char* name, int max_length);
QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items);
// A combo box's items from a table of names.
template <typename Names>
std::vector<std::string> Items(const Names& names) {
  std::vector<std::string> items;
  for (const auto& name : names) items.emplace_back(name);
  return items;
}

// The components a form numbers in the order it makes them, named as the
// form designer names them: "Label1", "Label2", ..., "GroupBox1", ...
class NumberedParts {
 public:
  QLabel* Label(QWidget* parent, const QString& caption);
  QGroupBox* Group(QWidget* parent, const QString& caption);

 private:
  int labels_ = 0;
  int groups_ = 0;
};

// A page of a page control inside a scroll area that asks for room for the
// whole page: the dialog opens as large as its pages need, and only a
// screen too small for that makes it smaller, the page then scrolling while
// the dialog's buttons stay in view.
QWidget* ScrolledPage(QWidget* page);

// A form whose disabled controls show values that may not be changed now
// (a group whose "Modify" box is not ticked, "View Settings"): they keep
// the window face behind them instead of the edit background, and their
// text reads on it, still dimmer than text that can be edited.
void ShowDisabledValuesReadable(QWidget* form);

// OK (the default button) and Cancel at the right; Cancel rejects.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton* ok, QPushButton* cancel);

// Shows a text of the record (UTF-8).
void SetText(QLineEdit* edit, const std::string& text);
// The edit's text; the text it was given when the user left it as shown
// (a device's text that is not UTF-8 or longer than the edit then comes
// back byte for byte).
std::string TextOf(const QLineEdit* edit, const std::string& shown);

}  // namespace lv::ui::parts
