/*
 * Builders for dialog pieces: named labels, buttons, check boxes, groups, edits and combo boxes; a
 * scroll area that asks for room for its whole page; a palette change for disabled values; and the
 * OK/Cancel row. NumberedParts counts labels and groups separately so that each form gets
 * designer-style names. SetText and TextOf work as a pair: TextOf returns the original bytes given
 * to SetText when the edit still shows them unchanged.
 */
#include "lvadmin/ui/forms/dialog_parts.h"

#include <QScrollArea>
#include <QStyle>

#include "lvadmin/uikit/xp_system_palette.h"

namespace lv::ui::parts {
namespace {

class PageScroller : public QScrollArea {
 public:
  // Asks for the page's size hint, raised to its minimum size hint, plus both frame edges on each
  // axis and the width of a vertical scroll bar.
  QSize sizeHint() const override {
    const QWidget* page = widget();
    // With no page yet, the usual scroll-area hint applies.
    if (page == nullptr) return QScrollArea::sizeHint();
    // The page whole, and room for a scroll bar: a page as wide as the
    // area that needs a scroll bar after all is then not cut.
    const int f = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return page->sizeHint().expandedTo(page->minimumSizeHint()) + QSize(f + bar, f);
  }
};

}  // namespace

QWidget* ScrolledPage(QWidget* page) {
  auto* area = new PageScroller;
  area->setFrameShape(QFrame::NoFrame);
  // Resizable, so the page stretches to fill an area larger than it needs and scrolls only when
  // the area is smaller.
  area->setWidgetResizable(true);
  area->setWidget(page);
  // Neither the viewport nor the page paints its own background, so the dialog's window face shows
  // through.
  area->viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);
  return area;
}

void ShowDisabledValuesReadable(QWidget* form) {
  QPalette palette = form->palette();
  // Only the Disabled group changes: its edit background becomes the active window colour, and
  // enabled controls keep their normal look.
  palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Active, QPalette::Window));
  form->setPalette(uikit::WithReadableDisabledText(palette));
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QLabel(caption, parent), name);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QPushButton(caption, parent), name);
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QCheckBox(caption, parent), name);
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& caption) {
  return Named(new QGroupBox(caption, parent), name);
}

// setMaxLength also cuts text that is set later, which TextOf relies on.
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
  // The count is raised before use, so the first label is "Label1"; labels and groups are counted
  // apart, so "Label1" and "GroupBox1" can both exist.
  return parts::Label(parent, ("Label" + std::to_string(++labels_)).c_str(), caption);
}

QGroupBox* NumberedParts::Group(QWidget* parent, const QString& caption) {
  return parts::Group(parent, ("GroupBox" + std::to_string(++groups_)).c_str(), caption);
}

// Only Cancel is connected here; what OK does is left to the caller, and this row only makes it
// the default button.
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

// Compares the edit with the shown text as the edit would hold it: the same conversion from UTF-8
// and the same cut to maxLength. For example, a 40-byte ASCII text in an edit of length 32 shows
// its first 32 characters; if the user leaves those alone, all 40 bytes come back, not 32.
std::string TextOf(const QLineEdit* edit, const std::string& shown) {
  const QString as_shown = QString::fromStdString(shown).left(edit->maxLength());
  // Bytes that are not valid UTF-8 convert the same way on both sides, so an untouched edit
  // returns them unchanged instead of their converted form.
  if (edit->text() == as_shown) return shown;
  return edit->text().toStdString();
}

}  // namespace lv::ui::parts
