#include "lvadmin/ui/forms/dialog_frame.h"

#include <QLayout>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace lv::ui {

void MakeFixedSizeDialog(QDialog& dialog) {
  dialog.setSizeGripEnabled(false);
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
  QLayout* layout = dialog.layout();
  if (layout == nullptr) return;
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The size is fixed now, before the window is mapped: a window manager
  // decides on its maximise button when it first sees the window.
  layout->activate();
}

bool IsFixedSizeDialog(const QDialog& dialog) {
  const QLayout* layout = dialog.layout();
  const Qt::WindowFlags flags = dialog.windowFlags();
  return layout != nullptr && layout->sizeConstraint() == QLayout::SetFixedSize &&
         !flags.testFlag(Qt::WindowMaximizeButtonHint) && !flags.testFlag(Qt::WindowMinimizeButtonHint) &&
         dialog.minimumSize() == dialog.maximumSize();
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
