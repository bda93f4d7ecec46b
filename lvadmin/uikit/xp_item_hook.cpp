/*
 * Keeps at most one hook per target in a table on the GUI thread. Each hook is a child of its
 * target, so destroying the target destroys the hook, and the hook's destructor drops its table
 * entry. Lookups answer null for an unhooked target or a destroyed menu.
 */
#include "lvadmin/uikit/xp_item_hook.h"

#include <QHash>

#include "lvadmin/uikit/txp_menu.h"

namespace lv::uikit {
namespace {

// Hooked objects; the GUI thread only.
QHash<const QObject*, XPItemHook*>& Hooks() {
  static QHash<const QObject*, XPItemHook*> hooks;
  return hooks;
}

}  // namespace

XPItemHook::XPItemHook(QObject* target, TXPMenu* menu) : QObject(target), target_(target), menu_(menu) {
  setObjectName("XPItemHook");
  Hooks().insert(target_, this);
}

XPItemHook::~XPItemHook() { Hooks().remove(target_); }

void XPItemHook::Hook(QObject* target, TXPMenu* menu) {
  if (XPItemHook* hook = Hooks().value(target, nullptr)) {
    hook->menu_ = menu;
    return;
  }
  new XPItemHook(target, menu);
}

void XPItemHook::Unhook(QObject* target, const TXPMenu* owner) {
  XPItemHook* hook = Hooks().value(target, nullptr);
  // A hook whose menu is already destroyed can be removed by any caller, since its guarded pointer
  // then reads null.
  if (hook != nullptr && (hook->menu_ == owner || hook->menu_.isNull())) delete hook;
}

TXPMenu* XPItemHook::OwnerOf(const QObject* target) {
  XPItemHook* hook = Hooks().value(target, nullptr);
  return hook != nullptr ? hook->menu_.data() : nullptr;
}

TXPMenu* XPItemHook::ActiveOwnerOf(const QObject* target) {
  TXPMenu* menu = OwnerOf(target);
  return menu != nullptr && menu->Active() ? menu : nullptr;
}

}  // namespace lv::uikit
