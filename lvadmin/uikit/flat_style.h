// FlatStyle: the one application-wide style of the administrator, the
// Fusion style with the flat look laid over what a TXPMenu has registered:
// menus and menu items it hooked, tool bars it took, and controls it tracks
// (TControlSubClass), while that component is active. Everything else is
// drawn exactly as Fusion draws it. No style sheets are used anywhere: they
// would bypass this style.
#pragma once

#include <QProxyStyle>

namespace lv::uikit {

class FlatStyle : public QProxyStyle {
  Q_OBJECT
 public:
  FlatStyle();

  // Makes a FlatStyle the application's style unless it is already.
  static FlatStyle* Install();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override;

 private:
  // The focus frame inside a button that has the focus.
  void DrawButtonFocus(const QStyleOption& button, QPainter* painter, const QWidget* widget) const;
};

}  // namespace lv::uikit
