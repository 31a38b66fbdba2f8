#pragma once
// NR files (*.amp): 512 little-endian 32-bit words, their u32 sum, and the
// trailer "2.0" (2055 bytes). The reader takes the sum from the 513th
// 4-byte group and the trailer from the last three bytes, whatever the
// file's length up to kMaxNrFileBytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kNrWordCount = 512;
constexpr int kNrPackedCount = 427;  // every sixth word left out
constexpr int kNrFileSize = 2055;
constexpr int kNrNameSize = 28;
constexpr int kUserFileTitleMax = 25;

// The base name of a path: after the last '\', else after the last '/',
// with everything from the last dot on removed.
std::u16string SplitFileName(const std::u16string& path);

// The title of a user file as the unit shows it: the first 25 characters of
// a base name in Windows-1252, each character that has no byte there given
// as '?'. Fills all 25 bytes of out, zero after the title; no terminator
// when the title fills them.
void UserFileTitle(const std::u16string& baseName, char* out);

// The packed words of the last NR file read (written by LoadNrFile).
extern int32_t g_NrPackedWords[kNrPackedCount];

class NrFile {
 public:
  NrFile();
  // 1 when the file was read and accepted; the packed words then stand in
  // packedOut (427 words).
  int Load(const std::u16string& path, int32_t* packedOut);
  // The checks of Load on bytes held in memory; title is the base name.
  int LoadBytes(const uint8_t* bytes, size_t size, const std::u16string& title,
                int32_t* packedOut);
  // Words j = 0..511 with j mod 6 != 5, in order.
  void PackWords(int32_t* dst) const;

  int32_t words[kNrWordCount];
  char name[kNrNameSize];
  int32_t loaded;
  std::vector<uint8_t> raw;
};
