// Measuring a menu item and laying out its parts, given the text measure of
// the menu font: what the flat look's menus report for each item and where
// the icon strip, the text and the check mark go.
#pragma once

#include <string>
#include <string_view>

#include "lvadmin/uikit/xp_geometry.h"

namespace lv::uikit {

// The width and height of a text in the menu font.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int Width(std::string_view text) const = 0;
  virtual int Height(std::string_view text) const = 0;
};

// A caption of exactly "-" is a separator.
inline bool IsSeparatorCaption(std::string_view caption) { return caption == "-"; }

struct ImageExtent {
  int width = 0;
  int height = 0;
  friend bool operator==(const ImageExtent&, const ImageExtent&) = default;
};

// The extent an item's image takes: its width raised to at least the icon
// strip's width (except in the window-list menu of a multi-document form);
// no image takes the strip's width and no height.
ImageExtent GetImageExtent(bool has_image, int image_width, int image_height, int icon_width,
                           bool window_list_menu);

struct MenuItemMeasure {
  std::string caption;   // "-" for a separator
  std::string shortcut;  // empty when the item has none
  ImageExtent image;
  bool window_list_menu_on_nt = false;
  int proposed_width = 0;
  int proposed_height = 0;
};

struct MenuItemSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const MenuItemSize&, const MenuItemSize&) = default;
};

// Width: text + 5 (the text with the shortcut and "WWW" when there is one;
// less the width of "&" when it holds one) + the image extent (+ 8 in a
// window-list menu on NT), at least the proposed width. Height: 4 for a
// separator, else text height + round(text height * 0.75), at least the
// image height + 6 and the proposed height.
MenuItemSize MeasureMenuItem(const MenuItemMeasure& item, const TextMeasure& measure);

struct MenuItemLayout {
  XRect icon_area;
  XRect text_area;
  XRect check_rect;
};

// The icon strip (IconWidth wide at the left, at the right for
// right-to-left menus), the text area (the rest, starting IconWidth from the
// edge, 4 for top-level items, or image width + 4 when the image is wider
// than the strip) and the check rectangle (the icon area shrunk by 1, 2, 3,
// 2 with an image, else a 10 by 10 square centred in it).
MenuItemLayout LayoutMenuItem(const XRect& item, int icon_width, bool has_image, int image_width,
                              bool top_level, bool right_to_left);

// The row of a separator line: the item's vertical middle, rounded.
int SeparatorRow(const XRect& item);

}  // namespace lv::uikit
