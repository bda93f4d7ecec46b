// The help viewer's page: pages, style sheets and images come from the
// compiled help file, by the page's own relative names, and are shown as
// their authors made them, dark text on a light page, whatever the
// desktop's colours.
//
// What a page may ask of the browser is bounded (help_page_work.h), so
// that no file keeps the viewer, and the program it runs in, busy for
// long or fills its memory: a page beyond the bounds is not laid out and
// a message in its place says why; a style sheet or an image beyond them
// is left out of its page.
#pragma once

#include <QTextBrowser>
#include <optional>
#include <string>

#include "hhctrl/chm_archive.h"
#include "hhctrl/help_page_work.h"

namespace hhctrl {

class ChmBrowser : public QTextBrowser {
 public:
  ChmBrowser(const ChmArchive& archive, QWidget* parent);
  // Why the page object would not be shown; nothing when it would be
  // (also when the file has no such object).
  std::optional<std::string> PageFault(const std::string& object) const;
  QVariant loadResource(int type, const QUrl& url) override;

 protected:
  // Every page is read as HTML, whatever its name says (not as Markdown).
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

 private:
  QVariant Page(const std::string& object);
  QVariant StyleSheet(const std::string& object);
  QVariant Image(const std::string& object);
  // The object's bytes when it has at most `most` of them.
  std::optional<std::string> ReadAtMost(const std::string& object, std::uint64_t most) const;
  // A page object read and measured once: its bytes and work, or why it is
  // not shown (a page too large is not read).
  struct LoadedPage {
    std::string bytes;
    PageWork work;
    std::optional<std::string> fault;
  };
  // Nothing when the file has no such object.
  std::optional<LoadedPage> LoadPage(const std::string& object) const;

  const ChmArchive& archive_;
  // The page shown: its work so far (its style sheets' too) and the
  // memory its images take.
  PageWork page_;
  std::uint64_t image_bytes_ = 0;
};

}  // namespace hhctrl
