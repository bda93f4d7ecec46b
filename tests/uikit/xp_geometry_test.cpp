// Strokes, sequences and menu measuring, as numbers.
#include <gtest/gtest.h>

#include <string>

#include "lvadmin/uikit/xp_color.h"
#include "lvadmin/uikit/xp_menu_measure.h"
#include "lvadmin/uikit/xp_strokes.h"

namespace lv::uikit {
namespace {

// Each line stops one pixel short of its end point. From (0,0) to (3,0) that gives x = 0, 1, 2.
// The diagonal from (8,11) to (11,14) steps x and y together for three pixels. A line whose ends
// coincide yields no pixels at all.
TEST(StrokesTest, LinesLeaveOutTheirEndPoint) {
  EXPECT_EQ(RasterizeLine({0, 0}, {3, 0}), (std::vector<XPoint>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(RasterizeLine({8, 11}, {11, 14}), (std::vector<XPoint>{{8, 11}, {9, 12}, {10, 13}}));
  EXPECT_TRUE(RasterizeLine({4, 4}, {4, 4}).empty());
  // A polyline draws its joints once and leaves out only its last point.
  EXPECT_EQ(RasterizePolyline({{2, 15}, {4, 17}, {9, 12}}),
            (std::vector<XPoint>{{2, 15}, {3, 16}, {4, 17}, {5, 16}, {6, 15}, {7, 14}, {8, 13}}));
}

// The strokes are placed from the check rectangle's corner. The first stroke starts one column
// right of the left edge and five rows below the top: (7+1, 6+5) = (8,11). The later strokes are
// the same tick shifted by one pixel.
TEST(StrokesTest, TheTickOfACheckedItemRunsFromTheCheckRectanglesCorners) {
  const XRect check{7, 6, 17, 16};
  EXPECT_EQ(TickStrokes(check), (std::vector<XLine>{{{8, 11}, {11, 14}},
                                                     {{9, 11}, {11, 13}},
                                                     {{9, 10}, {12, 13}},
                                                     {{11, 13}, {19, 5}},
                                                     {{11, 14}, {15, 9}}}));
}

// The three polylines are the same shape, each one row higher than the one before: 15, 14, 13 at x
// = 2. Each bends two rows down at x = 4, then climbs five rows to x = 9.
TEST(StrokesTest, TheCheckMarkIsThreeParallelPolylines) {
  EXPECT_EQ(CheckMarkStrokes(0, 20), (std::vector<std::vector<XPoint>>{{{2, 15}, {4, 17}, {9, 12}},
                                                                        {{2, 14}, {4, 16}, {9, 11}},
                                                                        {{2, 13}, {4, 15}, {9, 10}}}));
}

// Each row starts one step further along both coordinates and is two pixels narrower than the row
// before, 5, 3 and then 1. That narrows the arrow to a single point.
TEST(StrokesTest, TheArrowIsThreeRowsOfFiveThreeAndOnePixels) {
  EXPECT_EQ(ArrowRows(10, 20), (std::vector<XRow>{{10, 20, 5}, {11, 21, 3}, {12, 22, 1}}));
}

// With 45 columns and 24 as the second argument, the percent starts at 1 and grows by 3 per
// column: column 28 is 1 + 3·28 = 85. From column 29 it grows by 1, reaching 96 at column 39, and
// stays at 96 up to the last column, 44.
TEST(StrokesTest, TheGradientGrowsByThreeAlongTheStripThenByOneUpTo96) {
  const std::vector<int> p = GradientPercents(45, 24);
  ASSERT_EQ(p.size(), 45u);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 4);
  EXPECT_EQ(p[28], 85);  // the last column less than IconWidth + 5 from the edge
  EXPECT_EQ(p[29], 86);
  EXPECT_EQ(p[39], 96);
  EXPECT_EQ(p[44], 96);
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i], p[i - 1]);
}

// A band 40 high gives rows 6, 8, …, 34, which is 15 lines. The shade starts at 30 and grows by 7
// per line, so the last line's shade is 30 + 7·14 = 128.
TEST(StrokesTest, TheGripDrawsEveryEvenRowAndItsShadeOnlyGrows) {
  const std::vector<GripLine> grip = GripLines({0, 0, 20, 40});
  ASSERT_EQ(grip.size(), 15u);  // rows 6, 8, ..., 34
  EXPECT_EQ(grip.front(), (GripLine{6, 3, 6, 30}));
  EXPECT_EQ(grip[1], (GripLine{8, 3, 6, 37}));
  EXPECT_EQ(grip.back(), (GripLine{34, 3, 6, 128}));
  // A tall band darkens to black and stays there (the shade clamps).
  const std::vector<GripLine> tall = GripLines({0, 0, 20, 200});
  // The shade value itself keeps growing by 7 per line with no limit. Only the colour made from it
  // stops at black.
  EXPECT_EQ(tall.back().shade, 30 + 7 * (static_cast<int>(tall.size()) - 1));
  EXPECT_EQ(GetShadeColor({212, 208, 200}, tall.back().shade), kBlack);
  EXPECT_EQ(GripLines({0, 1, 20, 10}).size(), 0u);  // rows 6 .. 5: none
}

// For a rectangle whose right edge is 50, the shadow columns are x = 46 to 49. The leftmost column
// starts six rows down with 100, and the rightmost starts at the top with 10. The loop checks that
// every column lies within kTopItemShadowWidth of the right edge.
TEST(StrokesTest, TheTopItemShadowLiesInTheFourRightmostColumns) {
  const std::vector<ShadeColumn> shadow = TopItemShadow({0, 0, 50, 20});
  ASSERT_GE(shadow.size(), 4u);
  EXPECT_EQ(shadow[0], (ShadeColumn{46, 6, 20, 100}));
  EXPECT_EQ(shadow[3], (ShadeColumn{49, 0, 20, 10}));
  for (const ShadeColumn& c : shadow) {
    EXPECT_GE(c.x, 50 - kTopItemShadowWidth);
    EXPECT_LT(c.x, 50);
  }
}

// Six pixels per character, thirteen high.
class FixedMeasure : public TextMeasure {
 public:
  // Width counts bytes, so "Open" measures 24 and "&Open" measures 30 before any ampersand is
  // taken off.
  int Width(std::string_view text) const override { return 6 * static_cast<int>(text.size()); }
  int Height(std::string_view) const override { return height; }
  // The height is public so that a test can change it between measurements, as the last check of
  // the menu test does.
  int height = 13;
};

// The default image extent {24, 0} is what GetImageExtent gives for an item with no image and a
// 24-pixel strip.
MenuItemMeasure Item(std::string caption, std::string shortcut = {}, ImageExtent image = {24, 0}) {
  MenuItemMeasure m;
  m.caption = std::move(caption);
  m.shortcut = std::move(shortcut);
  m.image = image;
  return m;
}

// A separator's caption adds no text width: 29 is the 24-pixel strip plus 5. Its height is 4
// however it is proposed, and a proposed 2×2, being smaller than that, does not shrink the item.
TEST(MenuMeasureTest, ASeparatorIsFourPixelsHigh) {
  FixedMeasure fm;
  MenuItemMeasure sep = Item("-");
  sep.proposed_width = 2;
  sep.proposed_height = 2;
  EXPECT_EQ(MeasureMenuItem(sep, fm), (MenuItemSize{29, 4}));
  // Only a caption of exactly one dash counts as a separator.
  EXPECT_TRUE(IsSeparatorCaption("-"));
  EXPECT_FALSE(IsSeparatorCaption("--"));
}

TEST(MenuMeasureTest, TextShortcutAmpersandImageAndProposedSize) {
  FixedMeasure fm;
  // 4 characters + 5 + the strip; 13 + round(9.75).
  EXPECT_EQ(MeasureMenuItem(Item("Open"), fm), (MenuItemSize{53, 23}));
  // "&OpenCtrl+OWWW": 14 characters + 5 - the "&" + the strip.
  EXPECT_EQ(MeasureMenuItem(Item("&Open", "Ctrl+O"), fm), (MenuItemSize{107, 23}));
  // A 32-pixel image: its width and its height + 6.
  EXPECT_EQ(MeasureMenuItem(Item("Open", {}, {32, 32}), fm), (MenuItemSize{61, 38}));
  // A proposed size larger than the measured 53×23 replaces the measured size.
  MenuItemMeasure wide = Item("Open");
  wide.proposed_width = 200;
  wide.proposed_height = 30;
  EXPECT_EQ(MeasureMenuItem(wide, fm), (MenuItemSize{200, 30}));
  // This flag adds 8 to the width of 53.
  MenuItemMeasure window_list = Item("Open");
  window_list.window_list_menu_on_nt = true;
  EXPECT_EQ(MeasureMenuItem(window_list, fm).width, 61);
  fm.height = 14;  // 14 + round(10.5) = 24: halves go to the even neighbour
  EXPECT_EQ(MeasureMenuItem(Item("Open"), fm).height, 24);
}

// Without an image the width is the strip's 24 and the height is 0. A 16-pixel image is widened to
// the strip, while a 32-pixel image keeps its own width. With the last argument true the image's
// own 16×16 is returned.
TEST(MenuMeasureTest, ImageExtentIsAtLeastTheStrip) {
  EXPECT_EQ(GetImageExtent(false, 0, 0, 24, false), (ImageExtent{24, 0}));
  EXPECT_EQ(GetImageExtent(true, 16, 16, 24, false), (ImageExtent{24, 16}));
  EXPECT_EQ(GetImageExtent(true, 32, 20, 24, false), (ImageExtent{32, 20}));
  EXPECT_EQ(GetImageExtent(true, 16, 16, 24, true), (ImageExtent{16, 16}));
}

// In the plain case the 10×10 check rectangle is centred in the 24×22 strip: (24−10)/2 = 7 and
// (22−10)/2 = 6.
TEST(MenuMeasureTest, LayoutOfStripTextAndCheckRectangle) {
  const XRect item{0, 0, 120, 22};
  MenuItemLayout plain = LayoutMenuItem(item, 24, false, 0, false, false);
  EXPECT_EQ(plain.icon_area, (XRect{0, 0, 24, 22}));
  EXPECT_EQ(plain.text_area, (XRect{24, 0, 120, 22}));
  EXPECT_EQ(plain.check_rect, (XRect{7, 6, 17, 16}));
  MenuItemLayout image = LayoutMenuItem(item, 24, true, 16, false, false);
  EXPECT_EQ(image.check_rect, (XRect{1, 2, 21, 20}));
  // A 32-pixel image moves the text to 36, and the fifth argument moves it to 4. Both are 4 past
  // the width in use, 32 and 0.
  EXPECT_EQ(LayoutMenuItem(item, 24, true, 32, false, false).text_area.left, 36);
  EXPECT_EQ(LayoutMenuItem(item, 24, false, 0, true, false).text_area.left, 4);
  // Right to left, the strip takes the last 24 columns (96 to 120) and the text ends where the
  // strip begins.
  MenuItemLayout rtl = LayoutMenuItem(item, 24, false, 0, false, true);
  EXPECT_EQ(rtl.icon_area, (XRect{96, 0, 120, 22}));
  EXPECT_EQ(rtl.text_area.right, 96);
  // The separator line lies in the middle row of 10..14.
  EXPECT_EQ(SeparatorRow({0, 10, 100, 14}), 12);
}

}  // namespace
}  // namespace lv::uikit
