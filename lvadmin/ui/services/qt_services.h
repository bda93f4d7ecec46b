// The Qt message boxes and the desktop's address opener.
#pragma once

#include <QWidget>

#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/services/url_opener.h"

namespace lv::ui {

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
