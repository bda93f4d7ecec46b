/*
 * Reads a control's help from its three dynamic properties, and walks from a widget up its parent
 * chain to the first control whose help is usable.
 */
#include "lvadmin/uikit/help/control_help.h"

#include <QVariant>
#include <QWidget>

namespace lv::uikit {

ControlHelp HelpOf(const QObject* control) {
  ControlHelp help;
  if (control == nullptr) return help;
  // Any helpType other than exactly "keyword", including a missing one, means context help; a
  // missing helpContext reads as 0, which counts as no help.
  help.keyword = control->property(kHelpTypeProperty).toString() == "keyword";
  help.context = control->property(kHelpContextProperty).toInt();
  help.keyword_text = control->property(kHelpKeywordProperty).toString().toStdString();
  return help;
}

QWidget* FirstControlWithHelp(QWidget* control) {
  for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    if (HelpOf(w).HasHelp()) return w;
  }
  return nullptr;
}

}  // namespace lv::uikit
