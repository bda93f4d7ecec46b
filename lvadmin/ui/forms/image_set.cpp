/*
 * Gives the program's icons from SVG files in a Qt resource. On a dark palette, each file's light
 * colours are swapped for dark ones as text before rendering. Each file is drawn at five square
 * sizes into one QIcon and cached by file name. Device and function images, sort arrows and
 * tool-button images are looked up by index or by object name. ProgramImages holds one set for the
 * process, whose palette is chosen from the application palette on first use.
 */
#include "lvadmin/ui/forms/image_set.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <utility>

// The resource lives in a static library: its registration must be pulled
// in by name.
static void InitImageResource() { Q_INIT_RESOURCE(images); }

namespace lv::ui {
namespace {

// The colours the files are drawn with (the light palette) and what each
// becomes on a dark palette.
constexpr std::pair<const char*, const char*> kDarkColours[] = {
    {"#25313d", "#d7dee6"},  // outline ink
    {"#eef2f6", "#3b4652"},  // faces
    {"#9cc3ea", "#2f5d8a"},  // screens and glass
    {"#2d6cb5", "#6aa5e8"},  // blue
    {"#2f8f4e", "#5cc27d"},  // green
    {"#c23b32", "#ee6b60"},  // red
    {"#d6951c", "#f0b84a"},  // amber
};

// All five pixmaps go into one QIcon, and Qt picks the closest size for each place the icon is
// drawn.
constexpr int kRenderedSizes[] = {16, 20, 24, 32, 48};

// An index outside the cases gives nullptr, and Load then returns an empty icon without caching
// anything.
const char* MagImageFile(int index) {
  switch (index) {
    case kMagImageDevice: return "device.svg";
    case kMagImageFirstFunction + 0: return "configuration.svg";
    case kMagImageFirstFunction + 1: return "monitor.svg";
    case kMagImageFirstFunction + 2: return "port_monitor.svg";
    case kMagImageFirstFunction + 3: return "com_mapping.svg";
    case kMagImageFirstFunction + 4: return "ip_report.svg";
    case kMagImageRoot: return "administrator.svg";
    default: return nullptr;
  }
}

const char* MiscImageFile(int index) {
  switch (index) {
    case kMiscImageAscending: return "sort_ascending.svg";
    case kMiscImageDescending: return "sort_descending.svg";
    default: return nullptr;
  }
}

// Tool buttons and the actions behind them.
constexpr std::pair<std::string_view, const char*> kToolImages[] = {
    {"m_broadcastSearch", "broadcast_search.svg"},
    {"m_addsvr_action", "broadcast_search.svg"},
    {"m_searchByIP", "search_by_ip.svg"},
    {"m_addip_action", "search_by_ip.svg"},
    {"m_unlock", "unlock.svg"},
    {"m_unlock_action", "unlock.svg"},
    {"m_webConsole", "web_console.svg"},
    {"cfg_web_console", "web_console.svg"},
    {"m_monAdd", "add_target.svg"},
    {"m_mon_add", "add_target.svg"},
    {"m_monpAdd", "add_target.svg"},
    {"m_monp_add", "add_target.svg"},
    {"m_svrm_del", "remove_target.svg"},
    {"m_mon_del", "remove_target.svg"},
    {"m_clt_del", "remove_target.svg"},
    {"m_monp_del", "remove_target.svg"},
    {"m_svrm_go", "go.svg"},
    {"m_mon_go", "go.svg"},
    {"m_clt_go", "go.svg"},
    {"m_monp_go", "go.svg"},
    {"m_svrm_stop", "stop.svg"},
    {"m_mon_stop", "stop.svg"},
    {"m_clt_stop", "stop.svg"},
    {"m_monp_stop", "stop.svg"},
    {"m_iplocGo_", "go.svg"},
    {"m_iploc_go", "go.svg"},
    {"m_comAdd", "add.svg"},
    {"m_com_add", "add.svg"},
    {"m_comp_del", "delete.svg"},
    {"m_com_del", "delete.svg"},
    {"m_comp_apply", "apply.svg"},
    {"m_com_apply", "apply.svg"},
    {"m_iplocClear_", "clear.svg"},
    {"m_iploc_clear", "clear.svg"},
    {"ToolButton4", "help.svg"},
    {"m_help", "help.svg"},
    {"m_exitProg", "exit.svg"},
    {"m_exit", "exit.svg"},
    {"m_func_mag", "configuration.svg"},
    {"m_func_mon", "monitor.svg"},
    {"m_func_monport", "port_monitor.svg"},
    {"m_func_com", "com_mapping.svg"},
    {"m_func_iploc", "ip_report.svg"},
};

// Draws the SVG scaled to fill a square of the given size on a transparent, premultiplied ARGB
// image, so areas the drawing leaves empty stay transparent.
QPixmap Render(QSvgRenderer& renderer, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

// Window colours with lightness below 128 on the 0–255 scale count as dark; 128 and above count as
// light.
ImagePalette PaletteOf(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < 128 ? ImagePalette::kDark : ImagePalette::kLight;
}

// The resource is registered on every construction, before any file is read.
ImageSet::ImageSet(ImagePalette palette) : palette_(palette) { InitImageResource(); }

QByteArray ImageSet::SvgText(const char* file) const {
  QFile source(QStringLiteral(":/lvadmin/images/") + QString::fromLatin1(file));
  // A file that cannot be opened gives empty text, so the renderer below is invalid.
  if (!source.open(QIODevice::ReadOnly)) return {};
  QByteArray text = source.readAll();
  if (palette_ == ImagePalette::kDark) {
    // The replacement is byte-for-byte and case-sensitive, so it matches only these lower-case
    // spellings. No dark value appears as a later light value, so a colour already replaced is not
    // replaced again.
    for (const auto& [light, dark] : kDarkColours) text.replace(light, dark);
  }
  return text;
}

// The cache is keyed by file name. A file that fails still caches its empty icon, so it is not
// read again. One file, such as go.svg, serves every name that maps to it.
QIcon ImageSet::Load(const char* file) const {
  if (file == nullptr) return {};
  auto it = cache_.find(std::string_view(file));
  if (it != cache_.end()) return it->second;
  QIcon icon;
  QSvgRenderer renderer(SvgText(file));
  if (renderer.isValid()) {
    for (int size : kRenderedSizes) icon.addPixmap(Render(renderer, size));
  }
  // Icons are cached with the set's palette applied, so one ImageSet never mixes light and dark
  // renderings.
  cache_.emplace(file, icon);
  return icon;
}

QIcon ImageSet::MagImage(int index) const { return Load(MagImageFile(index)); }

QIcon ImageSet::MiscImage(int index) const { return Load(MiscImageFile(index)); }

// A linear search of kToolImages, where a tool button and its action map to the same file; an
// unknown name gives an empty icon.
QIcon ImageSet::ToolImage(std::string_view name) const {
  for (const auto& [tool, file] : kToolImages) {
    if (tool == name) return Load(file);
  }
  return {};
}

QIcon ImageSet::WindowIcon() const { return MagImage(kMagImageRoot); }

const ImageSet& ProgramImages() {
  // Built once on the first call with the palette of that moment; later palette changes do not
  // rebuild it.
  static const ImageSet images(PaletteOf(QApplication::palette()));
  return images;
}

}  // namespace lv::ui
