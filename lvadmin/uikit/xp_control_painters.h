// The painters of the styled controls. Each draws the control flat from its
// tracked state and the colours of its component; none changes the control.
#pragma once

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>

#include "lvadmin/uikit/xp_control_colors.h"
#include "lvadmin/uikit/xp_paint_context.h"

namespace lv::uikit {

// Edit and memo: the control's own edge in its colour and a one-pixel border
// by the border rule, frame_width pixels of edge in all.
void PaintEdit(QPainter* p, const PaintContext& ctx, const QRect& rect, const QWidget* w,
               const ControlPaintState& s, bool has_border, int frame_width);
void PaintRichEdit(QPainter* p, const PaintContext& ctx, const QRect& rect, const QWidget* w,
                   const ControlPaintState& s, bool has_border, int frame_width);
void PaintListBox(QPainter* p, const PaintContext& ctx, const QRect& rect, const QWidget* w,
                  const ControlPaintState& s, bool has_border, int frame_width);

// Panel: its bevel, bevel_width pixels wide.
void PaintPanel(QPainter* p, const QRect& rect, const QWidget* w, Bevel bevel, int bevel_width, Tone tone);

// Group box: the frame at half the caption's height and the caption 9
// pixels in; the check box of a checkable one as the base style draws it.
void PaintGroupBox(QPainter* p, const QStyleOptionGroupBox& o, const QWidget* w, const QStyle* base, Tone tone);

// Combo box: frame, button strip scroll_bar_extent + 1 pixels wide, band and
// drop arrow.
void PaintCombo(QPainter* p, const PaintContext& ctx, const QStyleOptionComboBox& o, const QWidget* w,
                const ControlPaintState& s, int scroll_bar_extent);

// The check mark of a check box at (x, y), the box's left and bottom.
void DrawCheckMark(QPainter* p, int x, int y, Rgb color);

// Check box and radio button indicators within the indicator rectangle.
void PaintCheckBox(QPainter* p, const PaintContext& ctx, const QRect& indicator, const QWidget* w,
                   const ControlPaintState& s, CheckState check);
void PaintRadio(QPainter* p, const PaintContext& ctx, const QRect& indicator, const QWidget* w,
                const ControlPaintState& s, bool checked);

// Button and bit button (with its glyph and Tag variants).
void PaintButton(QPainter* p, const PaintContext& ctx, const QStyleOptionButton& o, const QWidget* w,
                 const ControlPaintState& s, ButtonClass kind);

// Flat speed button: a button face, the down fill and the glyph by state.
void PaintSpeedButton(QPainter* p, const PaintContext& ctx, const QStyleOptionToolButton& o,
                      const QWidget* w, const ControlPaintState& s);

}  // namespace lv::uikit
