// Unit D6OnHelpFix: a help viewer, a selector and a WinHelp tester
// registered with the application's help manager, so that every help
// request of the class library (by context, keyword, topic or table of
// contents) ends as an application help command, and so in the help hook.
// Started explicitly by the program's main after the other help units.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lvadmin/uikit/help/app_help.h"

namespace lv::uikit {

inline constexpr const char* kD6ViewerName = "D6OnHelpFix";

class THTMLHelpViewer : public CustomHelpViewer, public std::enable_shared_from_this<THTMLHelpViewer> {
 public:
  std::string GetViewerName() override { return kD6ViewerName; }
  int UnderstandsKeyword(const std::string&) override { return 1; }
  std::vector<std::string> GetHelpStrings(const std::string& keyword) override;
  bool CanShowTableOfContents() override { return true; }
  void ShowTableOfContents() override;
  void ShowHelp(const std::string& keyword) override;
  bool UnderstandsTopic(const std::string&) override { return true; }
  void DisplayTopic(const std::string& topic) override;
  bool UnderstandsContext(int, const std::string&) override { return true; }
  void DisplayHelpByContext(int context, const std::string& help_file) override;
  void NotifyID(int viewer_id) override { viewer_id_ = viewer_id; }
  void ShutDown() override { manager_ = nullptr; }

  // Registers with the manager and keeps its reference and the number.
  void RegisterWith(HelpManager& manager);
  // Tells the manager to release the viewer's number; drops the reference.
  void ReleaseFromManager();
  HelpManager* Manager() const { return manager_; }
  int ViewerId() const { return viewer_id_; }

 private:
  // Command 13 with the client origin of the first control that has help,
  // from the screen's active control up its parents; nothing without one.
  void SetPopupPos();
  void ShowKeyword(const std::string& text);

  HelpManager* manager_ = nullptr;
  int viewer_id_ = 0;
};

class THelpSelector : public HelpSelector {
 public:
  int SelectKeyword(const std::vector<std::string>&) override { return 0; }
  int TableOfContents(const std::vector<std::string>& contents) override;
};

class TWinHelpTester : public WinHelpTester {
 public:
  explicit TWinHelpTester(std::shared_ptr<THTMLHelpViewer> viewer) : viewer_(std::move(viewer)) {}
  bool CanShowALink(const std::string&, const std::string&) override { return false; }
  bool CanShowTopic(const std::string&, const std::string&) override { return false; }
  bool CanShowContext(int, const std::string&) override { return false; }
  std::vector<std::string> GetHelpStrings(const std::string&) override { return {}; }
  std::string GetHelpPath() override { return {}; }
  std::string GetDefaultHelpFile() override;

 private:
  std::weak_ptr<THTMLHelpViewer> viewer_;
};

// Installs (true) the unit's tester as the global WinHelp tester, unless a
// tester is installed already; removes it (false) when it is the one
// installed.
void WinHelpTester_Enable(bool enable);

// The unit's objects (null before InitD6OnHelpFix and after finalization).
std::shared_ptr<THTMLHelpViewer> D6Viewer();
std::shared_ptr<THelpSelector> D6Selector();
std::shared_ptr<TWinHelpTester> D6Tester();

void InitD6OnHelpFix();
void FinalizeD6OnHelpFix();

}  // namespace lv::uikit
