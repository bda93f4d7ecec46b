/*
 * Works out which class of the forms' class library a widget stands for, and sorts it into the
 * control, container and owner kinds the styling code asks about. LibraryClassChain is the one
 * source of a widget's chain. It uses the "libraryClass" property when that is set and otherwise
 * the widget's Qt class. ControlKindOf, ContainerKindOf and OwnerKindOf all look names up in that
 * chain. Tag and paintsItself are read straight from widget properties.
 */
#include "lvadmin/uikit/library_class.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <string_view>

namespace lv::uikit {
namespace {

// A named class and its chain, most derived first, as LibraryClassChain returns it.
struct NamedChain {
  std::string_view name;
  std::vector<std::string> chain;
};

// Classes named by the property, with their bases.
const std::vector<NamedChain>& NamedChains() {
  // Built once, on the first call, and shared by every later lookup.
  static const std::vector<NamedChain> kChains = {
      {"TBitBtn", {"TBitBtn", "TButton", "TButtonControl"}},
      {"TSpeedButton", {"TSpeedButton", "TGraphicControl"}},
      {"TPanel", {"TPanel", "TCustomPanel"}},
      {"TRadioGroup", {"TRadioGroup", "TCustomRadioGroup", "TCustomGroupBox"}},
      {"TFrame", {"TFrame", "TCustomFrame"}},
      {"TMaskEdit", {"TMaskEdit", "TCustomMaskEdit", "TCustomEdit"}},
      {"TUpDown", {"TUpDown", "TCustomUpDown"}},
      {"TControlBar", {"TControlBar", "TCustomControlBar"}},
  };
  return kChains;
}

bool Has(const std::vector<std::string>& chain, std::string_view name) {
  return std::find(chain.begin(), chain.end(), name) != chain.end();
}

// A tab sheet is a page of a tab widget (its parent is the tab widget's
// stack), or the page a scroll area holds as such a page.
bool IsTabPage(const QWidget* w) {
  // A page wrapped in a scroll area has the area's viewport as its parent, so the test climbs from
  // the page to the area before it looks for the stack.
  const QWidget* viewport = w->parentWidget();
  const auto* area = viewport != nullptr ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
  if (area != nullptr && area->widget() == w) w = area;
  const QWidget* stack = w->parentWidget();
  return stack != nullptr && qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr &&
         qobject_cast<const QStackedWidget*>(stack) != nullptr;
}

// The widget a scroll area scrolls: the scroll box of the class library.
bool IsScrollAreaContent(const QWidget* w) {
  // The content's parent is the area's viewport, and the viewport's parent is the area itself.
  const QWidget* viewport = w->parentWidget();
  if (viewport == nullptr) return false;
  const auto* area = qobject_cast<const QScrollArea*>(viewport->parentWidget());
  return area != nullptr && area->widget() == w;
}

// Plain layout containers stand where the class library's forms used panels.
bool IsPlainContainer(const QWidget* w) {
  // Matches the exact class name, so a subclass of QFrame or QWidget does not count as a plain
  // container.
  const std::string_view name = w->metaObject()->className();
  return name == "QWidget" || name == "QFrame" || name == "QStackedWidget" ||
         name == "QSplitter" || name == "QDialogButtonBox";
}

// The first match wins, so a tab page that is itself a QScrollArea gets {"TScrollBox"}, not
// {"TTabSheet"}. Anything unmatched falls back to {"TWidget"}, which no kind table names.
std::vector<std::string> ToolkitChain(const QWidget* w) {
  if (IsForm(w)) return {"TForm", "TCustomForm"};
  if (qobject_cast<const QLabel*>(w)) return {"TLabel"};
  if (qobject_cast<const QRadioButton*>(w)) return {"TRadioButton", "TButtonControl"};
  if (qobject_cast<const QCheckBox*>(w)) return {"TCheckBox", "TCustomCheckBox", "TButtonControl"};
  if (qobject_cast<const QPushButton*>(w)) return {"TButton", "TButtonControl"};
  if (qobject_cast<const QToolButton*>(w)) return {"TToolButton"};
  if (qobject_cast<const QGroupBox*>(w)) return {"TGroupBox", "TCustomGroupBox"};
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
    // A line edit with an input mask gets the same chain as a widget named "TMaskEdit".
    if (!edit->inputMask().isEmpty()) return {"TMaskEdit", "TCustomMaskEdit", "TCustomEdit"};
    return {"TEdit", "TCustomEdit"};
  }
  if (qobject_cast<const QComboBox*>(w)) return {"TComboBox", "TCustomComboBox", "TCustomCombo"};
  if (qobject_cast<const QPlainTextEdit*>(w)) return {"TMemo", "TCustomMemo", "TCustomEdit"};
  if (qobject_cast<const QTextEdit*>(w)) return {"TRichEdit", "TCustomRichEdit", "TCustomMemo", "TCustomEdit"};
  if (qobject_cast<const QListView*>(w)) return {"TListBox", "TCustomListBox"};
  if (qobject_cast<const QToolBar*>(w)) return {"TToolBar"};
  if (qobject_cast<const QMenuBar*>(w)) return {"TMainMenu", "TMenu"};
  if (qobject_cast<const QMenu*>(w)) return {"TPopupMenu", "TMenu"};
  if (qobject_cast<const QScrollArea*>(w)) return {"TScrollBox"};
  if (qobject_cast<const QTabWidget*>(w)) return {"TPageControl"};
  if (IsTabPage(w)) return {"TTabSheet"};
  return {"TWidget"};
}

}  // namespace

