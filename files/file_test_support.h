/*
 * Gives tests a temporary folder tied to an object, whole-file input and output, and access to
 * little-endian numbers in a byte vector. The number helpers do not check bounds: the vector must
 * already reach past the last byte touched.
 */
#pragma once
// Helpers of the files tests: a scratch folder per test and whole-file
// reads and writes.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/text_codec.h"

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvfilesXXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp overwrites the six X characters in place and needs a terminated, writable string,
    // hence this copy with its closing zero.
    buf.push_back(0);
    char* made = ::mkdtemp(buf.data());
    path_ = made ? made : "/tmp";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Path(const std::string& leaf) const { return path_ + "/" + leaf; }
  std::u16string WidePath(const std::string& leaf) const { return Utf8ToUtf16(Path(leaf)); }
  const std::string& Folder() const { return path_; }

 private:
  std::string path_;
};

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // Written as one item, so the result is 1 only if all bytes went out. An empty vector is handled
  // apart, because fwrite returns 0 for items of size zero.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
  // fclose comes first so that the file is closed even after a failed write; it also reports
  // errors met while flushing the buffer.
  return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened and an empty file both give an empty vector.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  std::fclose(f);
  return out;
}

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  // The casts come before the shifts because a byte is promoted to int, and 0x80 shifted by 24
  // would not fit a signed int.
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint64_t GetU64(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint64_t>(GetU32(b, at)) | static_cast<uint64_t>(GetU32(b, at + 4)) << 32;
}
