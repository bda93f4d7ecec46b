#include "lvadmin/ui/services/qt_services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QUrl>

#include "lvadmin/uikit/title_bar.h"

namespace lv::ui {

namespace {
// A title bar's window icon, its three buttons and the margins between
// them, as window managers commonly draw them.
constexpr int kTitleBarExtras = 160;

// A box whose Esc and close box answer Cancel, not the No that a Yes/No
// box of Qt's would give them: for "save before clearing?" or "save and
// exit?" No goes on without saving.
class QuestionBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      done(QMessageBox::Cancel);
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    done(QMessageBox::Cancel);
  }
};

}  // namespace

int MessageBoxWidthForTitle(const QString& title) {
  // Title bars often use a bold face a little larger than the text's.
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 1.2);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(font.pixelSize() * 6 / 5);
  }
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
}

std::unique_ptr<QMessageBox> MakeMessageBox(BoxKind kind, const std::string& text, BoxButtons buttons,
                                            QWidget* parent) {
  QMessageBox::Icon icon = QMessageBox::Information;
  QString title = "Information";
  switch (kind) {
    case BoxKind::kError: icon = QMessageBox::Critical; title = "Error"; break;
    case BoxKind::kWarning: icon = QMessageBox::Warning; title = "Warning"; break;
    case BoxKind::kInformation: break;
    case BoxKind::kConfirmation: icon = QMessageBox::Question; title = "Confirm"; break;
  }
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  if (buttons == BoxButtons::kYesNo) set = QMessageBox::Yes | QMessageBox::No;
  if (buttons == BoxButtons::kOkCancel) set = QMessageBox::Ok | QMessageBox::Cancel;
  auto box = buttons == BoxButtons::kOk
                 ? std::make_unique<QMessageBox>(icon, title, QString::fromStdString(text), set, parent)
                 : std::make_unique<QuestionBox>(icon, title, QString::fromStdString(text), set, parent);
  uikit::SetTitleAndCloseOnly(*box);
  // A message box sizes itself to its text; a spanning spacer keeps it at
  // least as wide as its title needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    grid->addItem(new QSpacerItem(MessageBoxWidthForTitle(title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

BoxAnswer QtMessageBoxes::Show(BoxKind kind, const std::string& text, BoxButtons buttons) {
  std::unique_ptr<QMessageBox> box = MakeMessageBox(kind, text, buttons, parent_);
  switch (box->exec()) {
    case QMessageBox::Yes: return BoxAnswer::kYes;
    case QMessageBox::No: return BoxAnswer::kNo;
    case QMessageBox::Cancel: return BoxAnswer::kCancel;
    case QMessageBox::Ok: return BoxAnswer::kOk;
    default:
      // No button was pressed: the loops were ended (a stop signal). The
      // answer is the one that changes nothing.
      return buttons == BoxButtons::kOk ? BoxAnswer::kOk : BoxAnswer::kCancel;
  }
}

bool QtUrlOpener::Open(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace lv::ui
