#include "lvadmin/uikit/screen_fit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/qt/window_frame.h"

namespace lv::uikit {
namespace {

bool IsFittedWindow(const QWidget* w) {
  if (w == nullptr || !w->isWindow()) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

const QScreen* ScreenOf(const QWidget& window) {
  return window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
}

void GrowToContent(QWidget& window) {
  const QSize wanted = window.sizeHint().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
  if (wanted.isValid() && (wanted.width() > window.width() || wanted.height() > window.height())) {
    window.resize(wanted.expandedTo(window.size()));
  }
}

class ScreenFit : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!IsFittedWindow(window)) return false;
    // A window that the program did not size opens as large as its content
    // asks (Qt alone would cut it to two thirds of the screen), and then
    // no larger than the screen.
    const bool content_sized = !window->testAttribute(Qt::WA_Resized);
    if (content_sized) GrowToContent(*window);
    FitToScreen(*window);
    // Once mapped, the real frame is known, and the content's final size
    // (styles and fonts applied): fit again with them.
    QPointer<QWidget> later(window);
    QTimer::singleShot(0, window, [later, content_sized] {
      if (!later || !later->isVisible()) return;
      if (content_sized) GrowToContent(*later);
      FitToScreen(*later);
    });
    return false;
  }
};

}  // namespace

QRect FitFrameInto(const QRect& frame, const QMargins& margins, const QSize& minimum, const QRect& available) {
  const QSize minimum_frame = minimum.grownBy(margins);
  QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum_frame);
  QRect out(frame.topLeft(), size);
  const int right_overhang = out.right() - available.right();
  if (right_overhang > 0) out.translate(-right_overhang, 0);
  const int bottom_overhang = out.bottom() - available.bottom();
  if (bottom_overhang > 0) out.translate(0, -bottom_overhang);
  if (out.left() < available.left()) out.moveLeft(available.left());
  if (out.top() < available.top()) out.moveTop(available.top());
  return out;
}

void FitToScreen(QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const QMargins margins = lv::qt::WindowFrameMargins(window);
  const QRect frame = window.geometry().marginsAdded(margins);
  const QRect fitted = FitFrameInto(frame, margins, window.minimumSize(), available);
  if (fitted == frame) return;
  const QRect client = fitted.marginsRemoved(margins);
  if (client.size() != window.size()) window.resize(client.size());
  // A window nobody has placed yet is left to the window manager, which
  // puts a window that fits inside the screen; it is checked again once
  // mapped. move() places the frame of a window.
  const bool placed = window.testAttribute(Qt::WA_Moved) || window.frameGeometry() != window.geometry();
  if (placed && fitted.topLeft() != window.frameGeometry().topLeft()) window.move(fitted.topLeft());
}

int WidestClientWidth(const QWidget& window) {
  const QScreen* screen = ScreenOf(window);
  if (screen == nullptr) return window.width();
  const QMargins margins = lv::qt::WindowFrameMargins(window);
  return screen->availableGeometry().width() - margins.left() - margins.right();
}

void InstallScreenFit(QApplication& app) {
  static QPointer<ScreenFit> installed;
  if (installed) return;
  installed = new ScreenFit(&app);
  app.installEventFilter(installed);
}

}  // namespace lv::uikit
