/*
 * Walks a PNG's chunks in memory, checking lengths and CRCs without decoding pixels.
 */
#include "platform/window/png_check.h"

#include <zlib.h>

#include <cstring>

namespace platform {

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// The CRC-32 of a chunk's type and data, as PNG (and zlib) define it.
uint32_t ChunkCrc(const uint8_t* typeAndData, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), typeAndData, size));
}

}  // namespace

bool PngIsWhole(const uint8_t* bytes, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!bytes || size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
  // Length, type and CRC take 12 bytes even in an empty chunk. `at` never passes `size`, so the
  // subtraction cannot wrap.
  for (size_t at = 8; size - at >= 12;) {
    const uint32_t length = BigEndian32(bytes + at);
    // With 20 bytes left, a length up to 8 fits; adding to `at` instead could overflow.
    if (length > size - at - 12) return false;
    const size_t crcAt = at + 8 + length;
    if (ChunkCrc(bytes + at + 4, 4 + static_cast<size_t>(length)) != BigEndian32(bytes + crcAt)) return false;
    // Tested after the CRC, so a damaged IEND fails.
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at = crcAt + 4;
  }
  return false;
}

}  // namespace platform
