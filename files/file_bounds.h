#pragma once
// The largest file each reader of a preset or user file takes in, checked
// by platform::ReadWholeFile before anything is allocated.

#include <cstdint>

// The largest file each reader takes in: far above the largest valid file
// of its format (in brackets), far below what would stall or exhaust the
// editor.
constexpr uint64_t kMaxContainerFileBytes = uint64_t{1} << 20;  // 1 MiB (9600: preset, MERGE, capture)
constexpr uint64_t kMaxDsFileBytes = uint64_t{64} << 10;        // 64 KiB (1808)
constexpr uint64_t kMaxNrFileBytes = uint64_t{64} << 10;        // 64 KiB (2055)
// An impulse response is converted from its first 35840 sample bytes at
// most; the bound still takes responses of many seconds.
constexpr uint64_t kMaxIrWavFileBytes = uint64_t{16} << 20;     // 16 MiB
// 30 minutes of 2-channel 44.1 kHz 24-bit audio are 476280000 bytes.
constexpr uint64_t kMaxLooperFileBytes = uint64_t{1} << 30;     // 1 GiB
