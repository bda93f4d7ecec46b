/*
 * Dresses a main window with the program's images: one icon for the window and the application,
 * tool images looked up by each action's object name, and ascending and descending arrows on every
 * report view.
 */
#include "lvadmin/ui/forms/main_form_images.h"

#include <QAction>
#include <QApplication>

#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {

void DressWithImages(QMainWindow& window, const ImageSet& images) {
  const QIcon program = images.WindowIcon();
  window.setWindowIcon(program);
  QApplication::setWindowIcon(program);
  for (QAction* action : window.findChildren<QAction*>()) {
    const QIcon icon = images.ToolImage(action->objectName().toStdString());
    // An action whose name has no image in the set keeps the icon it already had.
    if (!icon.isNull()) action->setIcon(icon);
  }
  for (uikit::TkTListView* view : window.findChildren<uikit::TkTListView*>()) {
    view->SetSortArrowImages(images.MiscImage(kMiscImageAscending), images.MiscImage(kMiscImageDescending));
  }
}

}  // namespace lv::ui
