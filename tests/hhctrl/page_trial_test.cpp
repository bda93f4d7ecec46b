// The trial of a page before the viewer shows it, run with the helper the
// build makes: pages are judged by what reading, laying out and painting
// them takes, whatever their text looks like; the helper is stopped at the
// bounds, and a trial that cannot run refuses the page with the reason.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <map>
#include <string>

#include "hhctrl/help_page_parts.h"
#include "hhctrl/help_page_trial.h"
#include "tests/support/qt_app.h"

namespace hhctrl {

// Declared in hhctrl so that gtest finds it by argument-dependent lookup and prints a failing
// LeftOutPart as "path: why".
void PrintTo(const LeftOutPart& part, std::ostream* out) { *out << part.path << ": " << part.why; }

namespace {

// The final size is reserved first, so the appends never reallocate. A count of 0 gives an empty
// string.
std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// `head` goes after the title inside the head element, where style and link elements belong.
std::string Page(const std::string& body, const std::string& head = "") {
  return "<html><head><title>T</title>" + head + "</head><body>" + body + "</body></html>";
}

// Example: depth 2 with "<b>", "x" and "</b>" gives "<b><b>x</b></b>".
std::string Nested(const std::string& start, const std::string& inside, const std::string& end, std::size_t depth) {
  return Repeat(start, depth) + inside + Repeat(end, depth);
}

// A single colour compresses well, so the PNG stays small while the decoded size still grows with
// width * height.
std::string Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor("#3366cc"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A help file of a few parts, by path.
class Parts {
 public:
  explicit Parts(std::map<std::string, std::string> objects) : objects_(std::move(objects)) {}
  // The reader captures `this`, so the Parts must outlive every call of the reader. A temporary
  // passed to Try lives until TryPage returns.
  HelpPageParts::Reader Reader() const {
    return [this](const std::string& path, std::uint64_t most) {
      HelpPageParts::Object object;
      const auto found = objects_.find(path);
      object.found = found != objects_.end();
      // `found` stays true for an object larger than `most`, with its bytes left empty. A caller
      // can therefore tell "too large" from "absent".
      if (object.found && found->second.size() <= most) object.bytes = found->second;
      return object;
    };
  }

 private:
  std::map<std::string, std::string> objects_;
};

// Runs the helper whose path the build supplies, on the page chm:/pages/page.htm with the default
// help page bounds.
PageTrialResult Try(const std::string& html, const Parts& parts = Parts({})) {
  return TryPage(LV_HH_PAGE_TRIAL, {QUrl("chm:/pages/page.htm"), html, 624, ""}, parts.Reader(), HelpPageBounds());
}

class PageTrialTest : public lvtest::WithQtApp<> {};

// Fault: the page measure counted characters and guessed: it let through
// small pages that take minutes and refused big ones that take a fraction
// of a second. The cases here lie four times or more from the bound,
// either way.
TEST_F(PageTrialTest, PagesAreShownOrRefusedByWhatShowingThemTakes) {
  // 70-byte lines times 8,700 make 609,000 bytes.
  const std::string big_text = Repeat(std::string(69, 'x') + "\n", 8700);  // 600 KB
  const struct Case {
    const char* what;
    std::string html;
    bool shown;
  } cases[] = {
      {"a table of 200 rows of 5 cells", Page("<table>" + Repeat("<tr>" + Repeat("<td>cell</td>", 5), 200) + "</table>"),
       true},
      {"3,000 paragraphs without end tags", Page(Repeat("<p>a line of text", 3000)), true},
      {"600 KB of text in lines", Page("<p>" + big_text + "</p>"), true},
      {"10,000 lines of preformatted text", Page("<pre>" + Repeat("x\n", 10000) + "</pre>"), true},
      {"3,000 list items", Page("<ul>" + Repeat("<li>item</li>", 3000) + "</ul>"), true},
      {"2,000 tables in tables (30 KB)", Page(Nested("<table><tr><td>", "x", "</td></tr></table>", 2000)), false},
      {"200 rows of a cell spanning 9,999 columns (7 KB)",
       Page("<table>" + Repeat("<tr><td colspan=9999>a</td></tr>\n", 200) + "</table>"), false},
      {"1,000 rows of a cell spanning 500 rows (21 KB)",
       Page("<table>" + Repeat("<tr><td rowspan=500>a\n", 1000) + "</table>"), false},
      {"an open style rule over 1,000 end tags and paragraphs (16 KB)",
       Page("<p>x</p>", "<style>" + Repeat("p{a:b}", 1000) + "p{" + Repeat("</div>", 1000) + Repeat("<p>x", 1000) +
                            "</style>"),
       false},
  };
  for (const Case& c : cases) {
    const PageTrialResult result = Try(c.html);
    // Only kFits counts as shown; every other end counts as refused. The message gives the end
    // code, the CPU time in microseconds and the helper's detail.
    EXPECT_EQ(result.end == PageTrialResult::End::kFits, c.shown)
        << c.what << ": " << static_cast<int>(result.end) << " after " << result.cpu.count() << " us, " << result.detail;
  }
}

TEST_F(PageTrialTest, TheHelperIsStoppedAtTheBounds) {
  // 20 rows of 30 cells, each spanning 9,999 columns.
  const std::string heavy = Page("<table>" + Repeat("<tr>" + Repeat("<td colspan=9999>a", 30) + "\n", 20) + "</table>");
  PageTrialBounds bounds = HelpPageBounds();
  // The memory and wall bounds are widened eightfold while the CPU bound is kept. Only CPU time
  // can stop this trial, so it must end as kTooSlow.
  const PageTrialResult slow = TryPage(LV_HH_PAGE_TRIAL, {QUrl("chm:/p.htm"), heavy, 624, ""}, Parts({}).Reader(),
                                       {bounds.cpu, bounds.memory_bytes * 8, bounds.wall * 8});
  EXPECT_EQ(slow.end, PageTrialResult::End::kTooSlow);
  // Stopped within a few looks past the bound.
  EXPECT_LT(slow.cpu, bounds.cpu + std::chrono::milliseconds(200));
  EXPECT_EQ(TrialFault(slow), "it asks more of the viewer than a help page may");
  // A trial that cannot run reports false here; see the last trial test.
  EXPECT_TRUE(IsLasting(slow));
  // The same page within a memory bound it goes beyond first.
  const PageTrialResult large =
      TryPage(LV_HH_PAGE_TRIAL, {QUrl("chm:/p.htm"), heavy, 624, ""}, Parts({}).Reader(),
              {bounds.cpu * 20, slow.peak_bytes / 2, bounds.wall * 20});
  EXPECT_EQ(large.end, PageTrialResult::End::kTooLarge);
  EXPECT_EQ(TrialFault(large), "it takes more memory than a help page may");
}

TEST_F(PageTrialTest, APagesStyleSheetsAndPicturesAreTriedWithIt) {
  // The paths lie under /pages, so the relative hrefs on chm:/pages/page.htm resolve to them.
  const Parts parts({{"/pages/light.css", "p { color: red }"},
                     {"/pages/heavy.css", Repeat("*{color:#f00}\n", 15000)},
                     {"/pages/pic.png", Png(12, 8)}});
  const std::string link = "<link rel=\"stylesheet\" type=\"text/css\" href=\"";
  const std::string paragraphs = Repeat("<p>line</p>", 2000);
  const PageTrialResult light = Try(Page(paragraphs + "<img src=\"pic.png\">", link + "light.css\">"), parts);
  EXPECT_EQ(light.end, PageTrialResult::End::kFits);
  EXPECT_TRUE(light.asked_style_sheets);
  // The same paragraphs and picture without the style sheet, to show that the picture alone does
  // not change the outcome.
  EXPECT_EQ(Try(Page(paragraphs + "<img src=\"pic.png\">"), parts).end, PageTrialResult::End::kFits);
  // 15,000 rules tried on each of 2,000 paragraphs; without them, the page
  // fits.
  const PageTrialResult heavy = Try(Page(paragraphs, link + "heavy.css\">"), parts);
  EXPECT_EQ(heavy.end, PageTrialResult::End::kTooSlow);
  EXPECT_TRUE(heavy.asked_style_sheets);
  // With the fifth page field false, the helper asks for no style sheet, so the page fits even
  // though heavy.css is linked.
  const PageTrialResult without = TryPage(LV_HH_PAGE_TRIAL, {QUrl("chm:/pages/page.htm"), Page(paragraphs, link + "heavy.css\">"), 624, "", false},
                                          parts.Reader(), HelpPageBounds());
  EXPECT_EQ(without.end, PageTrialResult::End::kFits);
  EXPECT_FALSE(without.asked_style_sheets);
}

TEST_F(PageTrialTest, ATrialThatCannotRunRefusesThePageForNowWithTheReason) {
  // The helper path does not exist. The fault text carries the path and the system's error text,
  // and the refusal is not lasting.
  const PageTrialResult result =
      TryPage("/no/such/hh_page_trial", {QUrl("chm:/p.htm"), Page("x"), 624, ""}, Parts({}).Reader(), HelpPageBounds());
  EXPECT_EQ(result.end, PageTrialResult::End::kCannotRun);
  EXPECT_EQ(TrialFault(result), "the viewer cannot try it (/no/such/hh_page_trial: No such file or directory)");
  EXPECT_FALSE(IsLasting(result));
}

TEST(PageTrialFrames, AreTakenWholeAndABrokenLengthIsSeen) {
  // Frame layout: the kind byte, a 4-byte little-endian payload length, then the payload.
  // "1024\n/a.css" is 11 bytes, hence the length 0x0b.
  const std::string frame = trial::Frame(trial::kRead, "1024\n/a.css");
  EXPECT_EQ(frame.substr(0, 5), std::string("R\x0b\0\0\0", 5));
  bool broken = false;
  // One byte short, the frame is incomplete: no frame, and `broken` stays false, as the check
  // below shows.
  EXPECT_EQ(trial::TakeFrame(frame.substr(0, frame.size() - 1), &broken), std::nullopt);
  // A byte after the frame is left untaken, so `taken` covers this frame only.
  const std::optional<trial::Parsed> whole = trial::TakeFrame(frame + "D", &broken);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->kind, trial::kRead);
  EXPECT_EQ(whole->payload, "1024\n/a.css");
  EXPECT_EQ(whole->taken, frame.size());
  EXPECT_FALSE(broken);
  // A length of 0x7FFFFFFF marks the stream broken instead of waiting for more bytes.
  EXPECT_EQ(trial::TakeFrame(std::string("B\xff\xff\xff\x7f", 5), &broken), std::nullopt);
  EXPECT_TRUE(broken);
}

class HelpPagePartsTest : public lvtest::WithQtApp<> {};

TEST_F(HelpPagePartsTest, PicturesBeyondTheirBoundsAreLeftOutWithTheReason) {
  // One byte above the picture file bound.
  const std::string big_file(kMaxImageFileBytes + 1, 'x');
  // wide.png has 4096 * 1025 = 4,198,400 pixels, just above 4 * 1024 * 1024 = 4,194,304.
  // damaged.png is the first 60 bytes of a real PNG.
  const Parts parts({{"/a.png", Png(12, 8)},
                     {"/wide.png", Png(4096, 1025)},
                     {"/drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
                     {"/big.png", big_file},
                     {"/damaged.png", Png(64, 64).substr(0, 60)},
                     {"/sheet.css", "p { padding: 200in }"}});
  HelpPageParts page(parts.Reader());
  std::vector<LeftOutPart> told;
  page.OnLeftOut([&](const LeftOutPart& part) { told.push_back(part); });
  EXPECT_EQ(page.Image("/a.png").value<QImage>().size(), QSize(12, 8));
  // /wide.png is asked for twice, yet the expected list names it once, so a repeat is not reported
  // again.
  for (const char* path : {"/wide.png", "/drawing.svg", "/big.png", "/damaged.png", "/missing.png", "/wide.png"}) {
    EXPECT_FALSE(page.Image(path).isValid()) << path;
  }
  EXPECT_FALSE(page.StyleSheet("/sheet.css").isValid());
  const std::vector<LeftOutPart> expected = {
      {"/wide.png", "it has more pixels than a picture may (4 megapixels)"},
      {"/drawing.svg", "it is not a PNG, JPEG, GIF or BMP picture"},
      {"/big.png", "it is larger than a picture may be (1 MB)"},
      {"/damaged.png", "it is damaged"},
      {"/missing.png", "it is not in the help file"},
      {"/sheet.css", "it has lengths larger than a help page may"},
  };
  // Parts appear in the order they were first met, and the callback heard the same list.
  EXPECT_EQ(page.LeftOut(), expected);
  EXPECT_EQ(told, expected);  // each once
  // StartPage clears the left-out list for the next page.
  page.StartPage();
  EXPECT_TRUE(page.LeftOut().empty());
}

TEST_F(HelpPagePartsTest, APagesPicturesTakeAtMostTheirShareOfMemoryAndTheRestIsNamed) {
  std::map<std::string, std::string> objects;
  // 2048 * 2048 pixels at 4 bytes each is 16 MB. A 128 MB share holds 8 of them, so p8 and p9 are
  // left out.
  const std::string picture = Png(2048, 2048);  // 16 MB each, unpacked
  for (int i = 0; i < 10; ++i) objects["/p" + std::to_string(i) + ".png"] = picture;
  const Parts parts(objects);
  HelpPageParts page(parts.Reader());
  int shown = 0;
  for (int i = 0; i < 10; ++i) shown += page.Image("/p" + std::to_string(i) + ".png").isValid();
  EXPECT_EQ(shown, 8);
  EXPECT_EQ(LeftOutNotice(page.LeftOut()),
            "Left out of this page: p8.png, p9.png: the page's pictures would take more memory than a page's may "
            "(128 MB).");
  // A new page has the whole share again.
  page.StartPage();
  // p9 was refused before StartPage and loads after it.
  EXPECT_TRUE(page.Image("/p9.png").isValid());
}

TEST(LeftOutNotice, NamesEachReasonsPartsOnceInTheOrderMet) {
  std::vector<LeftOutPart> parts;
  for (int i = 0; i < 10; ++i) parts.push_back({"/pics/p" + std::to_string(i) + ".png", "too many"});
  // s.css sits between p0 and p1. Reasons are grouped in the order first met, so "too many" comes
  // first; at most 8 names are listed, and only file names are kept.
  parts.insert(parts.begin() + 1, {"/s.css", "too long"});
  EXPECT_EQ(LeftOutNotice(parts),
            "Left out of this page: p0.png, p1.png, p2.png, p3.png, p4.png, p5.png, p6.png, p7.png and 2 more: too "
            "many. Left out of this page: s.css: too long.");
  // An empty list gives no notice at all.
  EXPECT_EQ(LeftOutNotice({}), "");
}

}  // namespace
}  // namespace hhctrl
