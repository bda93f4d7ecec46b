#include "lvadmin/uikit/sort_arrow_header.h"

#include <QPainter>

namespace lv::uikit {

namespace {
constexpr int kArrowMargin = 4;
}

SortArrowHeader::SortArrowHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  // As a tree view's own header: captions on the left, columns movable.
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSectionsMovable(true);
}

void SortArrowHeader::SetArrowImages(const QIcon& ascending, const QIcon& descending) {
  ascending_ = ascending;
  descending_ = descending;
  if (HasArrowImages()) setSortIndicatorShown(false);
  viewport()->update();
}

void SortArrowHeader::SetArrow(int section, bool ascending) {
  arrow_section_ = section;
  arrow_ascending_ = ascending;
  viewport()->update();
}

int SortArrowHeader::ArrowSize() const { return fontMetrics().height() * 3 / 4; }

void SortArrowHeader::paintSection(QPainter* painter, const QRect& rect, int logical_index) const {
  // The base leaves the painter clipped to nothing when it had no clip
  // before: its state is kept around the call.
  painter->save();
  QHeaderView::paintSection(painter, rect, logical_index);
  painter->restore();
  if (!HasArrowImages() || logical_index != arrow_section_ || !rect.isValid()) return;
  const int size = ArrowSize();
  const QRect arrow(rect.right() - kArrowMargin - size + 1, rect.center().y() - size / 2, size, size);
  if (arrow.left() <= rect.left()) return;
  painter->save();
  painter->setClipRect(rect);
  (arrow_ascending_ ? ascending_ : descending_).paint(painter, arrow);
  painter->restore();
}

QSize SortArrowHeader::sectionSizeFromContents(int logical_index) const {
  QSize size = QHeaderView::sectionSizeFromContents(logical_index);
  if (HasArrowImages()) size.rwidth() += ArrowSize() + kArrowMargin;
  return size;
}

}  // namespace lv::uikit
