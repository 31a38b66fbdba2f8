#pragma once
// User files of the unit: the abstract ImportFile and the DS file (*.ds),
// the 1296 data bytes of one DS/OD user slot behind a 512-byte header
// (total length at +0, "DS/OD" at +4, "V1.0.0" at +36, data byte sum at
// +508). The reader takes the data length from the header: total - 512; it
// opens the file for reading only and refuses one of more than
// kMaxDsFileBytes before reading it. Save replaces a file only once the new
// one is complete.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kDsHeaderSize = 512;
constexpr int kDsDataSize = 1296;
constexpr int kDsFileSize = kDsHeaderSize + kDsDataSize;  // 1808

#pragma pack(push, 1)
struct DsHeader {
  uint32_t totalLength;  // +0
  char type[32];         // +4   "DS/OD"
  char version[7];       // +36  "V1.0.0"
  uint8_t zero[465];     // +43
  uint32_t dataSum;      // +508
};
#pragma pack(pop)

static_assert(sizeof(DsHeader) == kDsHeaderSize);
static_assert(offsetof(DsHeader, type) == 4);
static_assert(offsetof(DsHeader, version) == 36);
static_assert(offsetof(DsHeader, zero) == 43);
static_assert(offsetof(DsHeader, dataSum) == 508);

// Error codes of the user-file classes.
enum DsFileError : int {
  DsOk = 0,
  DsNoPath = 1,
  DsBadSize = 2,
  DsBadSum = 5,
  DsCannotOpen = 6,  // also: Read before a successful Load
  DsReadFailed = 7,
  DsWriteFailed = 8,
  DsOutOfRange = 9,
  DsNoData = 10,
  DsNewerVersion = 11,
};

// The header a DS file is written with: total 1808, "DS/OD", "V1.0.0", sum 0.
DsHeader NewDsHeader();

class ImportFile {
 public:
  virtual std::string GetExtension() { return {}; }
  virtual bool Load(const std::string& /*path*/, int* /*error*/) { return false; }
  virtual bool Read(uint8_t* /*dst*/, int /*firstByte*/, uint32_t /*count*/, int* /*error*/) {
    return false;
  }
  virtual bool Save(const std::string& /*path*/, const uint8_t* /*data*/, int /*length*/,
                    int* /*error*/) {
    return false;
  }
  virtual bool SplitPath(std::string* /*drive*/, std::string* /*dir*/, std::string* /*name*/,
                         std::string* /*ext*/) {
    return false;
  }
  virtual int DataSize() { return 0; }

 protected:
  ~ImportFile() = default;
};

class DSFile final : public ImportFile {
 public:
  DSFile();
  ~DSFile() = default;

  std::string GetExtension() override { return ".ds"; }
  // path is UTF-8 (the file system's encoding).
  bool Load(const std::string& path, int* error) override;
  // The checks of Load on a file image held in memory.
  bool LoadBytes(const uint8_t* bytes, size_t size, int* error);
  // Copies count data bytes from byte firstByte (counted from 1).
  bool Read(uint8_t* dst, int firstByte, uint32_t count, int* error) override;
  bool Save(const std::string& path, const uint8_t* data, int length, int* error) override;
  // Splits the loaded path: drive (always empty here), folder with its
  // trailing '/', base name, extension with its dot.
  bool SplitPath(std::string* drive, std::string* dir, std::string* name,
                 std::string* ext) override;
  int DataSize() override { return static_cast<int>(header_.totalLength) - kDsHeaderSize; }

  bool IsLoaded() const { return loaded_ != 0; }

 private:
  bool Accept(int* error);

  DsHeader header_;
  std::vector<uint8_t> data_;
  uint8_t loaded_ = 0;
  std::string path_;
};
