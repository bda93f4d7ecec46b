/*
 * Computes the size a menu item reports, and the rectangles of its icon strip, text and check
 * mark, from the menu font's TextMeasure and the image extent. Measuring and layout are separate
 * calls that share only the figures passed into each.
 */
#include "lvadmin/uikit/xp_menu_measure.h"

#include <algorithm>

#include "lvadmin/uikit/xp_color.h"

namespace lv::uikit {

ImageExtent GetImageExtent(bool has_image, int image_width, int image_height, int icon_width,
                           bool window_list_menu) {
  if (!has_image) return {icon_width, 0};
  return {window_list_menu ? image_width : std::max(image_width, icon_width), image_height};
}

MenuItemSize MeasureMenuItem(const MenuItemMeasure& item, const TextMeasure& measure) {
  const bool separator = IsSeparatorCaption(item.caption);
  std::string text = separator ? std::string() : item.caption;
  if (!separator && !item.shortcut.empty()) text = item.caption + item.shortcut + "WWW";

  int width = measure.Width(text) + 5;
  // The width of one "&" is taken off whenever the text holds any, however many it holds.
  if (text.find('&') != std::string::npos) width -= measure.Width("&");
  width += item.image.width;
  if (item.window_list_menu_on_nt) width += 8;

  MenuItemSize size;
  size.width = std::max(width, item.proposed_width);
  if (separator) {
    size.height = 4;
    return size;
  }
  const int text_height = measure.Height(text);
  // With a text height of 13 this adds round(39 / 4) = 10, giving 23 before the image and proposed
  // minimums are applied.
  int height = text_height + RoundHalfEven(3LL * text_height, 4);
  height = std::max(height, item.image.height + 6);
  size.height = std::max(height, item.proposed_height);
  return size;
}

MenuItemLayout LayoutMenuItem(const XRect& item, int icon_width, bool has_image, int image_width,
                              bool top_level, bool right_to_left) {
  MenuItemLayout out;
  // The text starts past the image only when the image is wider than the strip. Otherwise a
  // top-level item's text starts 4 pixels in, and any other item's starts past the strip.
  const int text_offset = has_image && image_width > icon_width ? image_width + 4
                          : top_level                            ? 4
                                                                 : icon_width;
  if (right_to_left) {
    out.icon_area = {item.right - icon_width, item.top, item.right, item.bottom};
    out.text_area = {item.left + 8, item.top, item.right - text_offset, item.bottom};
  } else {
    out.icon_area = {item.left, item.top, item.left + icon_width, item.bottom};
    out.text_area = {item.left + text_offset, item.top, item.right, item.bottom};
  }
  if (has_image) {
    out.check_rect = out.icon_area.Inset(1, 2, 3, 2);
  } else {
    // Centring uses integer division, so in a 15-pixel icon area the square starts 2 pixels in and
    // leaves 3 on the far side.
    const int left = out.icon_area.left + (out.icon_area.Width() - 10) / 2;
    const int top = out.icon_area.top + (out.icon_area.Height() - 10) / 2;
    out.check_rect = {left, top, left + 10, top + 10};
  }
  return out;
}

int SeparatorRow(const XRect& item) { return item.top + RoundHalfEven(item.Height(), 2); }

}  // namespace lv::uikit
