#pragma once
// The preset container (*.mo): a 512-byte header with a table of entry
// offsets and a byte-sum checksum, then up to 52 entries, each a 128-byte
// descriptor followed by its payload. All integers little-endian.
//
// The exporter adds entries one after another (each payload complete before
// the next entry is added) and saves; the importer loads a file, which
// validates it, and copies payloads out by index. One object serves one file
// operation on the UI thread. Loading reads the whole file (opened for
// reading only, at most kMaxContainerFileBytes); saving replaces the target
// only once the new file is complete.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kMoHeaderSize = 512;
constexpr int kMoDescriptorSize = 128;
constexpr int kMoMaxEntries = 52;
constexpr int kMoMinFileSize = kMoHeaderSize + kMoDescriptorSize;
constexpr int kMoLabelReadSize = 25;
constexpr int kMoChecksumOffset = 504;

#pragma pack(push, 1)

struct MoHeader {
  char magic[8];          // +0   "TAVEL"
  char deviceTag[32];     // +8   "TAVEL_KV710_LITE"
  char version1[7];       // +40  "V1.0.0"
  char version2[7];       // +47
  char version3[7];       // +54
  uint8_t reserved0[11];  // +61
  char fileType[8];       // +72  "PRESET"
  uint32_t entryCount;    // +80
  uint8_t reserved1[4];   // +84
  uint64_t entryOffsets[kMoMaxEntries];  // +88  absolute offset of each descriptor
  uint64_t checksum;      // +504 byte sum of header bytes 0..503 and bytes 512..end
};

struct MoEntryDescriptor {
  char name[32];           // +0
  char label[32];          // +32  readers use the first 25 bytes
  uint32_t firstChunk;     // +64
  uint32_t lastChunk;      // +68
  uint32_t payloadLength;  // +72
  uint8_t reserved[52];    // +76
};

#pragma pack(pop)

static_assert(sizeof(MoHeader) == kMoHeaderSize);
static_assert(offsetof(MoHeader, deviceTag) == 8);
static_assert(offsetof(MoHeader, version1) == 40);
static_assert(offsetof(MoHeader, version2) == 47);
static_assert(offsetof(MoHeader, version3) == 54);
static_assert(offsetof(MoHeader, reserved0) == 61);
static_assert(offsetof(MoHeader, fileType) == 72);
static_assert(offsetof(MoHeader, entryCount) == 80);
static_assert(offsetof(MoHeader, entryOffsets) == 88);
static_assert(offsetof(MoHeader, checksum) == kMoChecksumOffset);
static_assert(sizeof(MoEntryDescriptor) == kMoDescriptorSize);
static_assert(offsetof(MoEntryDescriptor, label) == 32);
static_assert(offsetof(MoEntryDescriptor, firstChunk) == 64);
static_assert(offsetof(MoEntryDescriptor, lastChunk) == 68);
static_assert(offsetof(MoEntryDescriptor, payloadLength) == 72);
static_assert(offsetof(MoEntryDescriptor, reserved) == 76);

// A new header: zero but for the magic, device tag, version texts and type.
MoHeader NewMoHeader();

struct MoEntry {
  MoEntryDescriptor descriptor;
  std::vector<uint8_t> payload;
};

class MoFile {
 public:
  MoFile();
  MoFile(const MoFile&) = delete;
  MoFile& operator=(const MoFile&) = delete;

  // Appends an entry (name and label cut to 31 characters); false when 52
  // entries exist.
  bool AddEntry(const char* name, const char* label, uint32_t firstChunk, uint32_t lastChunk);
  // Appends bytes to the last entry's payload; nothing when there is none.
  void AppendPayload(const uint8_t* bytes, size_t count);
  // Writes the container to path (UTF-8) through a temporary file beside it:
  // a failed save leaves an existing file as it was. The object is new again
  // afterwards, saved or not, unless the file could not be created at all.
  bool Save(const std::string& path);
  // Reads and validates a container (UTF-8 path).
  bool Load(const std::string& path);
  // Validates a container image held in memory (the whole file).
  bool LoadBytes(const uint8_t* bytes, size_t size);

  uint32_t EntryCount() const;
  // The number of indexes worth walking: the entry count, but never more
  // than the 52 offset slots (a foreign count of billions would otherwise
  // keep a caller walking invalid indexes for minutes).
  uint32_t EntriesToWalk() const;
  // Name of entry index up to its first NUL; empty when the index is invalid.
  std::string EntryName(uint32_t index) const;
  // Copies the first 25 label bytes (no terminator added).
  bool EntryLabel(uint32_t index, uint8_t* dst25) const;
  // Copies the first count payload bytes; false when dst is null, the index
  // is invalid, count exceeds the payload, or the payload leaves the file.
  bool CopyPayload(uint32_t index, uint8_t* dst, uint32_t count) const;
  // Payload length of a valid entry, 0 otherwise.
  uint32_t PayloadLength(uint32_t index) const;

  // For tests: the header image and the number of entries being built.
  const MoHeader& Header() const { return header_; }
  size_t BuildingCount() const { return entries_.size(); }

 private:
  bool Validate() const;
  bool IsValidIndex(uint32_t index) const;
  const MoEntryDescriptor* DescriptorAt(uint32_t index) const;
  void ResetHeader();

  MoHeader header_;
  std::vector<MoEntry> entries_;
  std::vector<uint8_t> data_;  // every byte after the header of a loaded file
};

// Sum of the bytes as unsigned 8-bit values into 64 bits.
uint64_t MoByteSum(const uint8_t* bytes, size_t count);
