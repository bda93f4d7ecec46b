// The main window's vertical splitter between the function views and the
// log panel: the views get the space first, and both keep a minimum
// (split_heights.h). Dragging the handle sets the log panel's height.
#pragma once

#include <QSplitter>

namespace lv::ui {

class ListFirstSplitter : public QSplitter {
  Q_OBJECT
 public:
  explicit ListFirstSplitter(QWidget* parent = nullptr);

  // The least heights of the upper (views) and lower (log) parts.
  void SetMinimumHeights(int list, int log);
  int PreferredLogHeight() const { return preferred_log_; }
  void SetPreferredLogHeight(int height) { preferred_log_ = height; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Share();

  int min_list_ = 0;
  int min_log_ = 0;
  int preferred_log_ = 0;
  bool sharing_ = false;
};

}  // namespace lv::ui
