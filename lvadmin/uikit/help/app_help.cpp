/*
 * Sends help requests to registered viewers. HelpManager keeps viewers in registration order, each
 * with a new id. Keyword and table-of-contents requests gather the offers of every willing viewer
 * and let the selector pick when there are several. Context and topic requests go to the first
 * viewer that understands them. ApplicationHelp forwards its calls to its manager, and AppHelp and
 * GlobalWinHelpTester return process-wide objects made on first use.
 */
#include "lvadmin/uikit/help/app_help.h"

#include <algorithm>

namespace lv::uikit {

std::shared_ptr<WinHelpTester>& GlobalWinHelpTester() {
  static std::shared_ptr<WinHelpTester> tester;
  return tester;
}

int HelpManager::RegisterViewer(std::shared_ptr<CustomHelpViewer> viewer) {
  // Ids come from next_id_ and grow by one with each call, so Release never frees an id for reuse.
  const int id = next_id_++;
  viewers_.push_back({id, viewer});
  viewer->NotifyID(id);
  return id;
}

void HelpManager::Release(int viewer_id) {
  // Releasing an id that is not registered removes nothing.
  viewers_.erase(std::remove_if(viewers_.begin(), viewers_.end(), [viewer_id](const Entry& e) { return e.id == viewer_id; }),
                 viewers_.end());
}

void HelpManager::AssignHelpSelector(std::shared_ptr<HelpSelector> selector) { selector_ = std::move(selector); }

std::string HelpManager::GetHelpFile() const { return AppHelp().HelpFile; }

bool HelpManager::ShowHelp(const std::string& keyword, const std::string&) {
  // Every viewer's matches, each remembered with the viewer that gave it.
  std::vector<std::string> strings;
  std::vector<std::shared_ptr<CustomHelpViewer>> owners;
  // Each loop works on a copy of viewers_, so a viewer that registers or releases during a
  // callback does not disturb the loop.
  const std::vector<Entry> viewers = viewers_;
  for (const Entry& e : viewers) {
    if (e.viewer->UnderstandsKeyword(keyword) <= 0) continue;
    for (const std::string& s : e.viewer->GetHelpStrings(keyword)) {
      strings.push_back(s);
      owners.push_back(e.viewer);
    }
  }
  if (strings.empty()) return false;
  std::size_t chosen = 0;
  // With several matches and no selector, the first match is shown. A selector index out of range,
  // such as -1, shows nothing and returns false. For example, two viewers offering 2 and 1 strings
  // give 3 entries, and index 2 is shown by the second viewer.
  if (strings.size() > 1 && selector_) {
    const int index = selector_->SelectKeyword(strings);
    if (index < 0 || static_cast<std::size_t>(index) >= strings.size()) return false;
    chosen = static_cast<std::size_t>(index);
  }
  // The chosen viewer is given the keyword, not the string that was chosen.
  owners[chosen]->ShowHelp(keyword);
  return true;
}

bool HelpManager::ShowContextHelp(int context, const std::string& help_file) {
  const std::vector<Entry> viewers = viewers_;
  for (const Entry& e : viewers) {
    if (e.viewer->UnderstandsContext(context, help_file)) {
      e.viewer->DisplayHelpByContext(context, help_file);
      return true;
    }
  }
  return false;
}

bool HelpManager::ShowTopicHelp(const std::string& topic, const std::string&) {
  const std::vector<Entry> viewers = viewers_;
  for (const Entry& e : viewers) {
    if (e.viewer->UnderstandsTopic(topic)) {
      e.viewer->DisplayTopic(topic);
      return true;
    }
  }
  return false;
}

bool HelpManager::ShowTableOfContents() {
  std::vector<std::string> names;
  std::vector<std::shared_ptr<CustomHelpViewer>> owners;
  const std::vector<Entry> viewers = viewers_;
  for (const Entry& e : viewers) {
    if (!e.viewer->CanShowTableOfContents()) continue;
    names.push_back(e.viewer->GetViewerName());
    owners.push_back(e.viewer);
  }
  if (names.empty()) return false;
  std::size_t chosen = 0;
  if (names.size() > 1 && selector_) {
    const int index = selector_->TableOfContents(names);
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return false;
    chosen = static_cast<std::size_t>(index);
  }
  owners[chosen]->ShowTableOfContents();
  return true;
}

bool ApplicationHelp::HelpCommand(std::uint16_t command, std::uintptr_t data) {
  bool call_help = true;
  bool result = false;
  // A copy: the handler may replace itself while it runs.
  const HelpHandler handler = on_help_;
  if (handler.call) result = handler.call(command, data, call_help);
  // If the handler leaves call_help true, the result is false whatever the handler returned.
  if (call_help) result = false;  // no WinHelp to go on with on this platform
  return result;
}

bool ApplicationHelp::HelpContext(int context) { return manager_.ShowContextHelp(context, HelpFile); }

bool ApplicationHelp::HelpKeyword(const std::string& keyword) { return manager_.ShowHelp(keyword, HelpFile); }

bool ApplicationHelp::HelpShowTableOfContents() { return manager_.ShowTableOfContents(); }

ApplicationHelp& AppHelp() {
  static ApplicationHelp application;
  return application;
}

}  // namespace lv::uikit
