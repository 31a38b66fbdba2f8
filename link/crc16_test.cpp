/*
 * Checks Crc16 against fixed values, with a negative length, and for a changed result after each
 * single-bit flip of a 16-byte buffer.
 */
#include "link/crc16.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CrcCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint16_t crc;
};

TEST(Crc16, CheckValues) {
  const CrcCase cases[] = {
      {"check string 123456789", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0xCE3C},
      {"no bytes", {}, 0xFFFF},
      {"identification request", {0x01, 0x00, 0x80}, 0x5947},
      {"acknowledgement of 0x0E", {0x02, 0x00, 0x0E, 0x80}, 0xA010},
      {"empty payload", {0x00, 0x00}, 0xFFFF},
  };
  for (const CrcCase& c : cases) {
    EXPECT_EQ(Crc16(c.bytes.data(), static_cast<int>(c.bytes.size())), c.crc) << c.name;
  }
}

TEST(Crc16, NegativeLengthIsEmpty) {
  const uint8_t b[] = {1, 2, 3};
  // The loop's first test, 0 < -5, fails, so the three bytes go unread.
  EXPECT_EQ(Crc16(b, -5), 0xFFFF);
}

TEST(Crc16, EveryBitFlipChangesTheCrc) {
  uint8_t b[16];
  for (int i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(i * 37 + 11);
  uint16_t base = Crc16(b, 16);
  for (int bit = 0; bit < 16 * 8; ++bit) {
    // Bit 10, for example, flips 0x04 in b[1]; the same XOR below restores it, so each comparison
    // is one bit away from base.
    b[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
    EXPECT_NE(Crc16(b, 16), base) << "bit " << bit;
    b[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
  }
}

}  // namespace
