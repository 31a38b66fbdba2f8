/*
 * Finds the firmware file for a device, loads it whole and hands out its header and numbered
 * sections. FindFirmwareFile picks a name by device prefix and version; Load reads a file and
 * passes its bytes to LoadBytes, which checks tag and layout. Locate does the offset work for both
 * the layout check and the section getters, and checks the bounds anew on each call. LoadBytes
 * keeps the bytes even when it returns 0, so callers must go by that result before they use the
 * getters.
 */
#include "launcher/firmware_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "catalogue/text_codec.h"
#include "platform/fs/program_folder.h"
#include "platform/fs/whole_file.h"

// Nine characters and the closing zero; CheckTag compares only the nine.
const char g_FirmwareTag[10] = "Tavel_TAG";

namespace {

// Reads the lowest byte first: 34 12 00 00 in hex gives 0x1234. Going byte by byte allows offsets
// that are not aligned, such as the header fields at 9, 13 and 17.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// An empty prefix matches every name.
bool StartsWithIgnoreCase(const std::u16string& name, const std::u16string& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(name[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

bool EndsWithIgnoreCase(const std::u16string& name, const std::u16string& suffix) {
  if (name.size() < suffix.size()) return false;
  // The size test above keeps this subtraction from wrapping below zero.
  size_t at = name.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i) {
    if (LowerAscii(name[at + i]) != LowerAscii(suffix[i])) return false;
  }
  return true;
}

// The version character at pos of the name without its ".mr"; 0 (below
// every character) past the end, so a name too short for its version
// counts as the oldest.
char16_t VersionChar(const std::u16string& name, size_t pos) {
  size_t stem = EndsWithIgnoreCase(name, u".mr") ? name.size() - 3 : name.size();
  return pos < stem ? name[pos] : u'\0';
}

// This offset counts from the start of the file; the three field offsets below count from the
// start of a section header.
constexpr size_t kSectionCountAt = 47;
constexpr size_t kNextHeaderField = 13;
constexpr size_t kDataPositionField = 9;
constexpr size_t kDataLengthField = 17;

}  // namespace

// Compares three single characters of the version, the leading one first. For a device name of 3
// the places are 5, 7 and 9: ABC_V1.3.0.mr beats ABC_V1.2.9.mr at place 7, and place 9 is not
// looked at. On a full tie the earlier name stays. An empty list gives -1.
int ChooseFirmwareFile(const std::vector<std::u16string>& names, size_t nameLength) {
  if (names.empty()) return -1;
  int choice = 0;
  for (size_t i = 1; i < names.size(); ++i) {
    const std::u16string& best = names[static_cast<size_t>(choice)];
    const std::u16string& candidate = names[i];
    for (size_t pos : {nameLength + 2, nameLength + 4, nameLength + 6}) {
      char16_t b = VersionChar(best, pos);
      char16_t c = VersionChar(candidate, pos);
      if (c > b) {
        choice = static_cast<int>(i);
        break;
      }
      if (c < b) break;
    }
  }
  return choice;
}

std::u16string FirmwareFolder() { return Utf8ToUtf16(platform::BesideProgram("Firmware/")); }

// Gives the bare file name, without the folder. When the folder cannot be opened or no name fits,
// it returns false and leaves *fileName as it was.
bool FindFirmwareFile(const uint8_t* deviceName, std::u16string* fileName) {
  size_t n = FixedNameLength(deviceName, 31);
  std::u16string prefix = AnsiToWide(std::string_view(reinterpret_cast<const char*>(deviceName), n));
  std::error_code ec;
  std::filesystem::directory_iterator it(std::filesystem::path(Utf16ToUtf8(FirmwareFolder())), ec);
  if (ec) return false;
  std::vector<std::u16string> names;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_directory(ec)) continue;
    std::u16string name = Utf8ToUtf16(it->path().filename().string());
    if (StartsWithIgnoreCase(name, prefix) && EndsWithIgnoreCase(name, u".mr")) {
      names.push_back(name);
    }
  }
  int choice = ChooseFirmwareFile(names, n);
  if (choice < 0) return false;
  *fileName = names[static_cast<size_t>(choice)];
  return true;
}

int FirmwareFile::Load(const std::u16string& path) {
  std::vector<uint8_t> bytes;
  // Nothing is allocated or read for a file too large to be firmware, and
  // nothing waits on a name that is no regular file.
  const int read = platform::ReadWholeFile(Utf16ToUtf8(path), kMaxFirmwareFileSize, &bytes);
  // A file that cannot be opened leaves the earlier contents in place; any other failed read
  // empties the buffer below.
  if (read == platform::WholeFileCannotOpen) return 0;
  loaded_ = true;
  buffer_.clear();
  if (read != platform::WholeFileOk) return 0;
  return LoadBytes(std::move(bytes));
}

