/*
 * Builds a preset container entry by entry and writes it out as one image, or takes a whole image
 * in and hands out its names, labels and payloads by index. When building, each entry's offset
 * follows from the entry before it, and Save fills in the count and checksum just before writing.
 * When loading, header and remaining bytes are kept apart in header_ and data_, and the readers
 * turn file offsets into positions in data_. Validation looks at three texts and the byte sum
 * only, so each reader checks index, offset and length itself.
 */
#include "files/mo_file.h"

#include <cstring>

#include "files/file_bounds.h"
#include "platform/fs/whole_file.h"

namespace {

const char kMagic[] = "TAVEL";
const char kDeviceTag[] = "TAVEL_KV710_LITE";
const char kVersion[] = "V1.0.0";
const char kFileType[] = "PRESET";

// Copies text into a fixed field: at most 31 characters, NUL after it.
void CopyFieldText(char (&field)[32], const char* text) {
  // A null text leaves the field as it was, which is all zero here because AddEntry clears the
  // descriptor first.
  if (!text) return;
  size_t n = std::strlen(text);
  if (n > 31) n = 31;
  std::memcpy(field, text, n);
  field[n] = 0;
}

// A stored text passes when it is the expected text or a prefix of it (the
// empty text included), compared inside the field only.
bool FieldTextMatches(const char* field, size_t fieldSize, const char* expected) {
  size_t expectedLength = std::strlen(expected);
  for (size_t i = 0; i < fieldSize; ++i) {
    if (field[i] == 0) return true;
    // The length test comes first so that expected is not read past its end. With "TAVEL"
    // expected, a field holding "TAVELXYZ" fails at i = 5, while "TAV" passes at its NUL.
    if (i >= expectedLength || field[i] != expected[i]) return false;
  }
  return true;  // the field is full and equals the start of the expected text
}

uint64_t HeaderSum(const MoHeader& header) {
  // The checksum occupies the last 8 header bytes and stays outside the sum, so its current value
  // does not matter.
  return MoByteSum(reinterpret_cast<const uint8_t*>(&header), kMoChecksumOffset);
}

}  // namespace

