/*
 * Connects the COM mapping presenter to a list view: each command runs a presenter operation on
 * the selected rows and then redraws the view from the presenter's rows. Every view item keeps its
 * presenter row number in column 0's user role. index_of_row_ maps those numbers back to positions
 * in Rows() for the sort comparator. ShowRows rebuilds the items and the map together, so any
 * change to the rows must be followed by ShowRows before the view sorts again. The controller also
 * serves the presenter as its COM port dialog and its file chooser.
 */
#include "lvadmin/ui/forms/com_mapping_controller.h"

#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "lvadmin/ui/forms/com_port_form.h"

namespace lv::ui {
namespace {

// The user-data role under which each item stores its presenter row number.
constexpr int kRoleRow = Qt::UserRole;

// The save dialog's extension rule: the chosen name ends in ".ini".
QString WithIniExtension(const QString& path) {
  // Replaces the last suffix with .ini, or adds .ini when there is none: dir/map.cfg becomes
  // dir/map.ini, dir/map becomes dir/map.ini and dir/a.b.txt becomes dir/a.b.ini.
  const QFileInfo info(path);
  const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  return info.dir().filePath(base + ".ini");
}

}  // namespace

ComMappingController::ComMappingController(ProgramCore& core, MessageBoxes& boxes, AddDevicesDialog& add_dialog,
                                           uikit::TkTListView& view, QWidget* parent)
    : QObject(parent), boxes_(boxes), view_(view), parent_(parent), log_(core.Messages()) {
  // The presenter is built in the body so driver_ and log_, declared before presenter_, already
  // exist when references to them are passed. The controller itself goes in twice, as the port
  // dialog and as the file dialog.
  presenter_ = std::make_unique<ComMappingView>(ComMappingServices{
      core.ComMapping(), core.Texts(), log_, driver_, boxes_, add_dialog, *this, *this, core.Switches().debug, {}});
  view_.SetCompareHandler([this](const QTreeWidgetItem* a, const QTreeWidgetItem* b, int column) {
    const auto& rows = presenter_->Rows();
    const auto at = [&](const QTreeWidgetItem* item) -> const ComViewRow* {
      const int row = item->data(0, kRoleRow).toInt();
      if (row < 0 || row >= static_cast<int>(index_of_row_.size())) return nullptr;
      const int index = index_of_row_[static_cast<std::size_t>(row)];
      return index < 0 ? nullptr : &rows[static_cast<std::size_t>(index)];
    };
    const ComViewRow* ra = at(a);
    const ComViewRow* rb = at(b);
    // Items whose row number is out of range or has no position in the rows compare as equal
    // instead of being dereferenced.
    if (ra == nullptr || rb == nullptr) return 0;
    return CompareComViewRows(*ra, *rb, column);
  });
}

ComMappingController::~ComMappingController() = default;

std::vector<ComMappingController::Command> ComMappingController::Commands() {
  // Add and Restore redraw only when they report a change, and Set returns the rows to reselect.
  // Delete redraws with nothing selected, while Enable and Disable keep the selection. Export
  // changes no rows, so it does not redraw.
  return {
      {"m_com_add", [this] {
         if (presenter_->Add()) ShowRows();
       }},
      {"m_com_del", [this] { Run([this](const std::vector<int>& rows) { presenter_->Delete(rows); }, false); }},
      {"m_com_set", [this] {
         const std::vector<int> kept = presenter_->Set(SelectedRows());
         ShowRows(kept);
       }},
      {"m_com_enable", [this] { Run([this](const std::vector<int>& rows) { presenter_->Enable(rows); }, true); }},
      {"m_com_disable", [this] { Run([this](const std::vector<int>& rows) { presenter_->Disable(rows); }, true); }},
      {"m_com_apply", [this] {
         presenter_->Apply();
         ShowRows();
       }},
      {"m_com_active", [this] {
         presenter_->Active();
         ShowRows();
       }},
      {"m_com_restore", [this] {
         if (presenter_->Restore()) ShowRows();
       }},
      {"m_com_export", [this] { presenter_->Export(); }},
      {"m_com_import", [this] {
         presenter_->Import();
         ShowRows();
       }},
  };
}

void ComMappingController::Run(const std::function<void(const std::vector<int>&)>& command, bool keep_selection) {
  const std::vector<int> selected = SelectedRows();
  // With nothing selected the command is skipped and the view is not redrawn.
  if (selected.empty()) return;
  command(selected);
  ShowRows(keep_selection ? selected : std::vector<int>{});
}

void ComMappingController::RefreshComMapping() {
  presenter_->RefreshComMapping();
  ShowRows();
}

ComApplyResult ComMappingController::ApplyFromClose() {
  const ComApplyOutcome outcome = presenter_->ApplyChanges();
  ShowRows();
  if (outcome.Saved()) return {true, {}};
  switch (outcome.status) {
    case ComApplyStatus::kRefused:
      return {false, "two enabled ports share a COM number"};
    case ComApplyStatus::kStoreFailed:
      return {false, "the COM port configuration could not be stored: " + outcome.detail};
    // Any status other than refused or store failed gets the generic message.
    default:
      return {false, "the COM port configuration was not applied"};
  }
}

std::vector<int> ComMappingController::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < view_.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view_.topLevelItem(i);
    if (item->isSelected()) rows.push_back(item->data(0, kRoleRow).toInt());
  }
  return rows;
}

