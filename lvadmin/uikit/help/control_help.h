// The help of a control (a widget, a menu or a menu's action), from its
// properties: "helpContext" (a number), "helpType" ("keyword" for keyword
// help; context help otherwise) and "helpKeyword".
#pragma once

#include <string>

class QObject;
class QWidget;

namespace lv::uikit {

inline constexpr const char* kHelpContextProperty = "helpContext";
inline constexpr const char* kHelpTypeProperty = "helpType";
inline constexpr const char* kHelpKeywordProperty = "helpKeyword";

struct ControlHelp {
  bool keyword = false;  // keyword help, else context help
  int context = 0;
  std::string keyword_text;
  // Context help with a number other than 0, or keyword help with a keyword.
  bool HasHelp() const { return keyword ? !keyword_text.empty() : context != 0; }
};

ControlHelp HelpOf(const QObject* control);

// The first control from this one up its parents that has help; null when
// none has.
QWidget* FirstControlWithHelp(QWidget* control);

}  // namespace lv::uikit
