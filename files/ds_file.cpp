/*
 * Reads and writes a DS file as one whole image. Save builds header and data in memory and hands
 * them over in a single call. Load fetches the file and passes it to LoadBytes, which splits it
 * into header_ and data_ and lets Accept check version and byte sum. Read gives out data only once
 * Accept has set loaded_.
 */
#include "files/ds_file.h"

#include <cstring>

#include "files/file_bounds.h"
#include "platform/fs/whole_file.h"

namespace {

const char kDsType[] = "DS/OD";
const char kDsVersion[] = "V1.0.0";

// True only for DsOk, so a caller can report and return in one statement; error may be null.
bool SetError(int* error, int code) {
  if (error) *error = code;
  return code == DsOk;
}

uint32_t ByteSum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

// The stored version text against "V1.0.0" as C strings, inside its field.
int CompareVersion(const char (&field)[7]) {
  // The field may fill its 7 bytes without a NUL; the zero eighth byte ends the text for strcmp.
  // The order is bytewise: "V1.0" sorts below "V1.0.0", "V1.0.1" above it.
  char text[8] = {};
  std::memcpy(text, field, sizeof field);
  return std::strcmp(text, kDsVersion);
}

}  // namespace

DsHeader NewDsHeader() {
  DsHeader h;
  std::memset(&h, 0, sizeof h);
  h.totalLength = kDsFileSize;
  // sizeof counts the closing NUL: 6 bytes of type, and 7 of version, which fill that field
  // exactly.
  std::memcpy(h.type, kDsType, sizeof kDsType);
  std::memcpy(h.version, kDsVersion, sizeof kDsVersion);
  return h;
}

DSFile::DSFile() : header_(NewDsHeader()) {}

bool DSFile::Accept(int* error) {
  if (CompareVersion(header_.version) > 0) return SetError(error, DsNewerVersion);
  if (ByteSum(data_.data(), data_.size()) != header_.dataSum) return SetError(error, DsBadSum);
  loaded_ = 1;
  return SetError(error, DsOk);
}

bool DSFile::Load(const std::string& path, int* error) {
  loaded_ = 0;
  if (path.empty()) return SetError(error, DsNoPath);
  std::vector<uint8_t> image;
  switch (platform::ReadWholeFile(path, kMaxDsFileBytes, &image)) {
    case platform::WholeFileOk: break;
    case platform::WholeFileCannotOpen: return SetError(error, DsCannotOpen);
    case platform::WholeFileTooLarge: return SetError(error, DsBadSize);
    default: return SetError(error, DsReadFailed);
  }
  // An empty image may have a null data(), which LoadBytes would report as DsNoPath; checked here,
  // it is DsBadSize.
  if (image.size() <= static_cast<size_t>(kDsHeaderSize)) return SetError(error, DsBadSize);
  if (!LoadBytes(image.data(), image.size(), error)) return false;
  path_ = path;
  return true;
}

bool DSFile::LoadBytes(const uint8_t* bytes, size_t size, int* error) {
  loaded_ = 0;
  if (!bytes) return SetError(error, DsNoPath);
  if (size <= static_cast<size_t>(kDsHeaderSize)) return SetError(error, DsBadSize);
  std::memcpy(&header_, bytes, sizeof header_);
  if (size != header_.totalLength) return SetError(error, DsBadSize);
  data_.assign(bytes + kDsHeaderSize, bytes + size);
  return Accept(error);
}

bool DSFile::Read(uint8_t* dst, int firstByte, uint32_t count, int* error) {
  if (!loaded_) return SetError(error, DsCannotOpen);
  // Added in 64 bits, so a large count cannot wrap. With 488 data bytes, firstByte 2 and count 488
  // reach byte 489 and are refused.
  if (firstByte < 1 || !dst ||
      static_cast<uint64_t>(data_.size()) < static_cast<uint64_t>(firstByte) + count - 1) {
    return SetError(error, DsOutOfRange);
  }
  std::memcpy(dst, data_.data() + (firstByte - 1), count);
  return SetError(error, DsOk);
}

bool DSFile::Save(const std::string& path, const uint8_t* data, int length, int* error) {
  if (path.empty()) return SetError(error, DsNoPath);
  if (!data) return SetError(error, DsNoData);
  DsHeader h = NewDsHeader();
  // A negative length counts as 0, and data beyond 1296 bytes is cut off.
  size_t used = length <= 0 ? 0 : static_cast<size_t>(length < kDsDataSize ? length : kDsDataSize);
  // The padding is zero and adds nothing, so this sum equals the one Accept takes over all 1296
  // bytes.
  h.dataSum = ByteSum(data, used);
  std::vector<uint8_t> image(kDsFileSize, 0);
  std::memcpy(image.data(), &h, sizeof h);
  if (used) std::memcpy(image.data() + kDsHeaderSize, data, used);
  switch (platform::SaveWholeFile(path, image.data(), image.size())) {
    case platform::FileSaved: return SetError(error, DsOk);
    case platform::FileNotCreated: return SetError(error, DsCannotOpen);
    default: return SetError(error, DsWriteFailed);
  }
}

bool DSFile::SplitPath(std::string* drive, std::string* dir, std::string* name,
                       std::string* ext) {
  if (path_.empty()) return false;
  size_t slash = path_.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  // The last dot splits the name, and is sought after the folder is cut off: "/a.b/c.ds" gives
  // "/a.b/", "c" and ".ds".
  size_t dot = file.find_last_of('.');
  std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : file.substr(dot);
  if (drive) drive->clear();
  if (dir) *dir = folder;
  if (name) *name = base;
  if (ext) *ext = extension;
  return true;
}
