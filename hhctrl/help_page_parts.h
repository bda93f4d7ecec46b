// The parts a help page names beside its text, its style sheets and its
// pictures, taken from the help file within bounds: a style sheet over
// its size or with lengths no help page has, and a picture over its size,
// over its pixels, over what the page's pictures may take together, or
// not PNG, JPEG, GIF or BMP, is left out of its page, and the part left
// out is recorded with the reason, so that the viewer can say it.
//
// The same rules serve the viewer and the trial of a page
// (help_page_trial.h), so that the trial meets the parts the viewer will.
#pragma once

#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hhctrl {

// Bounds of a style sheet and of the pictures of one page.
inline constexpr std::size_t kMaxStyleSheetBytes = 256u << 10;
inline constexpr std::size_t kMaxImageFileBytes = 1u << 20;
inline constexpr std::uint64_t kMaxImagePixels = 4u << 20;
inline constexpr std::uint64_t kMaxPageImageBytes = 128u << 20;

// The object a part's URL names: URLs relative to the page resolve against
// it; only the help file's own ("chm:") objects are parts. Nothing for
// others.
std::optional<std::string> PartPath(const QUrl& page, const QUrl& url);

// A document made ready to read a help page as the viewer reads it: links
// in the page's link colour, words wrapped at word ends only.
void SetUpHelpDocument(QTextDocument& document);

struct LeftOutPart {
  std::string path;  // as the page's URL names it
  std::string why;   // such as "it is larger than a picture of a help page may be"
  bool operator==(const LeftOutPart&) const = default;
};

// What the viewer says of the parts left out of a page, a sentence for
// each reason in the order first met, such as "Left out of this page:
// pic40.png, pic41.png: the page's pictures would take more memory than a
// page's may (128 MB)."; empty when none is.
std::string LeftOutNotice(const std::vector<LeftOutPart>& parts);

class HelpPageParts {
 public:
  // What the help file holds at a path: its bytes when it has at most
  // `most` of them.
  struct Object {
    bool found = false;
    std::optional<std::string> bytes;
  };
  using Reader = std::function<Object(const std::string& path, std::uint64_t most)>;

  explicit HelpPageParts(Reader reader) : reader_(std::move(reader)) {}

  // A new page: the pictures' memory starts anew, and so does the record.
  void StartPage();
  // Every style sheet of the page is left out, for this reason (a page
  // that is shown only without them).
  void LeaveStyleSheetsOut(std::string why) { style_sheets_left_out_ = std::move(why); }
  // A style sheet as text, or nothing when it is left out.
  QVariant StyleSheet(const std::string& path);
  // A picture as an image, or nothing when it is left out.
  QVariant Image(const std::string& path);
  // The parts left out of the page so far, in the order met (each once).
  const std::vector<LeftOutPart>& LeftOut() const { return left_out_; }
  // Called for each part left out, as it is.
  void OnLeftOut(std::function<void(const LeftOutPart&)> call) { on_left_out_ = std::move(call); }

 private:
  QVariant LeaveOut(const std::string& path, const std::string& why);
  bool IsLeftOut(const std::string& path) const;

  Reader reader_;
  std::optional<std::string> style_sheets_left_out_;
  std::uint64_t image_bytes_ = 0;
  std::vector<LeftOutPart> left_out_;
  std::function<void(const LeftOutPart&)> on_left_out_;
};

}  // namespace hhctrl
