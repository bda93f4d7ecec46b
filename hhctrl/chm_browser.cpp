#include "hhctrl/chm_browser.h"

#include <utility>

#include "hhctrl/help_page_text.h"
#include "hhctrl/help_viewer.h"

namespace hhctrl {
namespace {

// The width of the text of a viewer not shown yet (it opens at 640 pixels).
constexpr int kFirstLayoutWidth = 624;

// The page is paper: the help file's pages are written for dark text on a
// light page, so the browser keeps that page whatever the desktop's
// colours (on a dark desktop too their headings and table cells read).
QPalette PaperPalette(QPalette palette) {
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(g, QPalette::Base, Qt::white);
    palette.setColor(g, QPalette::Text, Qt::black);
    palette.setColor(g, QPalette::Link, QColor(0, 0, 238));
    palette.setColor(g, QPalette::LinkVisited, QColor(85, 26, 139));
  }
  palette.setColor(QPalette::Disabled, QPalette::Base, QColor(240, 240, 240));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(96, 96, 96));
  return palette;
}

// What stands in the place of a page that is not shown.
QString NotShownPage(const std::string& why) {
  return QStringLiteral("<html><head><title>Page not shown</title></head><body><h3>Page not shown</h3><p>%1</p>"
                        "</body></html>")
      .arg(QString::fromStdString("This page is not shown: " + why + ".").toHtmlEscaped());
}

}  // namespace

ChmBrowser::ChmBrowser(const ChmArchive& archive, QWidget* parent)
    : QTextBrowser(parent),
      archive_(archive),
      parts_([this](const std::string& path, std::uint64_t most) { return ReadPart(path, most); }) {
  setObjectName("lv_help_browser");
  setPalette(PaperPalette(palette()));
  SetUpHelpDocument(*document());
  setWordWrapMode(QTextOption::WordWrap);
  // Links leave the file only by the user's own choice, never by a click
  // that the page decides.
  setOpenExternalLinks(false);
  parts_.OnLeftOut([this](const LeftOutPart&) {
    if (on_parts_changed_) on_parts_changed_();
  });
}

void ChmBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType) {
  QTextBrowser::doSetSource(name, QTextDocument::HtmlResource);
}

HelpPageParts::Object ChmBrowser::ReadPart(const std::string& path, std::uint64_t most) const {
  HelpPageParts::Object object;
  const std::string name = archive_.ResolveName(path);
  const std::optional<std::uint64_t> size = name.empty() ? std::nullopt : archive_.Size(name);
  object.found = size.has_value();
  if (object.found && *size <= most) object.bytes = archive_.Read(name);
  return object;
}

int ChmBrowser::LayoutWidth() const {
  return isVisible() ? viewport()->width() : kFirstLayoutWidth;
}

std::optional<ChmBrowser::Judgement> ChmBrowser::Try(const QUrl& url, const std::string& html,
                                                     std::optional<std::string>* fault) {
  const auto read = [this](const std::string& path, std::uint64_t most) { return ReadPart(path, most); };
  PageTrialRequest request{url, html, LayoutWidth(), document()->defaultFont().toString()};
  const PageTrialResult trial = TryPage(PageTrialHelper(), request, read, bounds_);
  *fault = TrialFault(trial);
  const bool beyond = trial.end == PageTrialResult::End::kTooSlow || trial.end == PageTrialResult::End::kTooLarge;
  if (beyond && trial.asked_style_sheets) {
    // Shown without its style sheets, when it may be so.
    request.style_sheets = false;
    const PageTrialResult plain = TryPage(PageTrialHelper(), request, read, bounds_);
    if (plain.end == PageTrialResult::End::kFits) {
      *fault = std::nullopt;
      // "it asks more..." of the page becomes "with it the page asks more...".
      return Judgement{std::nullopt, "with it the page " + TrialFault(trial)->substr(std::string_view("it ").size())};
    }
    if (!IsLasting(plain)) return std::nullopt;
  }
  if (!IsLasting(trial)) return std::nullopt;
  return Judgement{*fault, std::nullopt};
}

std::optional<ChmBrowser::LoadedPage> ChmBrowser::LoadPage(const std::string& object, const QUrl& url) {
  const std::optional<std::uint64_t> size = archive_.Size(object);
  if (!size) return std::nullopt;
  LoadedPage page;
  // A page too large is not even read.
  page.judgement.fault = SizeFault(*size);
  if (page.judgement.fault) return page;
  std::optional<std::string> bytes = archive_.Read(object);
  if (!bytes) return std::nullopt;
  page.bytes = std::move(*bytes);
  if (const auto judged = judged_.find(object); judged != judged_.end()) {
    page.judgement = judged->second;
    return page;
  }
  page.judgement.fault = PageTextFault(page.bytes);
  if (!page.judgement.fault) {
    const std::optional<Judgement> judgement = Try(url, page.bytes, &page.judgement.fault);
    if (!judgement) return page;
    page.judgement = *judgement;
  }
  judged_[object] = page.judgement;
  return page;
}

std::optional<std::string> ChmBrowser::PageFault(const std::string& object) {
  const std::optional<LoadedPage> page = LoadPage(object, TopicUrl(object));
  return page ? page->judgement.fault : std::nullopt;
}

QVariant ChmBrowser::loadResource(int type, const QUrl& url) {
  // Style sheets and images come with the page's own relative names.
  const QUrl base = document()->baseUrl().isEmpty() ? source() : document()->baseUrl();
  const std::optional<std::string> path = PartPath(base, url);
  if (!path) return {};
  switch (type) {
    case QTextDocument::HtmlResource: return Page(archive_.ResolveName(*path), url.isRelative() ? base.resolved(url) : url);
    case QTextDocument::StyleSheetResource: return parts_.StyleSheet(*path);
    case QTextDocument::ImageResource: return parts_.Image(*path);
    default: return {};
  }
}

QVariant ChmBrowser::Page(const std::string& object, const QUrl& url) {
  const std::optional<LoadedPage> page = LoadPage(object, url);
  if (!page) return {};
  parts_.StartPage();
  if (page->judgement.style_sheets_left_out) parts_.LeaveStyleSheetsOut(*page->judgement.style_sheets_left_out);
  if (on_parts_changed_) on_parts_changed_();
  if (page->judgement.fault) return NotShownPage(*page->judgement.fault);
  return QString::fromUtf8(page->bytes.data(), static_cast<qsizetype>(page->bytes.size()));
}

}  // namespace hhctrl
