#pragma once
// Feeds a byte string to the receiver as a stream of input reports: each
// report is a count byte followed by up to 63 data bytes (fewer when the
// string ends). Shared by the fuzz target and the corpus replay test.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "link/receiver.h"

inline void FeedReportStream(const uint8_t* data, size_t size) {
  g_ReceiveQueue.clear();
  size_t i = 0;
  while (i < size) {
    size_t count = std::min<size_t>({data[i], 63, size - i - 1});
    ParseReceivedBytes(data + i + 1, static_cast<int>(count));
    i += 1 + count;
  }
}
