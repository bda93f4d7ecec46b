// The Qt message boxes and the desktop's address opener.
#pragma once

#include <QMessageBox>
#include <QWidget>
#include <memory>

#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/services/url_opener.h"

namespace lv::ui {

// The box QtMessageBoxes shows, made wide enough for its title as a
// window manager draws it (title text, window icon and title buttons).
std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, const std::string& text, BoxButtons buttons,
                                            QWidget* parent = nullptr);
// The least width of a box whose title is title.
int MessageBoxWidthForTitle(const QString& title);

class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  BoxAnswer Show(BoxKind kind, const std::string& text, BoxButtons buttons) override;

 private:
  QWidget* parent_;
};

class QtUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url) override;
};

}  // namespace lv::ui