// Gives 0 for a null object or a missing property, and QVariant::toInt also gives 0 for a value it
// cannot convert.
int TagOf(const QObject* object) {
  if (object == nullptr) return 0;
  const QVariant v = object->property(kTagProperty);
  return v.isValid() ? v.toInt() : 0;
}

void SetTag(QObject* object, int tag) { object->setProperty(kTagProperty, tag); }

bool PaintsItself(const QObject* object) {
  return object != nullptr && object->property(kPaintsItselfProperty).toBool();
}

// A named class missing from NamedChains gives a one-entry chain holding just that name. A widget
// whose "libraryClass" is empty is judged by its Qt class.
std::vector<std::string> LibraryClassChain(const QWidget* widget) {
  const QString named = widget->property(kLibraryClassProperty).toString();
  if (!named.isEmpty()) {
    const std::string name = named.toStdString();
    for (const NamedChain& entry : NamedChains()) {
      if (entry.name == name) return entry.chain;
    }
    return {name};
  }
  return ToolkitChain(widget);
}

bool IsForm(const QWidget* widget) {
  if (widget == nullptr || !widget->isWindow()) return false;
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

// The table is searched in order and the first name found in the chain decides the kind. For
// {"TBitBtn", "TButton", "TButtonControl"}, "TBitBtn" comes before "TButton", so the result is
// kBitBtn. For the rich-edit chain, "TCustomRichEdit" comes before "TCustomMemo", so it is
// kRichEdit and not kMemo.
ControlKind ControlKindOf(const QWidget* w) {
  const std::vector<std::string> chain = LibraryClassChain(w);
  // In the order the class tests are made; a derived class counts as its base.
  static const std::array<std::pair<std::string_view, ControlKind>, 16> kKinds = {{
      {"TCustomCombo", ControlKind::kCombo},
      {"TCustomMaskEdit", ControlKind::kMaskEdit},
      {"TEdit", ControlKind::kEdit},
      {"TCustomRichEdit", ControlKind::kRichEdit},
      {"TCustomMemo", ControlKind::kMemo},
      {"TCustomCheckBox", ControlKind::kCheckBox},
      {"TRadioButton", ControlKind::kRadioButton},
      {"TBitBtn", ControlKind::kBitBtn},
      {"TButton", ControlKind::kButton},
      {"TUpDown", ControlKind::kUpDown},
      {"TSpeedButton", ControlKind::kSpeedButton},
      {"TCustomPanel", ControlKind::kPanel},
      {"TDBNavigator", ControlKind::kDBNavigator},
      {"TDBLookupComboBox", ControlKind::kDBLookupCombo},
      {"TCustomGroupBox", ControlKind::kGroupBox},
      {"TCustomListBox", ControlKind::kListBox},
  }};
  for (const auto& [name, kind] : kKinds) {
    if (Has(chain, name)) return kind;
  }
  return ControlKind::kNone;
}

// The order of the tests matters. A form wins over any chain, and a tab page held by a scroll area
// counts as kTabSheet because that test runs before the scroll-area test. A bare QFrame or QWidget
// has the chain {"TWidget"} and so reaches the last test, where it counts as a panel.
ContainerKind ContainerKindOf(const QWidget* w) {
  if (w == nullptr) return ContainerKind::kNone;
  if (IsForm(w)) return ContainerKind::kForm;
  const std::vector<std::string> chain = LibraryClassChain(w);
  if (Has(chain, "TCustomFrame")) return ContainerKind::kFrame;
  if (Has(chain, "TControlBar")) return ContainerKind::kControlbar;
  if (Has(chain, "TCustomPanel")) return ContainerKind::kPanel;
  if (Has(chain, "TCustomGroupBox")) return ContainerKind::kGroupBox;
  if (qobject_cast<const QToolBar*>(w)) return ContainerKind::kToolbar;
  if (IsTabPage(w)) return ContainerKind::kTabSheet;
  if (IsScrollAreaContent(w)) return ContainerKind::kScrollBox;
  if (IsPlainContainer(w)) return ContainerKind::kPanel;
  return ContainerKind::kNone;
}

// Only the form test and the named chains decide the owner kind; no Qt class is tested directly
// here.
OwnerKind OwnerKindOf(const QWidget* w) {
  if (IsForm(w)) return OwnerKind::kForm;
  const std::vector<std::string> chain = LibraryClassChain(w);
  if (Has(chain, "TCustomRadioGroup")) return OwnerKind::kRadioGroup;
  if (Has(chain, "TCustomFrame")) return OwnerKind::kFrame;
  if (Has(chain, "TDBNavigator")) return OwnerKind::kDBNavigator;
  return OwnerKind::kOrdinary;
}

// Goes by the Qt class and autoRaise alone, whatever "libraryClass" says.
bool IsFlatSpeedButton(const QWidget* widget) {
  const auto* button = qobject_cast<const QToolButton*>(widget);
  return button != nullptr && button->autoRaise();
}

}  // namespace lv::uikit
