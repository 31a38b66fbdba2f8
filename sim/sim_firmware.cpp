/*
 * Builds firmware images in memory for the simulated update. MakeSimFirmwareImage describes
 * sections filled by SimFirmwareData, and BuildSimFirmware lays them out as a 128-byte header
 * followed by a 512-byte header and the data of each section.
 */
#include "sim/sim_firmware.h"

#include <algorithm>
#include <cstring>

namespace {

// Low byte first; the buffer must already reach past at + 3.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::vector<uint8_t> BuildSimFirmware(const SimFirmwareImage& image) {
  std::vector<uint8_t> out(128, 0);
  std::memcpy(out.data(), image.tag.data(), std::min<size_t>(9, image.tag.size()));
  std::memcpy(out.data() + 9, image.deviceName.data(), std::min<size_t>(32, image.deviceName.size()));
  out[41] = image.applyCommand;
  out[42] = image.applyReplyCode;
  PutU32(out, 43, image.applyWait);
  // A count of 0 or more overrides the real one, so the header can disagree with the sections that
  // follow.
  int count = image.sectionCount >= 0 ? image.sectionCount : static_cast<int>(image.sections.size());
  out[47] = static_cast<uint8_t>(count);
  std::memcpy(out.data() + 48, image.applyParameter, 4);
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const SimFirmwareSection& s = image.sections[i];
    size_t headerAt = out.size();
    size_t dataAt = headerAt + 512;
    size_t nextAt = dataAt + s.data.size();
    out.resize(nextAt, 0);
    // Filler bytes in the parts the launcher does not read.
    for (size_t k = 0; k < 9; ++k) out[headerAt + k] = static_cast<uint8_t>(0xC0 + k);
    // The start counts from 1, which makes the end inclusive: a first section of one block has its
    // data at offset 640 and stores 641 and 1152.
    PutU32(out, headerAt + 9, static_cast<uint32_t>(dataAt + 1));
    PutU32(out, headerAt + 13, static_cast<uint32_t>(nextAt));
    PutU32(out, headerAt + 17, static_cast<uint32_t>(s.data.size()));
    out[headerAt + 21] = s.blockCommand;
    out[headerAt + 22] = s.blockAckCode;
    PutU32(out, headerAt + 23, s.blockWait);
    PutU16(out, headerAt + 27, s.firstBlock);
    // An empty vector may give a null pointer, which memcpy must not get.
    if (!s.data.empty()) std::memcpy(out.data() + dataAt, s.data.data(), s.data.size());
  }
  return out;
}

// The same seed gives the same bytes. The top byte of x is used because the low bits of such a
// generator repeat quickly.
std::vector<uint8_t> SimFirmwareData(int blocks, int seed) {
  std::vector<uint8_t> data(static_cast<size_t>(blocks) * 512);
  uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
  for (size_t i = 0; i < data.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    data[i] = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

SimFirmwareImage MakeSimFirmwareImage(const std::vector<int>& blocksPerSection) {
  SimFirmwareImage image;
  for (size_t i = 0; i < blocksPerSection.size(); ++i) {
    SimFirmwareSection s;
    // Keeps sections apart: the second gets codes 0x31 and 0x32 and first block 0x200.
    s.blockCommand = static_cast<uint8_t>(0x21 + 0x10 * i);
    s.blockAckCode = static_cast<uint8_t>(0x22 + 0x10 * i);
    s.firstBlock = static_cast<uint16_t>(0x100 * (i + 1));
    s.data = SimFirmwareData(blocksPerSection[i], static_cast<int>(i));
    image.sections.push_back(std::move(s));
  }
  return image;
}
