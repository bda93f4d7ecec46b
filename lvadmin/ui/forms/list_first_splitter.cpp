/*
 * A vertical two-part splitter whose widgets cannot be collapsed. On each resize it recomputes
 * both heights from the available height, the log height the user last dragged to, and both
 * minima.
 */
#include "lvadmin/ui/forms/list_first_splitter.h"

#include <QResizeEvent>

#include "lvadmin/ui/presenters/split_heights.h"

namespace lv::ui {

ListFirstSplitter::ListFirstSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
  setChildrenCollapsible(false);
  connect(this, &QSplitter::splitterMoved, this, [this] {
    // Only a drag with exactly two parts and the log visible sets the preferred log height.
    // sharing_ keeps the sizes that Share sets from counting as a drag.
    if (!sharing_ && count() == 2 && !widget(1)->isHidden()) preferred_log_ = sizes().at(1);
  });
}

void ListFirstSplitter::SetMinimumHeights(int list, int log) {
  min_list_ = list;
  min_log_ = log;
  // The minima are also kept for Share; a widget added after this call does not get its minimum
  // here.
  if (count() > 0) widget(0)->setMinimumHeight(list);
  if (count() > 1) widget(1)->setMinimumHeight(log);
}

void ListFirstSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  Share();
}

void ListFirstSplitter::Share() {
  if (count() != 2 || widget(0)->isHidden() || widget(1)->isHidden()) return;
  // With no preference yet, the log's current height becomes the preference.
  if (preferred_log_ <= 0) preferred_log_ = sizes().at(1);
  // The handle's height is taken out, and SplitListAndLog shares the rest.
  const int available = height() - handleWidth();
  const SplitHeights split = SplitListAndLog(available, preferred_log_, min_list_, min_log_);
  sharing_ = true;
  setSizes({split.list, split.log});
  sharing_ = false;
}

}  // namespace lv::ui
