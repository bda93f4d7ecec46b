// Pool memory with a tag, counted so that tests can see every block freed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lvdrv::kernel {

inline constexpr std::uint32_t kPoolTag = 0x206B6444;  // "Ddk "

// Zeroed memory, or nullptr (out of memory, or the test fail point).
void* PoolAllocate(std::size_t size, std::uint32_t tag = kPoolTag);
void PoolFree(void* block);
// Blocks allocated and not yet freed, over the process.
std::int64_t PoolBlocksInUse();

}  // namespace lvdrv::kernel
