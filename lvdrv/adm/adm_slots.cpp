// KavixDev: one slot per COM number. One lock guards every mark, so that
// add, remove, open and close never see each other half done.
#include "lvdrv/adm/adm.h"
#include "lvdrv/main/driver.h"

namespace lvdrv {
namespace {
// COM numbers wrap, so 256 shares slot 0 with COM0 and 257 uses slot 1. CarryOut refuses numbers
// of 256 or more first.
std::size_t SlotOf(DWORD com_number) { return com_number % 256; }
}  // namespace

bool AdmDevCanAdd(DriverGlobals& globals, DWORD com_number) {
  std::lock_guard lock(globals.slots_lock);
  // Only a slot with no flags takes a port. A slot still being deleted refuses until
  // AdmDevMarkDestroy empties it.
  return globals.kavix_dev[SlotOf(com_number)].flags == 0;
}

void AdmDevMarkCreate(DriverGlobals& globals, PortExtension* port, const kernel::DevicePtr& device) {
  std::lock_guard lock(globals.slots_lock);
  auto& slot = globals.kavix_dev[SlotOf(port->config.com_number)];
  // Created replaces every earlier flag, including Open and Deleting.
  slot.flags = kSlotCreated;
  slot.device = device;
  slot.extension = port;
}

PortExtension* AdmDevCanDelete(DriverGlobals& globals, DWORD com_number, kernel::DevicePtr& device) {
  std::lock_guard lock(globals.slots_lock);
  auto& slot = globals.kavix_dev[SlotOf(com_number)];
  // The slot must be created, not open and not already being deleted. Setting Deleting under the
  // lock makes later opens and deletes fail, so only one caller gets the port.
  if ((slot.flags & kSlotCreated) == 0 || (slot.flags & (kSlotOpen | kSlotDeleting)) != 0) return nullptr;
  slot.flags |= kSlotDeleting;
  device = slot.device;
  return slot.extension;
}

bool AdmDevIsOpen(DriverGlobals& globals, DWORD com_number) {
  std::lock_guard lock(globals.slots_lock);
  const auto& slot = globals.kavix_dev[SlotOf(com_number)];
  // An empty slot reports false, even if it once held an open port.
  return (slot.flags & kSlotCreated) != 0 && (slot.flags & kSlotOpen) != 0;
}

bool AdmDevCanOpen(DriverGlobals& globals, PortExtension* port) {
  std::lock_guard lock(globals.slots_lock);
  auto& slot = globals.kavix_dev[SlotOf(port->config.com_number)];
  // The extension check keeps a port from marking a slot that now holds a different port.
  if (slot.extension != port || (slot.flags & kSlotCreated) == 0 ||
      (slot.flags & (kSlotDeleting | kSlotOpen)) != 0) {
    return false;
  }
  slot.flags |= kSlotOpen;
  return true;
}

void AdmDevMarkClose(DriverGlobals& globals, PortExtension* port) {
  std::lock_guard lock(globals.slots_lock);
  auto& slot = globals.kavix_dev[SlotOf(port->config.com_number)];
  // Closing a port whose slot now holds another port changes nothing.
  if (slot.extension == port) slot.flags &= ~kSlotOpen;
}

void AdmDevMarkDestroy(DriverGlobals& globals, DWORD com_number) {
  std::lock_guard lock(globals.slots_lock);
  // Drops the device reference and port pointer, so the slot can be added again.
  globals.kavix_dev[SlotOf(com_number)] = KavixSlot{};
}

int AdmDevCount(DriverGlobals& globals) {
  std::lock_guard lock(globals.slots_lock);
  int count = 0;
  // Slots being deleted still count, since they keep Created.
  for (const auto& slot : globals.kavix_dev) count += (slot.flags & kSlotCreated) != 0 ? 1 : 0;
  return count;
}

}  // namespace lvdrv
