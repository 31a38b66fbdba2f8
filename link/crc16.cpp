/*
 * Computes the CRC a byte at a time, high bit first, from a table built at compile time.
 */
#include "link/crc16.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint16_t v = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // For i = 1, seven shifts take 0x0100 to 0x8000, and the eighth drops the top bit and leaves
      // 0x1021.
      v = static_cast<uint16_t>((v & 0x8000) ? (v << 1) ^ 0x1021 : v << 1);
    }
    table[i] = v;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();

}  // namespace

uint16_t Crc16(const uint8_t* bytes, int length) {
  uint16_t crc = 0;
  for (int i = 0; i < length; ++i) {
    crc = static_cast<uint16_t>(kCrc16Table[((crc >> 8) ^ bytes[i]) & 0xFF] ^ (crc << 8));
  }
  return static_cast<uint16_t>(~crc);
}
