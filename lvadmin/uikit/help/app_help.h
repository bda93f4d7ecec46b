// The application's help, as the class library offers it: one help handler
// that sees every help command first, and the help manager with its
// registered viewers, its selector and the global WinHelp tester, through
// which context, keyword, topic and table-of-contents requests go.
//
// Everything here runs on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lv::uikit {

// Help commands (their WinHelp numbers).
inline constexpr std::uint16_t HELP_CONTEXT = 1;
inline constexpr std::uint16_t HELP_QUIT = 2;
inline constexpr std::uint16_t HELP_INDEX = 3;  // also HELP_CONTENTS
inline constexpr std::uint16_t HELP_HELPONHELP = 4;
inline constexpr std::uint16_t HELP_SETINDEX = 5;
inline constexpr std::uint16_t HELP_CONTEXTPOPUP = 8;
inline constexpr std::uint16_t HELP_FORCEFILE = 9;
inline constexpr std::uint16_t HELP_CONTEXTMENU = 10;
inline constexpr std::uint16_t HELP_FINDER = 11;
inline constexpr std::uint16_t HELP_WM_HELP = 12;
inline constexpr std::uint16_t HELP_SETPOPUP_POS = 13;
inline constexpr std::uint16_t HELP_KEY = 257;
inline constexpr std::uint16_t HELP_COMMAND = 258;
inline constexpr std::uint16_t HELP_PARTIALKEY = 261;
inline constexpr std::uint16_t HELP_MULTIKEY = 513;
inline constexpr std::uint16_t HELP_SETWINPOS = 515;

// The application's help handler: returns true when it handled the
// command; sets call_help to let the application go on with its own
// handling. owner tells whose handler it is.
struct HelpHandler {
  const void* owner = nullptr;
  std::function<bool(std::uint16_t command, std::uintptr_t data, bool& call_help)> call;
};

// A help viewer as the help manager asks it.
class CustomHelpViewer {
 public:
  virtual ~CustomHelpViewer() = default;
  virtual std::string GetViewerName() = 0;
  // The number of matches for the keyword, and their help strings.
  virtual int UnderstandsKeyword(const std::string& keyword) = 0;
  virtual std::vector<std::string> GetHelpStrings(const std::string& keyword) = 0;
  virtual bool CanShowTableOfContents() = 0;
  virtual void ShowTableOfContents() = 0;
  virtual void ShowHelp(const std::string& keyword) = 0;
  virtual bool UnderstandsTopic(const std::string& topic) = 0;
  virtual void DisplayTopic(const std::string& topic) = 0;
  virtual bool UnderstandsContext(int context, const std::string& help_file) = 0;
  virtual void DisplayHelpByContext(int context, const std::string& help_file) = 0;
  // The manager's number for the viewer, given at registration.
  virtual void NotifyID(int viewer_id) = 0;
  // The manager is going away: the viewer drops its reference.
  virtual void ShutDown() = 0;
};

// Chooses among several viewers' answers; the index chosen.
class HelpSelector {
 public:
  virtual ~HelpSelector() = default;
  virtual int SelectKeyword(const std::vector<std::string>& keywords) = 0;
  virtual int TableOfContents(const std::vector<std::string>& contents) = 0;
};

// Says what the WinHelp system could show; WinHelp is asked only when no
// viewer understands a request.
class WinHelpTester {
 public:
  virtual ~WinHelpTester() = default;
  virtual bool CanShowALink(const std::string& alink, const std::string& help_file) = 0;
  virtual bool CanShowTopic(const std::string& topic, const std::string& help_file) = 0;
  virtual bool CanShowContext(int context, const std::string& help_file) = 0;
  virtual std::vector<std::string> GetHelpStrings(const std::string& alink) = 0;
  virtual std::string GetHelpPath() = 0;
  virtual std::string GetDefaultHelpFile() = 0;
};

// The class library's global WinHelp tester slot (empty: none).
std::shared_ptr<WinHelpTester>& GlobalWinHelpTester();

class HelpManager {
 public:
  // Keeps the viewer and tells it its number; the number, for Release.
  int RegisterViewer(std::shared_ptr<CustomHelpViewer> viewer);
  // Drops the viewer with that number.
  void Release(int viewer_id);
  void AssignHelpSelector(std::shared_ptr<HelpSelector> selector);
  std::shared_ptr<HelpSelector> Selector() const { return selector_; }
  std::size_t ViewerCount() const { return viewers_.size(); }
  // The application's help file (the manager's help file).
  std::string GetHelpFile() const;

  // False when no viewer understood the request (WinHelp, which the tester
  // may offer, does not exist on this platform).
  bool ShowHelp(const std::string& keyword, const std::string& help_file);
  bool ShowContextHelp(int context, const std::string& help_file);
  bool ShowTopicHelp(const std::string& topic, const std::string& help_file);
  bool ShowTableOfContents();

 private:
  struct Entry {
    int id;
    std::shared_ptr<CustomHelpViewer> viewer;
  };
  std::vector<Entry> viewers_;
  std::shared_ptr<HelpSelector> selector_;
  int next_id_ = 1;
};

class ApplicationHelp {
 public:
  const HelpHandler& OnHelp() const { return on_help_; }
  void SetOnHelp(HelpHandler handler) { on_help_ = std::move(handler); }

  // The handler first; when it leaves call_help set, the class library's
  // own WinHelp handling would follow, which this platform does not have.
  bool HelpCommand(std::uint16_t command, std::uintptr_t data);
  // Requests through the help manager with the application's help file.
  bool HelpContext(int context);
  bool HelpKeyword(const std::string& keyword);
  bool HelpShowTableOfContents();

  std::string HelpFile;
  HelpManager& HelpSystem() { return manager_; }

 private:
  HelpHandler on_help_;
  HelpManager manager_;
};

ApplicationHelp& AppHelp();

}  // namespace lv::uikit
