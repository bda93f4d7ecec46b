// The settings of the flat look that are plain values: the two sets that
// choose what is styled, and the colour properties (a colour property names
// either a system colour or a fixed colour).
#pragma once

#include <cstdint>

#include "lvadmin/uikit/xp_color.h"

namespace lv::uikit {

// Containers whose children are styled, bit 0 first.
enum class XPContainer {
  kForm,
  kFrame,
  kToolbar,
  kCoolbar,
  kControlbar,
  kPanel,
  kScrollBox,
  kGroupBox,
  kTabSheet,
  kPageScroller,
};

// Control kinds that are styled, bit 0 first.
enum class XPControl {
  kMainMenu,
  kPopupMenu,
  kToolbar,
  kControlbar,
  kCombo,
  kListBox,
  kEdit,
  kMaskEdit,
  kMemo,
  kRichEdit,
  kCheckBox,
  kRadioButton,
  kButton,
  kBitBtn,
  kSpeedButton,
  kPanel,
  kGroupBox,
};

// A set of one of the two enumerations, as a bit mask (bit n = member n).
template <typename E, int Count>
class XPSet {
 public:
  constexpr XPSet() = default;
  constexpr explicit XPSet(std::uint32_t bits) : bits_(bits & AllBits()) {}
  static constexpr XPSet All() { return XPSet(AllBits()); }
  static constexpr XPSet None() { return XPSet(0u); }
  constexpr bool Has(E member) const { return (bits_ & Bit(member)) != 0; }
  constexpr XPSet With(E member) const { return XPSet(bits_ | Bit(member)); }
  constexpr XPSet Without(E member) const { return XPSet(bits_ & ~Bit(member)); }
  constexpr std::uint32_t Bits() const { return bits_; }
  friend constexpr bool operator==(XPSet, XPSet) = default;

 private:
  static constexpr std::uint32_t AllBits() { return (1u << Count) - 1u; }
  static constexpr std::uint32_t Bit(E member) { return 1u << static_cast<int>(member); }
  std::uint32_t bits_ = 0;
};

using XPContainers = XPSet<XPContainer, 10>;
using XPControls = XPSet<XPControl, 17>;

// The system colours the look reads (each from one palette role, see
// xp_system_palette.h).
enum class SystemColor {
  kNone,             // the colour property holds a fixed colour
  kBtnFace,
  kHighlight,
  kBtnShadow,
  kWindow,
  kInactiveCaption,
  kMenuText,         // the colour of the menu font
};

struct SystemColors {
  Rgb btn_face;
  Rgb highlight;
  Rgb btn_shadow;
  Rgb window;
  Rgb inactive_caption;
  Rgb menu_text;
  // Light text on dark faces (a dark desktop) or the other way round.
  Tone tone = Tone::kLight;
};

// A colour property: a system colour, or a fixed colour when system is kNone.
struct XPColor {
  SystemColor system = SystemColor::kNone;
  Rgb rgb;
  static constexpr XPColor Of(SystemColor s) { return {s, {}}; }
  static constexpr XPColor Fixed(Rgb c) { return {SystemColor::kNone, c}; }
  friend bool operator==(const XPColor&, const XPColor&) = default;
};

// System colours are turned into RGB before any rule uses them.
Rgb Resolve(const XPColor& color, const SystemColors& system);

// The colour properties and the two switches the working colours come from,
// with the component's defaults.
struct XPColorSettings {
  XPColor color = XPColor::Of(SystemColor::kBtnFace);
  XPColor icon_back_color = XPColor::Of(SystemColor::kBtnFace);
  XPColor menu_bar_color = XPColor::Of(SystemColor::kBtnFace);
  XPColor select_color = XPColor::Of(SystemColor::kHighlight);
  XPColor select_border_color = XPColor::Of(SystemColor::kHighlight);
  XPColor select_font_color = XPColor::Of(SystemColor::kMenuText);  // the font's colour
  XPColor disabled_color = XPColor::Of(SystemColor::kInactiveCaption);
  XPColor separator_color = XPColor::Of(SystemColor::kBtnFace);
  XPColor checked_color = XPColor::Of(SystemColor::kHighlight);
  XPColor font_color = XPColor::Of(SystemColor::kMenuText);
  bool use_system_colors = true;
  bool use_dim_color = false;
};

// Lightening of a button face in the normal state and under the mouse.
inline constexpr int kButtonTint = 16;
inline constexpr int kHotButtonTint = 40;

// The Tag that keeps a control, its children, a menu or a menu item in the
// standard look.
inline constexpr int kTagKeepStandardLook = 999;

}  // namespace lv::uikit
