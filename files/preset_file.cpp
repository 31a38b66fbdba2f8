/*
 * Checks a preset image of fixed size and keeps a copy from which callers take ranges of the data
 * area. LoadFile reads the file and hands the bytes to LoadImage, which writes image_ only after
 * its checks have passed, so a refused load leaves the earlier contents in place. CopyBytes does
 * not ask whether a load succeeded; before one it hands out the constructor's zeros.
 */
#include "files/preset_file.h"

#include <cstring>
#include <vector>

#include "catalogue/text_codec.h"
#include "platform/fs/whole_file.h"

namespace {

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The 0 lets a caller report and leave in one statement; error may be null.
int32_t Fail(int32_t* error, int32_t code) {
  if (error) *error = code;
  return 0;
}

}  // namespace

CPresetFile::CPresetFile() { std::memset(image_, 0, sizeof image_); }

int32_t CPresetFile::LoadFile(const std::u16string& path, int32_t* error) {
  std::vector<uint8_t> buffer;
  const int read = platform::ReadWholeFile(Utf16ToUtf8(path), kPresetFileSize, &buffer);
  if (read == platform::WholeFileCannotOpen) return Fail(error, PresetFileCannotOpen);
  if (read != platform::WholeFileOk) return Fail(error, PresetFileBadSize);
  return LoadImage(buffer.data(), buffer.size(), error);
}

int32_t CPresetFile::LoadImage(const uint8_t* bytes, size_t size, int32_t* error) {
  if (!bytes || size != kPresetFileSize) return Fail(error, PresetFileBadSize);
  if (static_cast<int32_t>(GetU32(bytes + kPresetFileTypeOffset)) != 3) {
    return Fail(error, PresetFileBadType);
  }
  uint32_t sum = 0;
  // At most 4096 * 255 = 1044480, so the 32-bit sum cannot wrap.
  for (int i = kPresetFileHeaderSize; i < kPresetFileSize; ++i) sum += bytes[i];
  if (sum != GetU32(bytes + kPresetFileSumOffset)) return Fail(error, PresetFileBadSum);
  if (static_cast<int32_t>(GetU32(bytes + kPresetFileVariantOffset)) != 1) {
    return Fail(error, PresetFileBadVariant);
  }
  CopyPreset(bytes, image_);
  if (error) *error = PresetFileOk;
  return 1;
}

int32_t CPresetFile::CopyBytes(void* destination, uint32_t offset, uint32_t count) const {
  // Widened before adding: in 32 bits, offset 0xFFFFFFFF plus count 2 would wrap to 1 and pass.
  if (!destination || static_cast<uint64_t>(offset) + count > kPresetFileDataSize) return 0;
  std::memcpy(destination, image_ + kPresetFileHeaderSize + offset, count);
  return 1;
}

void KV710_PresetFile::CopyPreset(const uint8_t* source, uint8_t* destination) {
  std::memcpy(destination, source, kPresetFileSize);
}
