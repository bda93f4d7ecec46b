// Puts the program's images on a main window: its icon (and the
// application's, so every dialog shows it too), the images of the actions
// and their tool buttons, and the sort arrows of every report view.
#pragma once

#include <QMainWindow>

#include "lvadmin/ui/forms/image_set.h"

namespace lv::ui {

void DressWithImages(QMainWindow& window, const ImageSet& images);

}  // namespace lv::ui
