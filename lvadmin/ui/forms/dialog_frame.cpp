#include "lvadmin/ui/forms/dialog_frame.h"

#include <QLayout>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include "lvadmin/uikit/title_bar.h"

namespace lv::ui {

void MakeFixedSizeDialog(QDialog& dialog) {
  dialog.setSizeGripEnabled(false);
  uikit::SetTitleAndCloseOnly(dialog);
  QLayout* layout = dialog.layout();
  if (layout == nullptr) return;
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The size is fixed now, before the window is mapped: a window manager
  // decides on its maximise button when it first sees the window.
  layout->activate();
}

bool IsFixedSizeDialog(const QDialog& dialog) {
  const QLayout* layout = dialog.layout();
  return layout != nullptr && layout->sizeConstraint() == QLayout::SetFixedSize &&
         uikit::HasTitleAndCloseOnly(dialog) && dialog.minimumSize() == dialog.maximumSize();
}

CaptionGroupBox::CaptionGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setFlat(true);
}

void CaptionGroupBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  option.subControls &= ~QStyle::SC_GroupBoxFrame;
  painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

}  // namespace lv::ui
