// The checks of a page's text before its trial: the program's own pages
// and ordinary pages pass; a page larger than a help page, or with lengths
// that overflow the layout, is refused, however small, with the reason.
#include <gtest/gtest.h>

#include <string>

#include "hhctrl/chm_archive.h"
#include "hhctrl/help_page_text.h"

namespace hhctrl {
namespace {

std::string Page(const std::string& body) { return "<html><head><title>T</title></head><body>" + body + "</body></html>"; }

TEST(HelpPageText, TheProgramsOwnPagesPass) {
  std::string error;
  const std::unique_ptr<ChmArchive> chm = ChmArchive::Open(LV_HELP_FILE, &error);
  ASSERT_NE(chm, nullptr) << error;
  int pages = 0;
  for (const std::string& object : chm->Objects()) {
    if (object.size() < 4 || object.substr(object.size() - 4) != ".htm") continue;
    ++pages;
    EXPECT_EQ(PageTextFault(*chm->Read(object)), std::nullopt) << object;
  }
  EXPECT_GE(pages, 10);
}

// Fault: a page of 100 bytes with a cell padding of 40,000,000 pixels kept
// the viewer's layout running for ever (its fixed-point lengths overflow).
TEST(HelpPageText, PagesWithLengthsBeyondAHelpPagesAreRefused) {
  const struct Case {
    const char* html;
    bool shown;
  } cases[] = {
      {"<table width=\"100%\" cellpadding=\"4\" border=\"1\"><tr><td width=\"9999\">x</td></tr></table>", true},
      {"<table cellpadding=40000000><tr><td>x</td></tr></table>", false},
      {"<table cellspacing='12000'><tr><td>x</td></tr></table>", false},
      {"<table title=\">\" cellpadding=40000000><tr><td>x</td></tr></table>", false},
      {"<TABLE CELLPADDING=40000000><tr><td>x</td></tr></TABLE>", false},
      {"<img src=\"pic12345678.png\" width=640 height=480><a href=\"12345678.htm\">x</a>", true},
      {"<font color=\"#123456\" size=\"+2\">x</font><h2>x</h2>", true},
      {"<p style=\"margin: 0.5em 10em; width: 9999px; text-indent: -2cm\">x</p>", true},
      {"<p style=\"font-size:10000px; margin:10000em\">x</p>", false},
      {"<p style=\"padding: 11em\">x</p>", false},
      {"<p style=\"padding:-40000000px\">x</p>", false},
      {"<style>td.c12345678 { padding: 200in }</style><p>x</p>", false},
      {"<style type=\"text/css\">td.c12345678, h1 { padding: 100in; color: #654321 }</style><p>x</p>", true},
      {"<style>p { margin: 1px }</style><p style=\"x\">200in, as text</p>", true},
      // Tags in comments are no tags; a style element ends at its end tag.
      {"<!-- <table cellpadding=40000000> --><p>x</p>", true},
      {"<styles>x</styles><p>width: 40000000px</p>", true},
      {"<style>p{}</style>padding: 200in", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PageTextFault(Page(c.html)) == std::nullopt, c.shown) << c.html;
}

TEST(HelpPageText, TheRefusalSaysWhy) {
  EXPECT_EQ(PageTextFault(std::string(kMaxPageBytes + 1, 'x')), "it is larger than a help page may be");
  EXPECT_EQ(PageTextFault(std::string(kMaxPageBytes, 'x')), std::nullopt);
  EXPECT_EQ(SizeFault(kMaxPageBytes + 1), "it is larger than a help page may be");
  EXPECT_EQ(PageTextFault(Page("<table cellpadding=40000000><tr><td>x</td></tr></table>")),
            "it has lengths larger than a help page may");
}

}  // namespace
}  // namespace hhctrl
