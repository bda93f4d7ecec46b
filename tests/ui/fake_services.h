// Scripted services for the windows and commands under test: message
// boxes, the web browser, the alarm sound, the file chooser and the search.
// No Qt: the presenter tests use them as well as the offscreen windows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lvadmin/ui/presenters/search_progress.h"
#include "lvadmin/ui/services/alarm_sound.h"
#include "lvadmin/ui/services/file_chooser.h"
#include "lvadmin/ui/services/message_boxes.h"
#include "lvadmin/ui/services/url_opener.h"

namespace lv::ui::test {

// Message boxes that record what they show. An OK box answers OK; a
// question is agreed to (Yes, or OK of OK/Cancel), or refused (No, Cancel)
// when `agree` is false, or closed without a button (Esc, the close box:
// Cancel) when `dismiss` is true.
class ScriptedBoxes : public MessageBoxes {
 public:
  struct Shown {
    BoxKind kind;
    std::string text;
  };
  BoxAnswer Show(BoxKind kind, const std::string& text, BoxButtons buttons) override {
    shown.push_back({kind, text});
    if (dismiss && buttons != BoxButtons::kOk) return BoxAnswer::kCancel;
    switch (buttons) {
      case BoxButtons::kYesNo: return agree ? BoxAnswer::kYes : BoxAnswer::kNo;
      case BoxButtons::kOkCancel: return agree ? BoxAnswer::kOk : BoxAnswer::kCancel;
      case BoxButtons::kOk: break;
    }
    return BoxAnswer::kOk;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& box : shown) out.push_back(box.text);
    return out;
  }
  bool Said(const std::string& text) const {
    return std::any_of(shown.begin(), shown.end(), [&](const Shown& box) { return box.text == text; });
  }
  bool SaidStart(const std::string& start) const {
    return std::any_of(shown.begin(), shown.end(), [&](const Shown& box) { return box.text.rfind(start, 0) == 0; });
  }
  std::string Last() const { return shown.empty() ? std::string() : shown.back().text; }

  bool agree = true;
  bool dismiss = false;
  std::vector<Shown> shown;
};

// A browser that records the addresses; `opens` false: none could start.
class RecordingUrls : public UrlOpener {
 public:
  bool Open(const std::string& url) override {
    opened.push_back(url);
    return opens;
  }
  bool opens = true;
  std::vector<std::string> opened;
};

class FakeSound : public AlarmSound {
 public:
  void PlayLooping(const std::string& file) override { played.push_back(file); }
  void PlayOnce(const std::string& file) override { played_once.push_back(file); }
  void Beep() override { ++beeps; }
  void Stop() override { ++stops; }
  std::vector<std::string> played;
  std::vector<std::string> played_once;
  int beeps = 0;
  int stops = 0;
};

// The file dialog: records what was asked and gives `answer` (nothing:
// the user cancels).
class ScriptedChooser : public FileChooser {
 public:
  std::optional<std::string> Choose(const FileChoice& choice) override {
    asked.push_back(choice);
    return answer;
  }
  std::optional<std::string> answer;
  std::vector<FileChoice> asked;
};

// A search that finds the devices the test puts in `found`, and runs until
// the test says it has finished.
class FakeSearch : public SearchSource {
 public:
  void StartSearch(std::uint32_t t) override { target = t; }
  void StopSearch() override { stopped = true; }
  bool SearchFinished() override { return finished; }
  std::size_t FoundCount() const override { return found.size(); }
  _DS_INFO FoundDsInfo(std::size_t i) const override { return found[i]; }
  std::vector<KnownDevice> KnownDevices() const override { return known; }
  std::uint32_t target = 0;
  bool stopped = false;
  bool finished = false;
  std::vector<_DS_INFO> found;
  std::vector<KnownDevice> known;  // the device view's devices
};

}  // namespace lv::ui::test
