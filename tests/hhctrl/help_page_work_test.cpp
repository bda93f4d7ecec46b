// The measure of what a page asks of the viewer: the program's own pages
// and ordinary pages pass; pages whose layout takes far longer than their
// size says (tables in tables, long lists, deep nesting, style rules times
// elements, lengths that overflow the layout) are refused, however small,
// and so is a page larger than a help page.
#include <gtest/gtest.h>

#include <string>

#include "hhctrl/chm_archive.h"
#include "hhctrl/help_page_work.h"

namespace hhctrl {
namespace {

// Reserves once, then appends the text the given number of times; zero times gives an empty
// string.
std::string Repeat(const std::string& text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Wraps the body in a fixed html, head and title frame, so the cases differ only in their bodies.
std::string Page(const std::string& body) { return "<html><head><title>T</title></head><body>" + body + "</body></html>"; }

// The rows are used exactly as given, end tags included or not. For example, Table(2, "<tr>a")
// gives "<table><tr>a<tr>a</table>".
std::string Table(std::size_t rows, const std::string& row) { return "<table>" + Repeat(row, rows) + "</table>"; }

// The depth counts both starts and ends. For example, Nested("<div>", "x", "</div>", 2) gives
// "<div><div>x</div></div>".
std::string Nested(const std::string& start, const std::string& inside, const std::string& end, std::size_t depth) {
  return Repeat(start, depth) + inside + Repeat(end, depth);
}

// Each .htm page must have no fault and must measure under a sixteenth of kMaxPageWork, so the
// program's own pages stay far from the bound. The count of at least 10 keeps an archive with few
// or no pages from passing by default.
TEST(HelpPageWork, TheProgramsOwnPagesPassWithRoomToSpare) {
  std::string error;
  const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(LV_HELP_FILE, &error);
  ASSERT_NE(chm, nullptr) << error;
  int pages = 0;
  for (const std::string& object : chm->Objects()) {
    if (object.size() < 4 || object.substr(object.size() - 4) != ".htm") continue;
    ++pages;
    const std::string html = *chm->Read(object);
    EXPECT_EQ(PageFault(html), std::nullopt) << object;
    EXPECT_LT(MeasurePage(html).units, kMaxPageWork / 16) << object;
  }
  EXPECT_GE(pages, 10);
}

TEST(HelpPageWork, PagesAreShownOrRefusedByTheWorkTheirShapeAsks) {
  // Each line is 69 x's plus a newline, 70 bytes; 8,700 lines give 609,000 bytes, the 600 KB of
  // the case that uses it.
  const std::string big_text = Repeat(std::string(69, 'x') + "\n", 8700);  // 600 KB
  const struct Case {
    const char* what;
    std::string html;
    bool shown;
  } cases[] = {
      {"a table of 200 rows of 5 cells", Page(Table(200, Repeat("<td>cell</td>", 5))), true},
      {"its end tags left out", Page(Table(200, "<tr>" + Repeat("<td>cell", 5))), true},
      {"3,000 paragraphs without end tags", Page(Repeat("<p>a line of text", 3000)), true},
      {"5,000 elements that end themselves", Page(Repeat("<div/>x", 5000)), true},
      {"600 KB of text in lines", Page("<p>" + big_text + "</p>"), true},
      {"40,000 lines of preformatted text (80 KB)", Page("<pre>" + Repeat("x\n", 40000) + "</pre>"), false},
      {"40,000 paragraph separators", Page("<p>" + Repeat("x\u2029", 40000) + "</p>"), false},
      {"8 KB of text in a table", Page(Nested("<table><tr><td>", std::string(8000, 'x'), "</td></tr></table>", 1)), true},
      {"the same 8 levels of tables deep", Page(Nested("<table><tr><td>", std::string(8000, 'x'), "</td></tr></table>", 8)),
       false},
      {"2,000 tables in tables (30 KB)", Page(Nested("<table><tr><td>", "x", "</td></tr></table>", 2000)), false},
      {"a table of 40,000 cells (420 KB)", Page(Table(2000, "<tr>" + Repeat("<td>x</td>", 20) + "</tr>\n")), false},
      {"500 list items", Page("<ul>" + Repeat("<li>item</li>", 500) + "</ul>"), true},
      {"3,000 list items", Page("<ul>" + Repeat("<li>item</li>", 3000) + "</ul>"), false},
      {"1,500 blocks in blocks", Page(Nested("<div>", "x", "</div>", 1500)), false},
      // Ends of elements that are not open do not end others.
      {"1,500 bold starts after as many stray ends", Page(Repeat("</i>", 1500) + Repeat("<b>", 1500)), false},
      {"1,200 pictures", Page(Repeat("<img src=\"a.png\">", 1200)), false},
      {"a style of 20,000 rules over 100 elements",
       "<html><head><style>" + Repeat("*{color:red}", 20000) + "</style></head><body>" + Repeat("<p>x</p>", 100) +
           "</body></html>",
       false},
      {"the same elements without it", Page(Repeat("<p>x</p>", 100)), true},
      {"tables in a comment", Page("<!--" + Nested("<table><tr><td>", "x", "</td></tr></table>", 2000) + "-->x"), true},
  };
  // Only whether PageFault found nothing is compared with shown. The measured units go into the
  // failure message, so a mismatch shows how far the page lay from the bound.
  for (const Case& c : cases) {
    EXPECT_EQ(PageFault(c.html) == std::nullopt, c.shown) << c.what << ": " << MeasurePage(c.html).units << " units";
  }
}

// Fault: a page of 100 bytes with a cell padding of 40,000,000 pixels kept
// the viewer's layout running for ever (its fixed-point lengths overflow).
TEST(HelpPageWork, PagesWithLengthsBeyondAHelpPagesAreRefused) {
  // In these cases Page wraps each snippet before the check, so only the lengths in the markup
  // differ from case to case, not the page's size. shown true means no fault is expected.
  const struct Case {
    const char* html;
    bool shown;
  } cases[] = {
      {"<table width=\"100%\" cellpadding=\"4\" border=\"1\"><tr><td width=\"9999\">x</td></tr></table>", true},
      {"<table cellpadding=40000000><tr><td>x</td></tr></table>", false},
      {"<table cellspacing='12000'><tr><td>x</td></tr></table>", false},
      {"<table title=\">\" cellpadding=40000000><tr><td>x</td></tr></table>", false},
      {"<img src=\"pic12345678.png\" width=640 height=480><a href=\"12345678.htm\">x</a>", true},
      {"<font color=\"#123456\" size=\"+2\">x</font><h2>x</h2>", true},
      {"<p style=\"margin: 0.5em 10em; width: 9999px; text-indent: -2cm\">x</p>", true},
      {"<p style=\"font-size:10000px; margin:10000em\">x</p>", false},
      {"<p style=\"padding: 11em\">x</p>", false},
      {"<p style=\"padding:-40000000px\">x</p>", false},
      {"<style>td.c12345678 { padding: 200in }</style><p>x</p>", false},
      {"<style>td.c12345678, h1 { padding: 100in; color: #654321 }</style><p>x</p>", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PageFault(Page(c.html)) == std::nullopt, c.shown) << c.html;
}

// One byte over kMaxPageBytes is refused while exactly kMaxPageBytes passes, so the size bound is
// inclusive. Only 30 nested tables, far fewer than the 2,000-deep case, already bring the work
// message, and the 40,000,000 pixel padding brings the length message.
TEST(HelpPageWork, TheRefusalSaysWhy) {
  EXPECT_EQ(PageFault(std::string(kMaxPageBytes + 1, 'x')), "it is larger than a help page may be");
  EXPECT_EQ(PageFault(std::string(kMaxPageBytes, 'x')), std::nullopt);
  EXPECT_EQ(PageFault(Page(Nested("<table><tr><td>", "x", "</td></tr></table>", 30))),
            "it asks more of the viewer than a help page may");
  EXPECT_EQ(PageFault(Page("<table cellpadding=40000000><tr><td>x</td></tr></table>")),
            "it has lengths larger than a help page may");
}

// StyleWork is checked for an exact count on a small sheet and for zero on an empty one.
TEST(HelpPageWork, AStyleSheetWeighsEachRuleAndDeclaration) {
  // Two rules, three declarations and a pseudo-class.
  EXPECT_EQ(StyleWork("p { color: red; margin: 0 }\na:hover { color: blue }"), 6u);
  EXPECT_EQ(StyleWork(""), 0u);
}

}  // namespace
}  // namespace hhctrl
