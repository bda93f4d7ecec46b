// The mark a flat-look component leaves on a menu, a menu item (action) or
// a tool bar it paints: a small child object, so it lives exactly as long
// as what it marks. The style asks it who paints an object.
#pragma once

#include <QObject>
#include <QPointer>

namespace lv::uikit {

class TXPMenu;

class XPItemHook : public QObject {
  Q_OBJECT
 public:
  ~XPItemHook() override;

  // Marks target as painted by menu (one mark per object: a second call
  // hands it to the new component).
  static void Hook(QObject* target, TXPMenu* menu);
  // Removes the mark when it is owner's.
  static void Unhook(QObject* target, const TXPMenu* owner);
  // The component that paints target, or null.
  static TXPMenu* OwnerOf(const QObject* target);
  // The component that paints target while it is active, or null.
  static TXPMenu* ActiveOwnerOf(const QObject* target);

 private:
  XPItemHook(QObject* target, TXPMenu* menu);

  const QObject* target_;
  QPointer<TXPMenu> menu_;
};

}  // namespace lv::uikit
