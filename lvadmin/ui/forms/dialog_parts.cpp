#include "lvadmin/ui/forms/dialog_parts.h"

namespace lv::ui::parts {

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QLabel(caption, parent), name);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = Named(new QPushButton(caption, parent), name);
  b->setAutoDefault(false);
  return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

QLineEdit* Edit(QWidget* parent, const char* name, int max_length) {
  auto* e = Named(new QLineEdit(parent), name);
  e->setMaxLength(max_length);
  return e;
}

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
  auto* c = Named(new QComboBox(parent), name);
  for (const std::string& item : items) c->addItem(QString::fromStdString(item));
  return c;
}

QLabel* NumberedParts::Label(QWidget* parent, const QString& caption) {
  return parts::Label(parent, ("Label" + std::to_string(++labels_)).c_str(), caption);
}

QGroupBox* NumberedParts::Group(QWidget* parent, const QString& caption) {
  return parts::Group(parent, ("GroupBox" + std::to_string(++groups_)).c_str(), caption);
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  ok->setDefault(true);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

void SetText(QLineEdit* edit, const std::string& text) { edit->setText(QString::fromStdString(text)); }

std::string TextOf(const QLineEdit* edit, const std::string& shown) {
  const QString as_shown = QString::fromStdString(shown).left(edit->maxLength());
  if (edit->text() == as_shown) return shown;
  return edit->text().toStdString();
}

}  // namespace lv::ui::parts
