#pragma once
// Helpers of the tests that work on files: a scratch folder per test, whole-file reads
// and writes, large sparse files, read-only access and a file-size limit.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  bool ok = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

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

// n bytes of a pattern that differs from seed to seed.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
  return v;
}

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint64_t GetU64(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint64_t>(GetU32(b, at)) | static_cast<uint64_t>(GetU32(b, at + 4)) << 32;
}

// Writes head at the start of path, tail at its end, and zeros (a hole,
// taking no disk space) between them, so that the file has totalSize bytes.
inline bool WriteSparse(const std::string& path, const std::vector<uint8_t>& head, uint64_t totalSize,
                        const std::vector<uint8_t>& tail = {}) {
  if (!WriteBytes(path, head)) return false;
  if (::truncate(path.c_str(), static_cast<off_t>(totalSize)) != 0) return false;
  if (tail.empty()) return true;
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const off_t at = static_cast<off_t>(totalSize - tail.size());
  const bool ok = ::pwrite(fd, tail.data(), tail.size(), at) == static_cast<ssize_t>(tail.size());
  return ::close(fd) == 0 && ok;
}

// While it lives, files are reached as a user without write access to a
// read-only file: the folder is opened to everyone, and a test run as root
// (whom file modes do not stop) acts as "nobody".
class ReadOnlyAccess {
 public:
  explicit ReadOnlyAccess(const ScratchFolder& dir) {
    ::chmod(dir.Folder().c_str(), 0755);
    if (::geteuid() == 0) switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
  }
  ~ReadOnlyAccess() {
    if (switched_) {
      (void)::seteuid(0);
      (void)::setegid(0);
    }
  }
  ReadOnlyAccess(const ReadOnlyAccess&) = delete;
  ReadOnlyAccess& operator=(const ReadOnlyAccess&) = delete;

 private:
  bool switched_ = false;
};

// While it lives, no file of this process grows beyond bytes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    struct rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
};

// The names in a folder.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
