// Captions and images as the flat look draws them in menus, tool bars and
// buttons: DrawTheText (state colours, the shadowed default item, the
// shortcut at the right) and DrawIcon (lifted when selected, dimmed when
// not, greyed when disabled).
#pragma once

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include "lvadmin/uikit/xp_paint_context.h"

namespace lv::uikit {

struct TextFlags {
  bool selected = false;
  bool enabled = true;
  bool is_default = false;
  bool top_level = false;
  bool right_to_left = false;
};

// Draws text (and the shortcut text, 10 pixels from the right edge) in rect
// with the alignment given. font_color is the caption's colour when neither
// selected nor disabled; background is the colour under the text (the
// default item's shadows are shades of it).
void DrawTheText(QPainter* p, const PaintContext& ctx, const QString& text, const QString& shortcut,
                 const QRect& rect, const TextFlags& flags, const QFont& font, Rgb font_color,
                 Qt::Alignment alignment, Rgb background);

struct IconFlags {
  bool selected = false;
  bool enabled = true;
  bool checked = false;
  bool tool_button = false;
};

// Draws image centred in area with the state effects.
void DrawIcon(QPainter* p, const PaintContext& ctx, const QPixmap& image, const QRect& area,
              const IconFlags& flags);

}  // namespace lv::uikit
