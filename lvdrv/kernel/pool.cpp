/*
 * Allocates zeroed blocks with calloc and counts those not yet freed in one atomic counter; the
 * tag is accepted and ignored.
 */
#include "lvdrv/kernel/pool.h"

#include <atomic>
#include <cstdlib>

#include "lvdrv/kernel/fail_point.h"

namespace lvdrv::kernel {
namespace {
std::atomic<std::int64_t> g_in_use{0};
}

void* PoolAllocate(std::size_t size, std::uint32_t /*tag*/) {
  if (FailPointHit(FailPoint::kPoolAllocate)) return nullptr;
  // Size zero is raised to one byte so that a successful request still yields a block that can be
  // counted and freed.
  void* block = std::calloc(1, size == 0 ? 1 : size);
  if (block != nullptr) g_in_use.fetch_add(1);
  return block;
}

void PoolFree(void* block) {
  if (block == nullptr) return;
  std::free(block);
  g_in_use.fetch_sub(1);
}

std::int64_t PoolBlocksInUse() { return g_in_use.load(); }

}  // namespace lvdrv::kernel
