// Test hooks that make one kernel service fail, so that the driver's
// recovery from each failure can be exercised. Unarmed in production.
#pragma once

namespace lvdrv::kernel {

enum class FailPoint { kPoolAllocate, kCreateDevice, kCreateLink, kDeviceMap, kCreateThread, kTransport, kCount };

// Arms the point: the call after `skip` successful ones fails, once.
void ArmFailPoint(FailPoint point, int skip = 0);
void DisarmAllFailPoints();
// Called by the service: true when this call must fail.
bool FailPointHit(FailPoint point);

}  // namespace lvdrv::kernel