uint64_t MoByteSum(const uint8_t* bytes, size_t count) {
  uint64_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

MoHeader NewMoHeader() {
  MoHeader h;
  std::memset(&h, 0, sizeof h);
  // Each sizeof counts the terminating NUL: "V1.0.0" takes 7 bytes and fills its 7-byte field
  // exactly, so a longer version text would run into the next field.
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  std::memcpy(h.deviceTag, kDeviceTag, sizeof kDeviceTag);
  std::memcpy(h.version1, kVersion, sizeof kVersion);
  std::memcpy(h.version2, kVersion, sizeof kVersion);
  std::memcpy(h.version3, kVersion, sizeof kVersion);
  std::memcpy(h.fileType, kFileType, sizeof kFileType);
  return h;
}

MoFile::MoFile() : header_(NewMoHeader()) {}

void MoFile::ResetHeader() {
  header_ = NewMoHeader();
  // data_ keeps its bytes, but with an entry count of 0 no index is valid and nothing can be read
  // from it.
  entries_.clear();
}

bool MoFile::AddEntry(const char* name, const char* label, uint32_t firstChunk,
                      uint32_t lastChunk) {
  if (entries_.size() >= kMoMaxEntries) return false;
  MoEntry entry;
  std::memset(&entry.descriptor, 0, sizeof entry.descriptor);
  CopyFieldText(entry.descriptor.name, name);
  CopyFieldText(entry.descriptor.label, label);
  entry.descriptor.firstChunk = firstChunk;
  entry.descriptor.lastChunk = lastChunk;
  // The first descriptor sits right after the header; a later one follows the previous payload.
  // After a first entry with 2048 payload bytes the second starts at 512 + 128 + 2048 = 2688. This
  // holds because AppendPayload reaches the last entry only, so earlier sizes no longer change.
  uint64_t offset = kMoHeaderSize;
  if (!entries_.empty()) {
    offset = header_.entryOffsets[entries_.size() - 1] + kMoDescriptorSize +
             entries_.back().payload.size();
  }
  header_.entryOffsets[entries_.size()] = offset;
  entries_.push_back(std::move(entry));
  return true;
}

void MoFile::AppendPayload(const uint8_t* bytes, size_t count) {
  // A null pointer is accepted with a count of 0, as an empty vector may give.
  if (entries_.empty() || (!bytes && count)) return;
  MoEntry& e = entries_.back();
  e.payload.insert(e.payload.end(), bytes, bytes + count);
  e.descriptor.payloadLength += static_cast<uint32_t>(count);
}

bool MoFile::Save(const std::string& path) {
  header_.entryCount = static_cast<uint32_t>(entries_.size());
  header_.checksum = 0;
  // Byte sums add up piece by piece, so this equals the sum Validate takes over the header and
  // everything after it.
  uint64_t sum = HeaderSum(header_);
  size_t size = sizeof header_;
  for (const MoEntry& e : entries_) {
    sum += MoByteSum(reinterpret_cast<const uint8_t*>(&e.descriptor), kMoDescriptorSize);
    sum += MoByteSum(e.payload.data(), e.payload.size());
    size += sizeof e.descriptor + e.payload.size();
  }
  header_.checksum = sum;
  std::vector<uint8_t> image;
  image.reserve(size);
  auto append = [&image](const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    image.insert(image.end(), p, p + count);
  };
  append(&header_, sizeof header_);
  for (const MoEntry& e : entries_) {
    append(&e.descriptor, sizeof e.descriptor);
    append(e.payload.data(), e.payload.size());
  }
  const int saved = platform::SaveWholeFile(path, image.data(), image.size());
  // Here alone the entries survive a failure, so the caller can save again to another path.
  if (saved == platform::FileNotCreated) return false;
  ResetHeader();
  return saved == platform::FileSaved;
}

bool MoFile::Load(const std::string& path) {
  std::vector<uint8_t> image;
  if (platform::ReadWholeFile(path, kMaxContainerFileBytes, &image) != platform::WholeFileOk) {
    ResetHeader();
    return false;
  }
  return LoadBytes(image.data(), image.size());
}

bool MoFile::LoadBytes(const uint8_t* bytes, size_t size) {
  // At least one descriptor is required, so a saved container without entries (512 bytes) does not
  // load.
  if (!bytes || size < static_cast<size_t>(kMoMinFileSize)) {
    ResetHeader();
    return false;
  }
  // Both members are filled before the check because Validate works on them; a refusal then resets
  // the header.
  std::memcpy(&header_, bytes, sizeof header_);
  data_.assign(bytes + kMoHeaderSize, bytes + size);
  if (!Validate()) {
    ResetHeader();
    return false;
  }
  return true;
}

// Version texts, entry count, offsets and payload lengths are not compared with anything here;
// they only enter the sum.
bool MoFile::Validate() const {
  if (!FieldTextMatches(header_.magic, sizeof header_.magic, kMagic) ||
      !FieldTextMatches(header_.deviceTag, sizeof header_.deviceTag, kDeviceTag) ||
      !FieldTextMatches(header_.fileType, sizeof header_.fileType, kFileType)) {
    return false;
  }
  uint64_t sum = HeaderSum(header_) + MoByteSum(data_.data(), data_.size());
  return sum == header_.checksum;
}

uint32_t MoFile::EntryCount() const { return header_.entryCount; }

uint32_t MoFile::EntriesToWalk() const {
  return header_.entryCount < kMoMaxEntries ? header_.entryCount : kMoMaxEntries;
}

bool MoFile::IsValidIndex(uint32_t index) const {
  // The count comes from the file and may exceed 52, so the second test keeps the read below
  // inside the offset table.
  if (index >= header_.entryCount || index >= kMoMaxEntries) return false;
  uint64_t offset = header_.entryOffsets[index];
  uint64_t fileSize = data_.size() + kMoHeaderSize;
  // Subtracting after the offset <= fileSize test cannot wrap, whereas adding 128 to a huge offset
  // could. In a 640-byte file offset 512 leaves 128 bytes and passes; 513 leaves 127 and fails.
  return offset >= kMoHeaderSize && offset <= fileSize &&
         fileSize - offset >= kMoDescriptorSize;
}

const MoEntryDescriptor* MoFile::DescriptorAt(uint32_t index) const {
  if (!IsValidIndex(index)) return nullptr;
  // data_ begins at file byte 512, hence the subtraction. The pointer goes stale with the next
  // load; the packed struct may sit at an odd address.
  return reinterpret_cast<const MoEntryDescriptor*>(data_.data() +
                                                    (header_.entryOffsets[index] - kMoHeaderSize));
}

std::string MoFile::EntryName(uint32_t index) const {
  const MoEntryDescriptor* d = DescriptorAt(index);
  if (!d) return {};
  size_t n = 0;
  while (n < sizeof d->name && d->name[n] != 0) ++n;
  return std::string(d->name, n);
}

bool MoFile::EntryLabel(uint32_t index, uint8_t* dst25) const {
  const MoEntryDescriptor* d = DescriptorAt(index);
  if (!d || !dst25) return false;
  std::memcpy(dst25, d->label, kMoLabelReadSize);
  return true;
}

uint32_t MoFile::PayloadLength(uint32_t index) const {
  const MoEntryDescriptor* d = DescriptorAt(index);
  if (!d) return 0;
  uint64_t start = header_.entryOffsets[index] - kMoHeaderSize + kMoDescriptorSize;
  // Cannot go below zero, since a valid index has its whole descriptor inside the file.
  uint64_t available = data_.size() - start;
  return d->payloadLength <= available ? d->payloadLength : 0;
}

bool MoFile::CopyPayload(uint32_t index, uint8_t* dst, uint32_t count) const {
  if (!dst) return false;
  const MoEntryDescriptor* d = DescriptorAt(index);
  if (!d || count > d->payloadLength) return false;
  uint64_t start = header_.entryOffsets[index] - kMoHeaderSize + kMoDescriptorSize;
  // The whole stated payload must lie in the file, even when the caller asks for only its first
  // bytes.
  if (d->payloadLength > data_.size() - start) return false;
  std::memcpy(dst, data_.data() + start, count);
  return true;
}
