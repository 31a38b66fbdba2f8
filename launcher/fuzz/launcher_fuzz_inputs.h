#pragma once
// What the launcher's fuzz targets do with one input, shared with the test
// that replays their corpora: the firmware file reader over arbitrary
// bytes, and the reply parser over arbitrary reports.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "launcher/firmware_file.h"
#include "launcher/update_link.h"

inline void FuzzFirmwareFile(const uint8_t* data, size_t size) {
  FirmwareFile file;
  file.LoadBytes(std::vector<uint8_t>(data, data + size));
  uint8_t header[kFirmwareHeaderSize];
  file.GetFileHeader(header);
  std::vector<uint8_t> sectionData;
  for (int n = -1; n <= 128; ++n) {
    SectionHeader h;
    if (!file.GetSectionHeader(n, reinterpret_cast<uint8_t*>(&h))) continue;
    sectionData.assign(h.DataLength, 0);
    file.GetSectionData(n, sectionData.data());
  }
}

// The input is a run of reports: a count byte (taken modulo 64) and that
// many bytes; one parser run per report, as the receive thread does.
inline void FuzzReplyParser(const uint8_t* data, size_t size) {
  g_ReceiveFifo.Reset();
  ResetReplyParser();
  g_ReplyParser.fill = 0;
  g_ApplyReplyCode.store(0x11);
  g_SectionsReached.store(0);
  size_t i = 0;
  while (i < size) {
    size_t n = std::min<size_t>(data[i] % 64, size - i - 1);
    g_ReceiveFifo.Push(data + i + 1, static_cast<uint32_t>(n));
    RunReplyParser();
    i += 1 + n;
  }
  g_ReceiveFifo.Reset();
  ResetReplyParser();
  g_ReplyParser.fill = 0;
}
