#pragma once
// The single-preset file: 4608 bytes, read only. A 512-byte header (type
// code 3 at +4, variant code 1 at +8, byte sum of the data area at +508),
// then the data area: the PresetRecord (model and page counted from 1) and
// the MERGE flat form.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kPresetFileSize = 4608;
constexpr int kPresetFileHeaderSize = 512;
constexpr int kPresetFileDataSize = 4096;
constexpr int kPresetFileTypeOffset = 4;
constexpr int kPresetFileVariantOffset = 8;
constexpr int kPresetFileSumOffset = 508;

// Error codes of CPresetFile::LoadFile.
enum PresetFileError : int32_t {
  PresetFileOk = 0,
  PresetFileCannotOpen = 1,
  PresetFileBadSize = 2,   // a read failed or the file is not 4608 bytes
  PresetFileBadType = 3,
  PresetFileBadSum = 6,
  PresetFileBadVariant = 9,
};

class CPresetFile {
 public:
  CPresetFile();
  // 1 when loaded (error 0), 0 otherwise with the error code.
  int32_t LoadFile(const std::u16string& path, int32_t* error);
  // The same checks on a file image held in memory.
  int32_t LoadImage(const uint8_t* bytes, size_t size, int32_t* error);
  // Copies count bytes of the data area from offset; 0 and nothing copied
  // when offset + count exceeds 4096.
  int32_t CopyBytes(void* destination, uint32_t offset, uint32_t count) const;

  virtual void CopyPreset(const uint8_t* source, uint8_t* destination) = 0;

 protected:
  ~CPresetFile() = default;
  uint8_t image_[kPresetFileSize];
};

class KV710_PresetFile final : public CPresetFile {
 public:
  KV710_PresetFile() = default;
  ~KV710_PresetFile() = default;
  void CopyPreset(const uint8_t* source, uint8_t* destination) override;
};
