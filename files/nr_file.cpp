#include "files/nr_file.h"

#include <cstdio>
#include <cstring>

#include "catalogue/text_codec.h"

int32_t g_NrPackedWords[kNrPackedCount];

std::u16string SplitFileName(const std::u16string& path) {
  size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string::npos) cut = path.find_last_of(u'/');
  std::u16string title = cut == std::u16string::npos ? path : path.substr(cut + 1);
  size_t dot = title.find_last_of(u'.');
  if (dot != std::u16string::npos) title.resize(dot);
  return title;
}

bool TitleToBytes(const std::u16string& title, size_t count, char* out) {
  size_t n = title.size() < count ? title.size() : count;
  for (size_t i = 0; i < n; ++i) {
    if (title[i] >= 256) return false;
  }
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(title[i] & 0xFF);
  out[n] = 0;
  return true;
}

NrFile::NrFile() : words{}, name{}, loaded(0) { std::memset(name, ' ', 20); }

void NrFile::PackWords(int32_t* dst) const {
  int k = 0;
  for (int j = 0; j < kNrWordCount; ++j) {
    if (j % 6 != 5) dst[k++] = words[j];
  }
}

int NrFile::Load(const std::u16string& path, int32_t* packedOut) {
  raw.clear();
  loaded = 0;
  FILE* f = std::fopen(Utf16ToUtf8(path).c_str(), "rb");
  if (!f) return 0;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return LoadBytes(bytes.data(), bytes.size(), SplitFileName(path), packedOut);
}

int NrFile::LoadBytes(const uint8_t* bytes, size_t size, const std::u16string& title,
                      int32_t* packedOut) {
  loaded = 0;
  raw.assign(bytes, bytes + size);
  uint32_t sum = 0;
  uint32_t stored = 0;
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
  if (size < 3 || std::memcmp(bytes + size - 3, "2.0", 3) != 0) return 0;
  if (sum != stored) return 0;
  if (packedOut) PackWords(packedOut);
  char title8[kUserFileTitleMax + 1];
  if (!TitleToBytes(title, kUserFileTitleMax, title8)) return 0;
  std::memcpy(name, title8, std::strlen(title8) + 1);
  loaded = 1;
  return 1;
}
