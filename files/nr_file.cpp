/*
 * Decodes an NR file into 512 words and hands on 427 of them, once the sum and trailer have
 * passed. Load reads the file and LoadBytes checks the bytes, then fills packedOut, name and
 * loaded. A refusal leaves packedOut and name as they were, though words and raw may already hold
 * new data.
 */
#include "files/nr_file.h"

#include <cstring>

#include "catalogue/text_codec.h"
#include "files/file_bounds.h"
#include "platform/fs/whole_file.h"

int32_t g_NrPackedWords[kNrPackedCount];

std::u16string SplitFileName(const std::u16string& path) {
  size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string::npos) cut = path.find_last_of(u'/');
  std::u16string title = cut == std::u16string::npos ? path : path.substr(cut + 1);
  // The folder is cut off first, so a dot in it does not count: "/d.ir/name" gives "name".
  size_t dot = title.find_last_of(u'.');
  if (dot != std::u16string::npos) title.resize(dot);
  return title;
}

void UserFileTitle(const std::u16string& baseName, char* out) {
  const std::string bytes = WideToAnsi(baseName);  // one byte a character
  const size_t max = static_cast<size_t>(kUserFileTitleMax);
  const size_t n = bytes.size() < max ? bytes.size() : max;
  std::memset(out, 0, max);
  std::memcpy(out, bytes.data(), n);
}

NrFile::NrFile() : words{}, name{}, loaded(0) { std::memset(name, ' ', 20); }

void NrFile::PackWords(int32_t* dst) const {
  int k = 0;
  for (int j = 0; j < kNrWordCount; ++j) {
    // 85 whole groups of six give 425 words, and words 510 and 511 make 427; word 6 lands in
    // dst[5].
    if (j % 6 != 5) dst[k++] = words[j];
  }
}

int NrFile::Load(const std::u16string& path, int32_t* packedOut) {
  raw.clear();
  loaded = 0;
  std::vector<uint8_t> bytes;
  if (platform::ReadWholeFile(Utf16ToUtf8(path), kMaxNrFileBytes, &bytes) != platform::WholeFileOk) return 0;
  return LoadBytes(bytes.data(), bytes.size(), SplitFileName(path), packedOut);
}

int NrFile::LoadBytes(const uint8_t* bytes, size_t size, const std::u16string& title,
                      int32_t* packedOut) {
  loaded = 0;
  raw.assign(bytes, bytes + size);
  uint32_t sum = 0;
  uint32_t stored = 0;
  // A group cut short by the end is not read, and without a 513th group stored stays 0.
  for (size_t g = 0; g <= kNrWordCount && (g + 1) * 4 <= size; ++g) {
    const uint8_t* p = bytes + g * 4;
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    if (g == kNrWordCount) {
      stored = v;
    } else {
      words[g] = static_cast<int32_t>(v);
      sum += v;
    }
  }
  // The size test must come first, or the pointer would fall before the buffer.
  if (size < 3 || std::memcmp(bytes + size - 3, "2.0", 3) != 0) return 0;
  if (sum != stored) return 0;
  if (packedOut) PackWords(packedOut);
  UserFileTitle(title, name);
  // Ends a title that fills all 25 bytes.
  name[kUserFileTitleMax] = 0;
  loaded = 1;
  return 1;
}
