// Tenum_form, the search window: lists the devices a running search finds
// and closes itself when the search has ended. Stop (and the close box or
// Esc) tells the search to stop and closes with result 6. A search that
// stopped at its limit of results, and a broadcast search that ends without
// an answer from known devices (listed in grey), say so and wait: the
// button turns into "&Close" (result 2).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "lvadmin/ui/presenters/search_progress.h"

namespace lv::ui {

class EnumForm : public QDialog {
  Q_OBJECT
 public:
  EnumForm(SearchSource& source, std::uint32_t target, QWidget* parent = nullptr);

  QTreeWidget* List() const { return m_enum_list; }
  QPushButton* StopButton() const { return m_stop_enum; }
  QLabel* Note() const { return Label1; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;  // close box and Esc: as Stop
  void done(int result) override;

 private:
  void OnTimer();
  void SizeListToColumns();
  QTreeWidgetItem* AddRow(const FoundRow& row);

  SearchSource& source_;
  SearchProgress progress_;
  std::uint32_t target_;
  bool finished_ = false;  // ended with a note (limit, missing devices); waits for its button
  QLabel* Label1;
  QLabel* m_enum_msg;
  QTreeWidget* m_enum_list;
  QPushButton* m_stop_enum;
  QTimer* m_enum_timer;
};

}  // namespace lv::ui
