#pragma once
// The unit's firmware file (*.mr in ./Firmware/): a 128-byte file header,
// then sections of a 512-byte header and data sent in 512-byte blocks. The
// launcher only reads these files and never changes the data it sends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kFirmwareHeaderSize = 128;
constexpr int kSectionHeaderSize = 512;
constexpr int kFirmwareBlockSize = 512;
constexpr int kFirstSectionHeaderAt = 128;
constexpr int kFirstSectionDataAt = 640;
constexpr int kMaxSectionCount = 127;
// The largest file the reader takes in. A block frame numbers its block
// with 16 bits from its section's first block, so one section addresses at
// most 65536 blocks of 512 bytes, 32 MiB, far more than the unit's whole
// firmware. Twice that is a wide margin for any real file and keeps a
// larger one out of memory: its size alone refuses it before a byte of it
// is read.
constexpr int kMaxFirmwareFileSize = 64 * 1024 * 1024;

// The file tag, compared byte for byte.
extern const char g_FirmwareTag[10];  // "Tavel_TAG"

// The folder where firmware files lie: Firmware/ beside the launcher,
// whatever folder it was started from; ends in '/'.
std::u16string FirmwareFolder();

#pragma pack(push, 1)
struct FirmwareHeader {
  char FileTag[9];
  char DeviceNameTag[32];   // NUL-padded
  uint8_t ApplyCommand;
  uint8_t ApplyReplyCode;
  uint32_t ApplyWait;       // 1-ms waits allowed for the apply reply
  int8_t SectionCount;      // 1 to 127
  uint8_t ApplyParameter[4];
  uint8_t unused[76];
};
struct SectionHeader {
  uint8_t unused0[9];
  uint32_t DataPosition;      // file offset of the data plus one
  uint32_t NextHeaderOffset;  // file offset of the next section's header
  uint32_t DataLength;        // a whole multiple of 512
  uint8_t BlockCommand;
  uint8_t BlockAckCode;
  uint32_t BlockWait;         // 1-ms waits allowed per block acknowledgement
  uint16_t FirstBlock;
  uint8_t unused1[483];
};
#pragma pack(pop)
static_assert(sizeof(FirmwareHeader) == kFirmwareHeaderSize);
static_assert(offsetof(FirmwareHeader, DeviceNameTag) == 9);
static_assert(offsetof(FirmwareHeader, ApplyCommand) == 41);
static_assert(offsetof(FirmwareHeader, ApplyReplyCode) == 42);
static_assert(offsetof(FirmwareHeader, ApplyWait) == 43);
static_assert(offsetof(FirmwareHeader, SectionCount) == 47);
static_assert(offsetof(FirmwareHeader, ApplyParameter) == 48);
static_assert(sizeof(SectionHeader) == kSectionHeaderSize);
static_assert(offsetof(SectionHeader, DataPosition) == 9);
static_assert(offsetof(SectionHeader, NextHeaderOffset) == 13);
static_assert(offsetof(SectionHeader, DataLength) == 17);
static_assert(offsetof(SectionHeader, BlockCommand) == 21);
static_assert(offsetof(SectionHeader, BlockAckCode) == 22);
static_assert(offsetof(SectionHeader, BlockWait) == 23);
static_assert(offsetof(SectionHeader, FirstBlock) == 27);

// The newest of several firmware file names for a device name of
// nameLength characters: the first name, replaced by each later one whose
// version characters (at nameLength + 2, + 4 and + 6: major, minor, patch)
// are greater. A name too short for a version character ahead of its
// ".mr" counts as having the smallest one there. Returns the index of the choice, -1 for none.
int ChooseFirmwareFile(const std::vector<std::u16string>& names, size_t nameLength);

// Looks in ./Firmware/ for the newest *.mr file whose name begins with the
// device name (32 bytes, NUL-padded; letter case ignored as the system's
// file search does). True with the file's name, without the folder.
bool FindFirmwareFile(const uint8_t* deviceName, std::u16string* fileName);

class FirmwareFile {
 public:
  // Reads the file whole and checks it; returns its size, or 0 when it
  // can't be opened, is larger than kMaxFirmwareFileSize (found from its
  // size, before it is read), lacks the tag, has no sections, or when its
  // sections don't lie inside it or their chain comes back to a section
  // it has passed.
  int Load(const std::u16string& path);
  // Checks bytes already in memory the same way (Load without the file).
  int LoadBytes(std::vector<uint8_t> bytes);
  // True when a file is held whose first nine bytes are the tag.
  bool CheckTag() const;
  // 128, or 0 without a file.
  int GetFileHeader(uint8_t* destination) const;
  // Section n counted from 1: 512, or 0 without a file or for n outside 1
  // to SectionCount.
  int GetSectionHeader(int n, uint8_t* destination) const;
  // The data of section n: its DataLength, or 0 as GetSectionHeader.
  int GetSectionData(int n, uint8_t* destination) const;

 private:
  // Offsets of section n's header and data; false when n is out of range.
  bool Locate(int n, size_t* headerAt, size_t* dataAt, size_t* dataLength) const;
  bool LayoutValid() const;

  bool loaded_ = false;
  std::vector<uint8_t> buffer_;
};
