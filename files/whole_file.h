#pragma once
// Whole-file reads and saves of the preset and user files. A read opens the
// file for reading only and checks its size against the format's bound
// before it allocates anything; a save writes a temporary file beside the
// target, flushes it to the disk and only then renames it over the target,
// so that a save that fails part-way leaves the old file as it was.
// Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

enum WholeFileResult : int {
  WholeFileOk = 0,
  WholeFileCannotOpen = 1,  // missing, not readable, or not a regular file
  WholeFileTooLarge = 2,    // larger than the bound: nothing was read
  WholeFileReadFailed = 3,  // the file could not be read to its end
};

// Reads the whole regular file at path into *bytes (emptied first).
int ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes);

enum FileSaveResult : int {
  FileSaved = 0,
  // Nothing was written: the temporary file could not be created, or the
  // target is not a regular file or may not be written.
  FileNotCreated = 1,
  // A write, the flush or the rename failed: the temporary file is removed
  // and the target is as it was.
  FileSaveFailed = 2,
};

// Replaces the file at path with count bytes. A target that exists keeps
// its permissions; a link to it stays a link and the file it names is replaced.
int SaveWholeFile(const std::string& path, const uint8_t* bytes, size_t count);
