#include "lvadmin/ui/forms/report_columns.h"

#include <vector>

#include "lvadmin/core/shared/text_functions.h"
#include "lvadmin/uikit/tkt_list_view.h"

namespace lv::ui {
namespace {

class TreeColumnSink : public core::ListColumnSink {
 public:
  explicit TreeColumnSink(QTreeWidget& view) : view_(view) {}
  void AddColumn(const std::string& caption, int width, int) override {
    if (auto* sortable = qobject_cast<uikit::TkTListView*>(&view_)) {
      sortable->AddColumn(QString::fromStdString(caption), width);
      return;
    }
    const int index = view_.columnCount();
    view_.setColumnCount(index + 1);
    view_.headerItem()->setText(index, QString::fromStdString(caption));
    view_.setColumnWidth(index, width);
  }

 private:
  QTreeWidget& view_;
};

}  // namespace

void AddReportColumns(QTreeWidget& view, const std::vector<int>& numbers) {
  if (auto* sortable = qobject_cast<uikit::TkTListView*>(&view)) {
    sortable->ClearColumns();
  } else {
    view.setColumnCount(0);
  }
  TreeColumnSink sink(view);
  core::AddListColumns(core::ProcessTexts(), numbers.data(), static_cast<int>(numbers.size()), sink);
}

void AddReportColumns(QTreeWidget& view, std::initializer_list<int> numbers) {
  AddReportColumns(view, std::vector<int>(numbers));
}

}  // namespace lv::ui
