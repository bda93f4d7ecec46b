// The frame of a small fixed-size dialog: its size is what its layout
// needs, it cannot be resized or maximised, and its title bar offers only
// the close box (uikit/title_bar.h).
#pragma once

#include <QDialog>
#include <QGroupBox>

namespace lv::ui {

// Call once the dialog's layout is built.
void MakeFixedSizeDialog(QDialog& dialog);

// True when the dialog has a fixed size and asks for its title and close
// box only.
bool IsFixedSizeDialog(const QDialog& dialog);

// A group whose title is a caption over its controls, without a frame
// around them (a dialog with one edit box needs no box around it).
class CaptionGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit CaptionGroupBox(const QString& title, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lv::ui
