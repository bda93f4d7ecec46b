#include "hhctrl/help_page_parts.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextOption>
#include <algorithm>

#include "hhctrl/help_page_lengths.h"

namespace hhctrl {
namespace {

// The pictures of help pages; other formats (drawings among them, whose
// drawing takes what they ask) are not read.
bool IsPictureFormat(const QByteArray& format) {
  return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "bmp";
}

// How many names of the parts left out for one reason are told.
constexpr std::size_t kNamesTold = 8;

std::string Megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

std::string PicturesTakeTooMuch() {
  return "the page's pictures would take more memory than a page's may (" + Megabytes(kMaxPageImageBytes) + ")";
}

}  // namespace

void SetUpHelpDocument(QTextDocument& document) {
  // Links without a colour of their own take the page's link colour, not
  // the desktop's (which is chosen for the desktop's own background).
  document.setDefaultStyleSheet(QStringLiteral("a { color: #0000ee; }"));
  // A word wider than the page runs on past its edge rather than being cut
  // anywhere: cutting a long word anywhere takes time that grows with the
  // square of its length.
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  document.setDefaultTextOption(option);
}

std::optional<std::string> PartPath(const QUrl& page, const QUrl& url) {
  const QUrl resolved = url.isRelative() ? page.resolved(url) : url;
  if (resolved.scheme() != "chm") return std::nullopt;
  return resolved.path().toStdString();
}

std::string LeftOutNotice(const std::vector<LeftOutPart>& parts) {
  // The names of each reason, in the order first met.
  std::vector<std::pair<std::string, std::vector<std::string>>> reasons;
  for (const LeftOutPart& part : parts) {
    auto reason = std::find_if(reasons.begin(), reasons.end(), [&](const auto& r) { return r.first == part.why; });
    if (reason == reasons.end()) reason = reasons.insert(reasons.end(), {part.why, {}});
    const std::size_t slash = part.path.find_last_of('/');
    reason->second.push_back(slash == std::string::npos ? part.path : part.path.substr(slash + 1));
  }
  std::string notice;
  for (const auto& [why, names] : reasons) {
    std::string list;
    for (std::size_t i = 0; i < names.size() && i < kNamesTold; ++i) list += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamesTold) list += " and " + std::to_string(names.size() - kNamesTold) + " more";
    notice += (notice.empty() ? "" : " ") + std::string("Left out of this page: ") + list + ": " + why + ".";
  }
  return notice;
}

void HelpPageParts::StartPage() {
  style_sheets_left_out_.reset();
  image_bytes_ = 0;
  left_out_.clear();
}

bool HelpPageParts::IsLeftOut(const std::string& path) const {
  return std::any_of(left_out_.begin(), left_out_.end(), [&](const LeftOutPart& p) { return p.path == path; });
}

QVariant HelpPageParts::LeaveOut(const std::string& path, const std::string& why) {
  if (!IsLeftOut(path)) {
    left_out_.push_back({path, why});
    if (on_left_out_) on_left_out_(left_out_.back());
  }
  return {};
}

QVariant HelpPageParts::StyleSheet(const std::string& path) {
  if (style_sheets_left_out_) return LeaveOut(path, *style_sheets_left_out_);
  const Object object = reader_(path, kMaxStyleSheetBytes);
  if (!object.found) return LeaveOut(path, "it is not in the help file");
  if (!object.bytes) return LeaveOut(path, "it is larger than a style sheet may be (256 KB)");
  const std::string* bytes = &*object.bytes;
  if (!StyleLengthsFit(*bytes)) return LeaveOut(path, "it has lengths larger than a help page may");
  return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

QVariant HelpPageParts::Image(const std::string& path) {
  // A picture left out once is not read again (the browser asks for it
  // at every layout).
  if (IsLeftOut(path)) return {};
  const Object object = reader_(path, kMaxImageFileBytes);
  if (!object.found) return LeaveOut(path, "it is not in the help file");
  if (!object.bytes) return LeaveOut(path, "it is larger than a picture may be (" + Megabytes(kMaxImageFileBytes) + ")");
  const std::string* bytes = &*object.bytes;
  QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  if (!IsPictureFormat(reader.format())) return LeaveOut(path, "it is not a PNG, JPEG, GIF or BMP picture");
  // The picture's size, from its header, before it is unpacked.
  const QSize size = reader.size();
  if (size.isEmpty()) return LeaveOut(path, "it is damaged");
  const auto pixels = static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height());
  if (pixels > kMaxImagePixels) {
    return LeaveOut(path, "it has more pixels than a picture may (" + std::to_string(kMaxImagePixels >> 20) + " megapixels)");
  }
  // Asked before the picture is unpacked (4 bytes a pixel) and after.
  const auto beyond_page_memory = [this](std::uint64_t bytes) { return image_bytes_ + bytes > kMaxPageImageBytes; };
  if (beyond_page_memory(4 * pixels)) return LeaveOut(path, PicturesTakeTooMuch());
  QImage image;
  if (!reader.read(&image)) return LeaveOut(path, "it is damaged");
  const auto image_bytes = static_cast<std::uint64_t>(image.sizeInBytes());
  if (beyond_page_memory(image_bytes)) return LeaveOut(path, PicturesTakeTooMuch());
  image_bytes_ += image_bytes;
  return image;
}

}  // namespace hhctrl
