// The help viewer's page: pages, style sheets and images come from the
// compiled help file, by the page's own relative names, and are shown as
// their authors made them, dark text on a light page, whatever the
// desktop's colours.
//
// What a page may ask of the browser is bounded, so that no file keeps
// the viewer, and the program it runs in, busy for long or fills its
// memory: a page is shown only when its text passes its checks
// (help_page_text.h) and its trial ends within the bounds of a help page
// (help_page_trial.h); in the place of another, a message says why it is
// not shown. A style sheet or a picture beyond its bounds is left out of
// its page (help_page_parts.h), and the parts left out are told.
#pragma once

#include <QTextBrowser>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hhctrl/chm_archive.h"
#include "hhctrl/help_page_parts.h"
#include "hhctrl/help_page_trial.h"

namespace hhctrl {

class ChmBrowser : public QTextBrowser {
 public:
  ChmBrowser(const ChmArchive& archive, QWidget* parent);
  // Why the page object would not be shown; nothing when it would be
  // (also when the file has no such object). Tries the page when it has
  // not been tried yet.
  std::optional<std::string> PageFault(const std::string& object);
  QVariant loadResource(int type, const QUrl& url) override;
  // The parts left out of the page shown, so far.
  const std::vector<LeftOutPart>& LeftOut() const { return parts_.LeftOut(); }
  // Called when the page shown changes, and for each part left out of it.
  void OnPartsChanged(std::function<void()> call) { on_parts_changed_ = std::move(call); }
  // The bounds of the trials (tests narrow them).
  void SetTrialBounds(const PageTrialBounds& bounds) { bounds_ = bounds; }

 protected:
  // Every page is read as HTML, whatever its name says (not as Markdown).
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

 private:
  QVariant Page(const std::string& object, const QUrl& url);
  HelpPageParts::Object ReadPart(const std::string& path, std::uint64_t most) const;
  // How a page was judged: why it is not shown, or nothing; and why its
  // style sheets are left out when it is shown only without them.
  struct Judgement {
    std::optional<std::string> fault;
    std::optional<std::string> style_sheets_left_out;
  };
  // A page object read and judged: its text and judgement.
  struct LoadedPage {
    std::string bytes;
    Judgement judgement;
  };
  // Nothing when the file has no such object.
  std::optional<LoadedPage> LoadPage(const std::string& object, const QUrl& url);
  // The trial of a page's text, and a second one without its style sheets
  // when they made it go beyond the bounds; nothing when a trial could not
  // judge for good.
  std::optional<Judgement> Try(const QUrl& url, const std::string& html, std::optional<std::string>* fault);
  // The width the page will be laid out at.
  int LayoutWidth() const;

  const ChmArchive& archive_;
  HelpPageParts parts_;
  PageTrialBounds bounds_ = HelpPageBounds();
  // The lasting judgement of each page tried.
  std::map<std::string, Judgement> judged_;
  std::function<void()> on_parts_changed_;
};

}  // namespace hhctrl
