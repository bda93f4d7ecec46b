// The program's own images: one small set drawn as SVG (the Qt resource
// ":/lvadmin/images"), rendered for the palette in use. A dark palette gets
// light outlines and deeper faces, so the set keeps one look on both.
//
// The image lists keep the indexes the windows use:
// - m_mag_imglist: 0 a device row, 8 + function number the function nodes
//   of the tree, 14 the tree's root; other indexes have no image.
// - m_misc_imglist: 0 the ascending sort arrow, 1 the descending one.
// Tool buttons and actions find their image by their own name.
#pragma once

#include <QIcon>
#include <QPalette>
#include <map>
#include <string>
#include <string_view>

namespace lv::ui {

enum class ImagePalette { kLight, kDark };

// Dark when the palette's window colour is dark.
ImagePalette PaletteOf(const QPalette& palette);

inline constexpr int kMagImageDevice = 0;
inline constexpr int kMagImageFirstFunction = 8;
inline constexpr int kMagImageRoot = 14;
inline constexpr int kMiscImageAscending = 0;
inline constexpr int kMiscImageDescending = 1;

class ImageSet {
 public:
  explicit ImageSet(ImagePalette palette);

  ImagePalette Palette() const { return palette_; }
  // A null icon for an index without an image.
  QIcon MagImage(int index) const;
  QIcon MiscImage(int index) const;
  // The image of a tool button or action by its object name (a tool
  // button's twin action shares it); null when it has none.
  QIcon ToolImage(std::string_view name) const;
  QIcon WindowIcon() const;

  // The SVG text of an image file of the set, in this set's palette.
  QByteArray SvgText(const char* file) const;

 private:
  QIcon Load(const char* file) const;

  ImagePalette palette_;
  mutable std::map<std::string, QIcon, std::less<>> cache_;
};

// The set for the application's palette, made on first use (GUI thread).
const ImageSet& ProgramImages();

}  // namespace lv::ui
