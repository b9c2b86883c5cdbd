// CRC-32 (the reflected polynomial 0xEDB88320 of zip and PNG) of the marks of whole
// exchanges and market files. Snapshots are summed at every market change, so the sum runs
// with carry-less multiplication where the processor has it and eight table lookups per
// eight bytes elsewhere; every path gives the same value.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t size);

// The portable table path alone (for checking the fast path against it).
uint32_t Crc32Tables(const void* data, size_t size);
