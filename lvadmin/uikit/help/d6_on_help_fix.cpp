/*
 * Turns every request the help manager gives this viewer into an ApplicationHelp::HelpCommand:
 * context help as HELP_CONTEXT, keywords and topics as HELP_KEY, and the table of contents as
 * HELP_INDEX, with the first two preceded by HELP_SETPOPUP_POS. The viewer, selector and tester
 * live together in one function-local static. InitD6OnHelpFix creates them once, installs the
 * tester and the selector, and registers the viewer; FinalizeD6OnHelpFix undoes each step and
 * empties them. The selector picks index 0 for keywords and this viewer's entry for the table of
 * contents, while the tester declines every WinHelp query.
 */
#include "lvadmin/uikit/help/d6_on_help_fix.h"

#include <QApplication>
#include <QWidget>

#include "lvadmin/uikit/help/control_help.h"

namespace lv::uikit {
namespace {

struct D6Objects {
  std::shared_ptr<THTMLHelpViewer> viewer;
  std::shared_ptr<THelpSelector> selector;
  std::shared_ptr<TWinHelpTester> tester;
};

D6Objects& Objects() {
  static D6Objects objects;
  return objects;
}

// Puts x in the low 16 bits and y in the high 16 bits, each cut to 16 bits first: x=100, y=-1
// gives 0xFFFF0064.
std::uintptr_t PackedPosition(int x, int y) {
  return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(x)) |
         (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(y)) << 16);
}

}  // namespace

// One entry naming this viewer: keyword "Open" gives "D6OnHelpFix: Open".
std::vector<std::string> THTMLHelpViewer::GetHelpStrings(const std::string& keyword) {
  return {std::string(kD6ViewerName) + ": " + keyword};
}

void THTMLHelpViewer::SetPopupPos() {
  QWidget* control = FirstControlWithHelp(QApplication::focusWidget());
  if (control == nullptr) return;
  // The control's top-left corner in screen coordinates.
  const QPoint origin = control->mapToGlobal(QPoint(0, 0));
  AppHelp().HelpCommand(HELP_SETPOPUP_POS, PackedPosition(origin.x(), origin.y()));
}

void THTMLHelpViewer::DisplayHelpByContext(int context, const std::string&) {
  SetPopupPos();
  // The tester is out of the way while the command runs, and back after it
  // only when it was there before.
  const bool had_tester = GlobalWinHelpTester() == Objects().tester && Objects().tester != nullptr;
  if (had_tester) WinHelpTester_Enable(false);
  // The help file argument is not used, and the context travels as 32 bits, so -1 arrives as
  // 0xFFFFFFFF.
  AppHelp().HelpCommand(HELP_CONTEXT, static_cast<std::uint32_t>(context));
  if (had_tester) WinHelpTester_Enable(true);
}

void THTMLHelpViewer::ShowKeyword(const std::string& text) {
  SetPopupPos();
  // The command carries the address of the text, which lives until the
  // command has returned.
  const std::string keyword = text;
  AppHelp().HelpCommand(HELP_KEY, reinterpret_cast<std::uintptr_t>(keyword.c_str()));
}

void THTMLHelpViewer::ShowHelp(const std::string& keyword) { ShowKeyword(keyword); }

void THTMLHelpViewer::DisplayTopic(const std::string& topic) { ShowKeyword(topic + "zzz"); }

// No popup position is sent first, and the data is 0.
void THTMLHelpViewer::ShowTableOfContents() { AppHelp().HelpCommand(HELP_INDEX, 0); }

void THTMLHelpViewer::RegisterWith(HelpManager& manager) {
  manager_ = &manager;
  // shared_from_this needs the viewer to be owned by a shared_ptr, as the make_shared in
  // InitD6OnHelpFix arranges; otherwise it throws std::bad_weak_ptr.
  manager.RegisterViewer(shared_from_this());
}

void THTMLHelpViewer::ReleaseFromManager() {
  if (manager_ == nullptr) return;
  // The reference is cleared before Release, so a repeated call stops at the null check.
  HelpManager* manager = manager_;
  manager_ = nullptr;
  manager->Release(viewer_id_);
}

// Returns the index of the last entry equal to this viewer's name, or 0 when none matches: {"A",
// "D6OnHelpFix", "B"} gives 1.
int THelpSelector::TableOfContents(const std::vector<std::string>& contents) {
  int chosen = 0;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (contents[i] == kD6ViewerName) chosen = static_cast<int>(i);
  }
  return chosen;
}

std::string TWinHelpTester::GetDefaultHelpFile() {
  // The viewer is held weakly, so the tester does not keep it alive; an expired or unregistered
  // viewer gives an empty file name.
  const std::shared_ptr<THTMLHelpViewer> viewer = viewer_.lock();
  if (viewer == nullptr || viewer->Manager() == nullptr) return {};
  return viewer->Manager()->GetHelpFile();
}

void WinHelpTester_Enable(bool enable) {
  std::shared_ptr<WinHelpTester>& slot = GlobalWinHelpTester();
  const std::shared_ptr<TWinHelpTester>& ours = Objects().tester;
  // Before InitD6OnHelpFix our tester is null, so enabling leaves the slot empty and disabling
  // finds nothing to remove.
  if (enable) {
    if (slot == nullptr) slot = ours;
  } else if (slot != nullptr && slot == ours) {
    slot.reset();
  }
}

std::shared_ptr<THTMLHelpViewer> D6Viewer() { return Objects().viewer; }
std::shared_ptr<THelpSelector> D6Selector() { return Objects().selector; }
std::shared_ptr<TWinHelpTester> D6Tester() { return Objects().tester; }

void InitD6OnHelpFix() {
  D6Objects& o = Objects();
  // A second call does nothing while the viewer exists.
  if (o.viewer != nullptr) return;
  o.viewer = std::make_shared<THTMLHelpViewer>();
  // The tester needs the viewer, and WinHelpTester_Enable reads the tester from the shared
  // objects, so these steps must keep this order.
  o.tester = std::make_shared<TWinHelpTester>(o.viewer);
  WinHelpTester_Enable(true);
  o.selector = std::make_shared<THelpSelector>();
  // Replaces whatever selector the manager had before.
  AppHelp().HelpSystem().AssignHelpSelector(o.selector);
  o.viewer->RegisterWith(AppHelp().HelpSystem());
}

void FinalizeD6OnHelpFix() {
  D6Objects& o = Objects();
  if (o.viewer == nullptr) return;
  o.viewer->ReleaseFromManager();
  WinHelpTester_Enable(false);
  // The selector is cleared only while it is still ours; a selector that other code assigned later
  // stays in place.
  if (AppHelp().HelpSystem().Selector() == o.selector) AppHelp().HelpSystem().AssignHelpSelector(nullptr);
  // Drops the unit's references, so D6Viewer and the other two accessors return null again.
  o = D6Objects{};
}

}  // namespace lv::uikit