void ComMappingController::ShowRows(const std::vector<int>& selected) {
  const auto& rows = presenter_->Rows();
  index_of_row_.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = rows[i].row;
    if (row < 0) continue;
    // The map grows to the largest row number and fills gaps with -1: row numbers 3 and 0 at
    // positions 0 and 1 give [1, -1, -1, 0]. Negative row numbers get no entry.
    if (row >= static_cast<int>(index_of_row_.size())) index_of_row_.resize(static_cast<std::size_t>(row) + 1, -1);
    index_of_row_[static_cast<std::size_t>(row)] = static_cast<int>(i);
  }
  // Updates stay off while every item is rebuilt and resorted, and come back on once the selection
  // is restored.
  view_.setUpdatesEnabled(false);
  view_.clear();
  for (const ComViewRow& row : rows) {
    auto* item = new QTreeWidgetItem(&view_);
    for (int c = 0; c < kComViewColumnCount; ++c) {
      item->setText(c, QString::fromStdString(row.cells[static_cast<std::size_t>(c)]));
    }
    item->setData(0, kRoleRow, row.row);
    // The check box shows whether the port is enabled; Enable and Disable
    // change it, a click does not.
    item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
    item->setData(0, Qt::CheckStateRole, row.enabled ? Qt::Checked : Qt::Unchecked);
  }
  view_.SortAgain();
  for (int i = 0; i < view_.topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = view_.topLevelItem(i);
    // Selection is matched by row number rather than by position, so it holds after the resort.
    if (std::find(selected.begin(), selected.end(), item->data(0, kRoleRow).toInt()) != selected.end()) {
      item->setSelected(true);
    }
  }
  view_.setUpdatesEnabled(true);
}

bool ComMappingController::RunComPortDialog(ComPortDialogLogic& logic) { return RunComPortForm(logic, parent_); }

std::optional<std::string> ComMappingController::ChooseFile(int file_kinds) {
  const QString filter = "COM Settings (*.ini);;All File (*.*)";
  if ((file_kinds & kFileKindSave) == 0) {
    const QString path = QFileDialog::getOpenFileName(parent_, "Select File", QString(), filter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  }
  const QString chosen = QFileDialog::getSaveFileName(parent_, "Select File", QString(), filter, nullptr,
                                                      QFileDialog::DontUseNativeDialog |
                                                          QFileDialog::DontConfirmOverwrite);
  if (chosen.isEmpty()) return std::nullopt;
  const QString path = WithIniExtension(chosen);
  if (QFileInfo::exists(path) &&
      boxes_.Show(BoxKind::kConfirmation, path.toStdString() + " already exists. Replace it?",
                  BoxButtons::kYesNo) != BoxAnswer::kYes) {
    return std::nullopt;
  }
  return path.toStdString();
}

}  // namespace lv::ui
