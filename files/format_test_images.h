#pragma once
// Valid images of the single-preset, DS and NR formats for the tests.

#include <cstdint>
#include <cstring>
#include <vector>

#include "files/preset_file.h"
#include "tests/support/file_test_support.h"

// A valid single-preset file: type 3, variant 1, data bytes a pattern,
// the sum at 508.
inline std::vector<uint8_t> PresetFileImage() {
  std::vector<uint8_t> b(kPresetFileSize, 0);
  PutU32(b, 0, 0xDEADBEEF);
  PutU32(b, 4, 3);
  PutU32(b, 8, 1);
  for (int i = 12; i < 508; ++i) b[i] = static_cast<uint8_t>(i);
  uint32_t sum = 0;
  for (int i = 512; i < kPresetFileSize; ++i) {
    b[i] = static_cast<uint8_t>(i * 13 + 5);
    sum += b[i];
  }
  PutU32(b, 508, sum);
  return b;
}

// A DS file of total bytes whose header says total, with its data sum.
inline std::vector<uint8_t> DsImage(uint32_t total, const char* version = "V1.0.0") {
  std::vector<uint8_t> b(total, 0);
  PutU32(b, 0, total);
  std::memcpy(b.data() + 4, "DS/OD", 5);
  std::memset(b.data() + 36, 0, 7);
  std::memcpy(b.data() + 36, version, std::strlen(version));
  uint32_t sum = 0;
  for (uint32_t i = 512; i < total; ++i) {
    b[i] = static_cast<uint8_t>(i * 3);
    sum += b[i];
  }
  PutU32(b, 508, sum);
  return b;
}

// An NR file: 512 words, their sum, extra bytes, then the trailer.
inline std::vector<uint8_t> NrImage(const char* trailer = "2.0", size_t extra = 0) {
  std::vector<uint8_t> b(2048 + 4 + extra + 3, 0);
  uint32_t sum = 0;
  for (uint32_t j = 0; j < 512; ++j) {
    uint32_t w = j * 0x01010101u + 0x80000000u;
    PutU32(b, j * 4, w);
    sum += w;
  }
  PutU32(b, 2048, sum);
  std::memcpy(b.data() + b.size() - 3, trailer, 3);
  return b;
}
