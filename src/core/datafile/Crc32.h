#pragma once

#include <cstdint>
#include <span>

namespace talvane {

// The CRC-32 of zlib, PNG and Ethernet (reflected polynomial 0xEDB88320): Crc32 of "123456789"
// is 0xCBF43926. A running value continues over more bytes: Crc32(b, Crc32(a)) is the CRC of
// a followed by b.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t running = 0);

}  // namespace talvane
