#pragma once
// Builds WAV images for the tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct WavShape {
  uint32_t rate = 44100;
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t fmtSize = 16;
  uint16_t formatTag = 0;               // 0: 3 (IEEE float) for 32 bits, else 1 (PCM)
  std::vector<uint8_t> formatExtension;  // after the 16 format bytes, zero-filled up to fmtSize
  std::vector<std::vector<uint8_t>> chunksBeforeData;  // whole chunks: tag, size, body
  int32_t dataSizeDelta = 0;                           // added to the data size field
  uint16_t blockAlign = 0;  // 0: channels x bits / 8
};

inline void WavPut(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> WavChunk(const char* tag, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> c(tag, tag + 4);
  WavPut(c, static_cast<uint32_t>(body.size()), 4);
  c.insert(c.end(), body.begin(), body.end());
  return c;
}

// data: the sample bytes exactly as they go after the "data" header.
inline std::vector<uint8_t> MakeWav(const WavShape& s, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  WavPut(b, s.fmtSize, 4);
  WavPut(b, s.formatTag ? s.formatTag : s.bits == 32 ? 3 : 1, 2);
  WavPut(b, s.channels, 2);
  WavPut(b, s.rate, 4);
  WavPut(b, s.rate * s.channels * s.bits / 8, 4);
  WavPut(b, s.blockAlign ? s.blockAlign : s.channels * s.bits / 8, 2);
  WavPut(b, s.bits, 2);
  for (uint32_t i = 16; i < s.fmtSize; ++i) {
    b.push_back(i - 16 < s.formatExtension.size() ? s.formatExtension[i - 16] : 0);
  }
  for (const auto& c : s.chunksBeforeData) b.insert(b.end(), c.begin(), c.end());
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  WavPut(b, static_cast<uint32_t>(static_cast<int64_t>(data.size()) + s.dataSizeDelta), 4);
  b.insert(b.end(), data.begin(), data.end());
  uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

// A WAVE_FORMAT_EXTENSIBLE chunk (tag 0xFFFE, fmtSize 40) whose sub-format
// GUID carries code: the extension after the 16 format bytes.
inline WavShape ExtensibleShape(uint16_t code, uint16_t bits, uint16_t channels = 1) {
  WavShape s;
  s.bits = bits;
  s.channels = channels;
  s.fmtSize = 40;
  s.formatTag = 0xFFFE;
  WavPut(s.formatExtension, 22, 2);    // the size of the extension's rest
  WavPut(s.formatExtension, bits, 2);  // valid bits
  WavPut(s.formatExtension, channels == 2 ? 3 : 4, 4);  // channel mask
  WavPut(s.formatExtension, code, 4);
  s.formatExtension.insert(s.formatExtension.end(),
                           {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
  return s;
}

// Frames of 16-bit samples; the second channel (when there is one) is the
// negated first.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& first, int channels) {
  std::vector<uint8_t> d;
  for (int16_t v : first) {
    WavPut(d, static_cast<uint16_t>(v), 2);
    if (channels == 2) WavPut(d, static_cast<uint16_t>(-v), 2);
  }
  return d;
}
