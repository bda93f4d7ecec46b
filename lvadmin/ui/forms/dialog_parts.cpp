#include "lvadmin/ui/forms/dialog_parts.h"

namespace lv::ui::parts {

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  return c;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& caption) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(name);
  return g;
}

QLineEdit* Edit(QWidget* parent, const char* name, int max_length) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(max_length);
  return e;
}

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const std::string& item : items) c->addItem(QString::fromStdString(item));
  return c;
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
