#pragma once
// Firmware files (*.mr) for the simulated unit's update: a writer that lays
// out a file header, then each section's 512-byte header and its data end
// to end, as the maker's files are laid out.
#include <cstdint>
#include <string>
#include <vector>

struct SimFirmwareSection {
  uint8_t blockCommand = 0x21;
  uint8_t blockAckCode = 0x22;
  uint32_t blockWait = 2000;
  uint16_t firstBlock = 0;
  std::vector<uint8_t> data;  // a whole multiple of 512 bytes
};

struct SimFirmwareImage {
  std::string tag = "Tavel_TAG";
  std::string deviceName = "TAVEL_KV710LITE";
  uint8_t applyCommand = 0x10;
  uint8_t applyReplyCode = 0x11;
  uint32_t applyWait = 2000;
  uint8_t applyParameter[4] = {0x01, 0x02, 0x03, 0x04};
  std::vector<SimFirmwareSection> sections;
  int sectionCount = -1;  // the header's count; -1: the number of sections
};

// The file's bytes: 128-byte header, then per section its header and data.
std::vector<uint8_t> BuildSimFirmware(const SimFirmwareImage& image);
// count x 512 bytes of recognisable data (varies with seed and position).
std::vector<uint8_t> SimFirmwareData(int blocks, int seed);
// A firmware image of sections with the given block counts, codes 0x21/0x22
// for section 1, 0x31/0x32 for section 2, and so on.
SimFirmwareImage MakeSimFirmwareImage(const std::vector<int>& blocksPerSection);
