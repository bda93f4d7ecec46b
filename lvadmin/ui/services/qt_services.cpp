#include "lvadmin/ui/services/qt_services.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace lv::ui {

BoxAnswer QtMessageBoxes::Show(BoxKind kind, const std::string& text, BoxButtons buttons) {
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
  QMessageBox box(icon, title, QString::fromStdString(text), set, parent_);
  switch (box.exec()) {
    case QMessageBox::Yes: return BoxAnswer::kYes;
    case QMessageBox::No: return BoxAnswer::kNo;
    case QMessageBox::Cancel: return BoxAnswer::kCancel;
    case QMessageBox::Ok: return BoxAnswer::kOk;
    default:
      // No button was pressed: the loops were ended (a stop signal). The
      // answer is the one that changes nothing.
      if (buttons == BoxButtons::kYesNo) return BoxAnswer::kNo;
      return buttons == BoxButtons::kOkCancel ? BoxAnswer::kCancel : BoxAnswer::kOk;
  }
}

bool QtUrlOpener::Open(const std::string& url) {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace lv::ui
