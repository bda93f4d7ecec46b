// The header of a report list view that draws the sort arrow of the sorted
// column from the owner's two images (ascending, descending), on the right
// of the caption. Without images it leaves the arrow to the style.
#pragma once

#include <QHeaderView>
#include <QIcon>

namespace lv::uikit {

class SortArrowHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit SortArrowHeader(QWidget* parent = nullptr);

  void SetArrowImages(const QIcon& ascending, const QIcon& descending);
  bool HasArrowImages() const { return !ascending_.isNull() && !descending_.isNull(); }
  // The column showing an arrow (-1: none) and its direction.
  void SetArrow(int section, bool ascending);
  int ArrowSection() const { return arrow_section_; }
  bool ArrowAscending() const { return arrow_ascending_; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical_index) const override;
  QSize sectionSizeFromContents(int logical_index) const override;

 private:
  int ArrowSize() const;

  QIcon ascending_;
  QIcon descending_;
  int arrow_section_ = -1;
  bool arrow_ascending_ = true;
};

}  // namespace lv::uikit
