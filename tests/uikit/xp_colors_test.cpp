// The colour rules and the working-colour table, as numbers.
#include <gtest/gtest.h>

#include "lvadmin/uikit/xp_color.h"
#include "lvadmin/uikit/xp_working_colors.h"

namespace lv::uikit {
namespace {

// The four pinned inputs are chosen so that each expected value below can be rebuilt by hand from
// NewColor and GetShadeColor; kFace, for one, gives {249, 248, 247} lightened by 86 and {122, 120,
// 110} shaded by 90.
constexpr Rgb kFace{212, 208, 200};
constexpr Rgb kHighlight{10, 36, 106};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kInactive{100, 100, 100};

// Every call here sees the same six system colours, so a result depends only on the settings and
// the colour depth passed in.
SystemColors Pinned() { return {kFace, kHighlight, kShadow, kWhite, kInactive, kBlack}; }

// NewColor moves each channel the given percent of the way to 255 and rounds. For kFace at 86, red
// is 212 + 43 * 0.86 = 248.98, so 249, and green is 208 + 47 * 0.86 = 248.42, so 248.
TEST(ColorRulesTest, NewColorLightensTowardsWhiteAndHoldsAtOneHundred) {
  EXPECT_EQ(NewColor(kHighlight, 0), kHighlight);
  EXPECT_EQ(NewColor(kHighlight, 100), kWhite);
  EXPECT_EQ(NewColor(kHighlight, 150), kWhite);  // 150 behaves as 100
  EXPECT_EQ(NewColor(kFace, 86), (Rgb{249, 248, 247}));
  EXPECT_EQ(NewColor(kHighlight, 68), (Rgb{177, 185, 207}));
}

TEST(ColorRulesTest, NewColorRoundsHalvesToTheEvenNeighbour) {
  // 250 * 1 / 100 = 2.5 -> 2; 70 * 5 / 100 = 3.5 -> 4; 245 * 50 / 100 = 122.5 -> 122.
  EXPECT_EQ(NewColor({5, 5, 5}, 1), (Rgb{7, 7, 7}));
  EXPECT_EQ(NewColor({185, 185, 185}, 5), (Rgb{189, 189, 189}));
  EXPECT_EQ(NewColor(kHighlight, 50), (Rgb{132, 146, 180}));
  EXPECT_EQ(RoundHalfEven(5, 2), 2);
  EXPECT_EQ(RoundHalfEven(7, 2), 4);
  EXPECT_EQ(RoundHalfEven(-7, 2), -4);
}

// GetShadeColor takes the amount from red and blue and two less from green, then holds each
// channel between 0 and 255: {100, 100, 100} at 60 gives 40, 42, 40, and kFace at 700 drops every
// channel to 0.
TEST(ColorRulesTest, ShadeDarkensGreenTwoLessAndHoldsChannelsInRange) {
  EXPECT_EQ(GetShadeColor(kBlack, 60), kBlack);
  EXPECT_EQ(GetShadeColor({100, 100, 100}, 60), (Rgb{40, 42, 40}));
  EXPECT_EQ(GetShadeColor(kWhite, 0), kWhite);  // green 257 held at 255
  EXPECT_EQ(GetShadeColor(kFace, 60), (Rgb{152, 150, 140}));
  EXPECT_EQ(GetShadeColor(kFace, 700), kBlack);
}

// The channels are averaged first: {30, 60, 90} averages 60, and 60 + 10 gives 70 in all three.
// 200 + 41 = 241 is held at 240.
TEST(ColorRulesTest, GrayColorAveragesAddsTheLevelAndCapsAt240) {
  EXPECT_EQ(GrayColor({30, 60, 90}, 10), (Rgb{70, 70, 70}));
  EXPECT_EQ(GrayColor({200, 200, 200}, 40), (Rgb{240, 240, 240}));
  EXPECT_EQ(GrayColor({200, 200, 200}, 41), (Rgb{240, 240, 240}));
  EXPECT_EQ(GrayColor(kWhite, 10), (Rgb{240, 240, 240}));
}

// The last two backgrounds differ by one in green, so the line between light and dark backgrounds
// lies between them. The text colour passed (black) comes back unchanged only on the lighter side.
TEST(ColorRulesTest, TopMenuFontColorLightensOnlyOnDarkBackgrounds) {
  EXPECT_EQ(TopMenuFontColor({219, 216, 209}, kBlack), kBlack);
  EXPECT_EQ(TopMenuFontColor(kHighlight, kBlack), NewColor(kHighlight, 90));
  EXPECT_EQ(TopMenuFontColor({150, 200, 150}, kBlack), NewColor({150, 200, 150}, 90));
  EXPECT_EQ(TopMenuFontColor({150, 201, 150}, kBlack), kBlack);
}

struct ColumnCase {
  const char* name;
  bool system;
  bool dim;
  int depth;
  WorkingColors expected;
};

// The high-colour system column is derived from the pinned colours: icon strip NewColor(kFace,
// 16), selection NewColor(kHighlight, 68), checked NewColor(kHighlight, 80), checked-and-selected
// NewColor(kHighlight, 50), and the two shadows GetShadeColor(kFace, 90) and GetShadeColor(kFace,
// 76).
TEST(WorkingColorsTest, FourColumnsAtDepthsFifteenAndSixteen) {
  const Rgb icon_high{219, 216, 209};
  const Rgb sel_high{177, 185, 207};
  const Rgb checked_high{206, 211, 225};
  const Rgb checked_sel_high{132, 146, 180};
  const Rgb shadow_high{122, 120, 110};
  const Rgb shadow2_high{136, 134, 124};
  // At depth 15 the system column falls back to the plain system colours. Dim colours at low
  // colour give exactly the basic rule's row, and system colours with dim colours give exactly the
  // system row.
  const ColumnCase cases[] = {
      {"system colours, high colour", true, false, 16,
       {{249, 248, 247}, icon_high, sel_high, kHighlight, kBlack, checked_high, checked_sel_high, kHighlight, kFace,
        {141, 141, 141}, {160, 160, 160}, shadow_high, shadow2_high}},
      {"system colours, low colour", true, false, 15,
       {kWhite, kFace, kWhite, kHighlight, kBlack, kWhite, kWhite, kHighlight, kFace, kShadow, kShadow, kShadow,
        kShadow}},
      {"basic rule, high colour", false, false, 16,
       {kFace, kFace, kHighlight, kHighlight, kBlack, kHighlight, kHighlight, kHighlight, kFace, kInactive, kFace,
        shadow_high, shadow2_high}},
      {"basic rule, low colour", false, false, 15,
       {kFace, kFace, kHighlight, kHighlight, kBlack, kWhite, kSilver, kHighlight, kFace, kInactive, kFace, kShadow,
        kShadow}},
      {"UseDimColor, high colour", false, true, 16,
       {kFace, kFace, sel_high, kHighlight, kBlack, checked_high, checked_sel_high, kHighlight, kFace, kInactive,
        kFace, shadow_high, shadow2_high}},
      {"UseDimColor, low colour: the basic rule", false, true, 15,
       {kFace, kFace, kHighlight, kHighlight, kBlack, kWhite, kSilver, kHighlight, kFace, kInactive, kFace, kShadow,
        kShadow}},
      {"UseSystemColors wins over UseDimColor", true, true, 16,
       {{249, 248, 247}, icon_high, sel_high, kHighlight, kBlack, checked_high, checked_sel_high, kHighlight, kFace,
        {141, 141, 141}, {160, 160, 160}, shadow_high, shadow2_high}},
  };
  // The depth goes through IsHighColor, so rows at 15 and 16 also fix which side of that switch
  // each column falls on.
  for (const ColumnCase& c : cases) {
    XPColorSettings s;
    s.use_system_colors = c.system;
    s.use_dim_color = c.dim;
    EXPECT_EQ(ComputeWorkingColors(s, Pinned(), IsHighColor(c.depth)), c.expected) << c.name;
  }
}

// With system colours off, each working colour named below is the property given, not anything
// derived from the pinned system colours.
TEST(WorkingColorsTest, TheBasicRuleTakesTheColourProperties) {
  XPColorSettings s;
  s.use_system_colors = false;
  s.color = XPColor::Fixed({1, 2, 3});
  s.icon_back_color = XPColor::Fixed({4, 5, 6});
  s.select_color = XPColor::Fixed({200, 0, 0});
  s.select_border_color = XPColor::Fixed({7, 8, 9});
  s.checked_color = XPColor::Fixed({10, 11, 12});
  s.separator_color = XPColor::Fixed({13, 14, 15});
  s.menu_bar_color = XPColor::Fixed({16, 17, 18});
  s.disabled_color = XPColor::Fixed({19, 20, 21});
  s.select_font_color = XPColor::Fixed({22, 23, 24});
  const WorkingColors w = ComputeWorkingColors(s, Pinned(), true);
  EXPECT_EQ(w.fill, (Rgb{1, 2, 3}));
  EXPECT_EQ(w.icon_strip, (Rgb{4, 5, 6}));
  EXPECT_EQ(w.selection_fill, (Rgb{200, 0, 0}));
  EXPECT_EQ(w.selection_border, (Rgb{7, 8, 9}));
  EXPECT_EQ(w.check_frame, (Rgb{10, 11, 12}));
  EXPECT_EQ(w.separator, (Rgb{13, 14, 15}));
  EXPECT_EQ(w.menu_bar, (Rgb{16, 17, 18}));
  EXPECT_EQ(w.disabled_text, (Rgb{19, 20, 21}));
  EXPECT_EQ(w.selection_text, (Rgb{22, 23, 24}));
  // The frame shadows follow the face whatever the properties say.
  EXPECT_EQ(w.frame_shadow, GetShadeColor(kFace, 90));
}

// The switch sits between 15 and 16 bits per pixel; 8 and 32 check that it holds on each side.
TEST(WorkingColorsTest, HighColourStartsAtSixteenBitsPerPixel) {
  EXPECT_FALSE(IsHighColor(8));
  EXPECT_FALSE(IsHighColor(15));
  EXPECT_TRUE(IsHighColor(16));
  EXPECT_TRUE(IsHighColor(32));
}

}  // namespace
}  // namespace lv::uikit