int FirmwareFile::LoadBytes(std::vector<uint8_t> bytes) {
  // Set before the checks, because CheckTag and Locate refuse to work while it is false.
  loaded_ = true;
  buffer_ = std::move(bytes);
  if (buffer_.size() > static_cast<size_t>(kMaxFirmwareFileSize)) return 0;
  if (!CheckTag() || !LayoutValid()) return 0;
  return static_cast<int>(buffer_.size());
}

bool FirmwareFile::CheckTag() const {
  return loaded_ && buffer_.size() >= 9 && std::memcmp(buffer_.data(), g_FirmwareTag, 9) == 0;
}

// The destination must have room for kFirmwareHeaderSize bytes; on a return of 0 nothing is
// written to it.
int FirmwareFile::GetFileHeader(uint8_t* destination) const {
  if (!loaded_ || buffer_.size() < static_cast<size_t>(kFirmwareHeaderSize)) return 0;
  std::memcpy(destination, buffer_.data(), kFirmwareHeaderSize);
  return kFirmwareHeaderSize;
}

// Sections count from 1. The first header has a fixed place, and each header holds the file offset
// of the next, so section 3 is reached by the link in header 1 and then the one in header 2. The
// outputs are written only on success.
bool FirmwareFile::Locate(int n, size_t* headerAt, size_t* dataAt, size_t* dataLength) const {
  if (!loaded_ || buffer_.size() < static_cast<size_t>(kFirmwareHeaderSize)) return false;
  // The count is a signed byte: 200 reads as -56, and then no section number is accepted.
  int count = static_cast<int8_t>(buffer_[kSectionCountAt]);
  if (n < 1 || n > count) return false;
  const size_t size = buffer_.size();
  size_t at = kFirstSectionHeaderAt;
  if (n > 1) {
    if (at + kSectionHeaderSize > size) return false;
    at = ReadU32(&buffer_[at + kNextHeaderField]);
    for (int link = 1; link < n - 1; ++link) {
      // Testing at against size first keeps size - at from wrapping; the same form is used for the
      // data below.
      if (at > size || size - at < static_cast<size_t>(kSectionHeaderSize)) return false;
      at = ReadU32(&buffer_[at + kNextHeaderField]);
    }
  }
  if (at > size || size - at < static_cast<size_t>(kSectionHeaderSize)) return false;
  size_t length = ReadU32(&buffer_[at + kDataLengthField]);
  size_t data;
  if (n == 1) {
    data = kFirstSectionDataAt;
  } else {
    uint32_t position = ReadU32(&buffer_[at + kDataPositionField]);
    // Stored positions count from 1, so 1001 means offset 1000. A 0 would wrap when 1 is taken
    // off.
    if (position == 0) return false;
    data = position - 1;
  }
  if (data > size || size - data < length) return false;
  *headerAt = at;
  *dataAt = data;
  *dataLength = length;
  return true;
}

bool FirmwareFile::LayoutValid() const {
  if (buffer_.size() < static_cast<size_t>(kFirmwareHeaderSize)) return false;
  int count = static_cast<int8_t>(buffer_[kSectionCountAt]);
  // A file without sections holds no firmware; an update with it would
  // only tell the unit to start and end.
  if (count < 1) return false;
  // The count can reach 127, the top of a signed byte, so kMaxSectionCount must not be smaller
  // than that.
  size_t headers[kMaxSectionCount];
  for (int n = 1; n <= count; ++n) {
    size_t headerAt, dataAt, length;
    if (!Locate(n, &headerAt, &dataAt, &length)) return false;
    // Data must fill whole blocks; a length of 0 passes.
    if (length % kFirmwareBlockSize != 0) return false;
    // A chain that comes back to a header it has passed would send that
    // section again in place of the ones the count promises.
    for (int k = 0; k < n - 1; ++k) {
      if (headers[k] == headerAt) return false;
    }
    headers[n - 1] = headerAt;
  }
  return true;
}

int FirmwareFile::GetSectionHeader(int n, uint8_t* destination) const {
  size_t headerAt, dataAt, length;
  if (!Locate(n, &headerAt, &dataAt, &length)) return 0;
  std::memcpy(destination, &buffer_[headerAt], kSectionHeaderSize);
  return kSectionHeaderSize;
}

// The destination must hold the section's full length. A return of 0 can mean an empty section as
// well as one that was not found.
int FirmwareFile::GetSectionData(int n, uint8_t* destination) const {
  size_t headerAt, dataAt, length;
  if (!Locate(n, &headerAt, &dataAt, &length)) return 0;
  // An empty section may start right at the end of the buffer, where taking the address of an
  // element would be out of range.
  if (length > 0) std::memcpy(destination, &buffer_[dataAt], length);
  return static_cast<int>(length);
}
