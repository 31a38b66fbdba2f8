#include "files/wav_file.h"

#include <cmath>
#include <cstring>

#include "catalogue/text_codec.h"
#include "files/file_bounds.h"
#include "files/nr_file.h"
#include "platform/fs/whole_file.h"

WavFile g_WavFile;

namespace {

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool TagIs(const void* bytes, const char* tag) { return std::memcmp(bytes, tag, 4) == 0; }

// The image of a whole file in memory as a source of chunk headers.
struct MemoryImage {
  const uint8_t* bytes;
  size_t size;
};
bool ReadMemoryHeader(void* source, uint64_t offset, uint8_t* header) {
  const MemoryImage* image = static_cast<const MemoryImage*>(source);
  if (offset > image->size || image->size - offset < 8) return false;
  std::memcpy(header, image->bytes + offset, 8);
  return true;
}

// An open file as a source of chunk headers.
bool ReadFileHeader(void* source, uint64_t offset, uint8_t* header) {
  FILE* f = static_cast<FILE*>(source);
  return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(header, 1, 8, f) == 8;
}

// Format tags, and the bytes of a format chunk (after its 8-byte header)
// that each needs: 16 up to the bits per sample, 40 for an extensible
// chunk, whose sub-format GUID stands at 24.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kPlainFormatBytes = 16;
constexpr size_t kExtensibleFormatBytes = 40;
constexpr size_t kSubFormatAt = 24;
// A sub-format GUID after its two-byte format code:
// {0000cccc-0000-0010-8000-00AA00389B71} as the file stores it.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

enum SampleCoding { CodingUnknown, CodingPcm, CodingFloat };

// How the samples of a format chunk are coded: tag 1 integer PCM, 3 IEEE
// float, 0xFFFE the one of those its sub-format names. CodingUnknown for
// any other tag or sub-format and for a chunk shorter than its tag needs.
// format: the chunk's bytes after its header, of which present lie in the
// file; size: the size the chunk's header gives.
SampleCoding CodingOf(const uint8_t* format, size_t present, uint32_t size) {
  if (size < kPlainFormatBytes || present < kPlainFormatBytes) return CodingUnknown;
  uint16_t tag = GetU16(format);
  if (tag == kFormatExtensible) {
    if (size < kExtensibleFormatBytes || present < kExtensibleFormatBytes ||
        std::memcmp(format + kSubFormatAt + 2, kSubFormatTail, sizeof kSubFormatTail) != 0) {
      return CodingUnknown;
    }
    tag = GetU16(format + kSubFormatAt);
  }
  if (tag == kFormatPcm) return CodingPcm;
  if (tag == kFormatFloat) return CodingFloat;
  return CodingUnknown;
}

// Whether the sample frame that a format chunk declares (its block align)
// is the one its samples fill: channels x the bits per sample rounded up to
// whole bytes (in an extensible chunk the bits per sample are the
// container's, its valid bits may be fewer). A file that declares any other
// frame would be read in the wrong steps: 24-bit samples in 4-byte frames,
// read 3 bytes at a time, are noise. format: the chunk's 16 format bytes.
bool BlockAlignMatches(const uint8_t* format) {
  const uint32_t channels = GetU16(format + 2);
  const uint32_t bits = GetU16(format + 14);
  return GetU16(format + 12) == channels * ((bits + 7) / 8);
}

// The looper's audio as the unit takes it: integer PCM, 2 channels,
// 44.1 kHz, 24 bits in 6-byte frames.
constexpr uint32_t kLooperFrameBytes = 6;
bool IsLooperFormat(const uint8_t* format, size_t present, uint32_t size) {
  return CodingOf(format, present, size) == CodingPcm && GetU16(format + 2) == 2 &&
         GetU32(format + 4) == 44100 && GetU16(format + 14) == 24 && BlockAlignMatches(format);
}

// What the looper reader finds in a file by one walk of its chunks over
// the whole file: the RIFF chunk's size, where the chunks stand, and the
// format chunk's header with its format bytes (up to the 40 of an
// extensible chunk, as many as the file holds).
struct LooperLayout {
  uint32_t riffSize = 0;
  WaveChunks chunks;
  uint8_t format[8 + kExtensibleFormatBytes] = {};
};

// The layout of the open file f of fileSize bytes; true when it is a WAVE
// file whose format chunk, before its data chunk, is the unit's looper
// format.
bool ReadLooperLayout(FILE* f, uint64_t fileSize, LooperLayout* layout) {
  uint8_t riff[kRiffHeaderSize];
  if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(riff, 1, sizeof riff, f) != sizeof riff ||
      !TagIs(riff, "RIFF") || !TagIs(riff + 8, "WAVE")) {
    return false;
  }
  layout->riffSize = GetU32(riff + 4);
  if (!WalkWaveChunks(ReadFileHeader, f, fileSize, &layout->chunks)) return false;
  if (std::fseek(f, static_cast<long>(layout->chunks.fmt), SEEK_SET) != 0) return false;
  const size_t present = std::fread(layout->format, 1, sizeof layout->format, f);
  return present >= 8 && IsLooperFormat(layout->format + 8, present - 8, GetU32(layout->format + 4));
}

constexpr float kFullScale = 8388608.0f;
constexpr float kNearOne = 0.999999f;

// Input frames per block of 512 and the resampling step of a rate; false
// for an unsupported rate.
bool RateInfo(uint32_t rate, uint32_t* k, float* step) {
  switch (rate) {
    case 44100: *k = 512; *step = 1.0f; return true;
    case 48000: *k = 560; *step = 1.088f; return true;
    case 88200: *k = 1025; *step = 2.0f; return true;
    case 96000: *k = 1120; *step = 2.177f; return true;
    default: return false;
  }
}

}  // namespace

int32_t FloatToInt24(float x) {
  if (std::isnan(x)) return 0;
  if (x >= 1.0f) x = kNearOne;
  if (x <= -1.0f) x = -kNearOne;
  int32_t v = static_cast<int32_t>(x * kFullScale);
  return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFFFFu);
}

bool WalkWaveChunks(WaveChunkReader read, void* source, uint64_t fileSize, WaveChunks* chunks) {
  *chunks = WaveChunks();
  uint64_t at = kRiffHeaderSize;
  uint8_t header[8];
  while (at <= fileSize && fileSize - at >= 8) {
    if (!read(source, at, header)) return false;
    const uint32_t size = GetU32(header + 4);
    if (TagIs(header, "data")) {
      chunks->data = at;
      chunks->dataSize = size;
      return chunks->fmt != 0;
    }
    if (TagIs(header, "fmt ") && chunks->fmt == 0) chunks->fmt = at;
    at += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return false;
}

bool LooperFileFinished(const std::string& path) {
  constexpr uint32_t kSizeToCome = 0xFFFFFFFFu;
  uint64_t fileSize = 0;
  FILE* f = platform::OpenRegularFileForRead(path, &fileSize);
  if (!f) return false;
  LooperLayout layout;
  const bool read = ReadLooperLayout(f, fileSize, &layout);
  const bool closed = std::fclose(f) == 0;
  if (!read || !closed) return false;
  if (layout.riffSize == kSizeToCome || uint64_t{layout.riffSize} + 8 != fileSize) return false;
  const uint64_t dataSize = layout.chunks.dataSize;
  return dataSize != kSizeToCome && dataSize % kLooperFrameBytes == 0 &&
         layout.chunks.data + 8 + dataSize <= fileSize;
}

WavHeader DefaultWavHeader() {
  WavHeader h;
  std::memcpy(h.riffTag, "RIFF", 4);
  h.riffSize = 0;
  std::memcpy(h.waveTag, "WAVE", 4);
  std::memcpy(h.fmtTag, "fmt ", 4);
  h.fmtSize = 0;
  h.formatTag = 1;
  h.channels = 2;
  h.sampleRate = 44100;
  h.bytesPerSecond = 264600;
  h.blockAlign = 6;
  h.bitsPerSample = 24;
  std::memcpy(h.dataTag, "data", 4);
  h.dataSize = 0;
  return h;
}

WavFile::WavFile() : header_(DefaultWavHeader()) { std::memset(title_, ' ', 25); title_[25] = 0; }

WavFile::~WavFile() { CloseFiles(); }

// ---- impulse responses --------------------------------------------------

int WavFile::Load(const std::u16string& path) {
  raw_.clear();
  loaded_ = 0;
  std::vector<uint8_t> bytes;
  if (platform::ReadWholeFile(Utf16ToUtf8(path), kMaxIrWavFileBytes, &bytes) != platform::WholeFileOk) return 0;
  return LoadBytes(bytes.data(), bytes.size(), SplitFileName(path));
}

int WavFile::LoadBytes(const uint8_t* bytes, size_t size, const std::u16string& title) {
  raw_.clear();
  loaded_ = 0;
  if (!bytes || size < 32) return 0;
  if (!TagIs(bytes, "RIFF") || !TagIs(bytes + 8, "WAVE")) return 0;
  MemoryImage image{bytes, size};
  WaveChunks chunks;
  if (!WalkWaveChunks(ReadMemoryHeader, &image, size, &chunks)) return 0;
  const size_t fmt = static_cast<size_t>(chunks.fmt);
  const size_t data = static_cast<size_t>(chunks.data);
  if (fmt + 24 > size) return 0;  // the 16 format bytes lie in the file
  raw_.assign(bytes, bytes + size);
  UserFileTitle(title, title_);
  title_[kUserFileTitleMax] = 0;
  fmtChunk_ = fmt;
  dataChunk_ = data;
  firstSample_ = data + 8;
  uint32_t dataSize = chunks.dataSize;
  if (dataSize > size - firstSample_) dataSize = static_cast<uint32_t>(size - firstSample_);
  uint32_t channels = GetU16(bytes + fmt + 10);
  uint32_t bits = GetU16(bytes + fmt + 22);
  uint32_t frameSize = bits / 8 * channels;
  frameCount_ = frameSize ? dataSize / frameSize : 0;
  loaded_ = 1;
  return 1;
}

int WavFile::ConvertIr(int32_t* dst, uint32_t blocksArg) {
  if (!loaded_ || !dst) return 0;
  const uint32_t blocks = blocksArg & 0xFFFFu;
  const uint8_t* fmt = raw_.data() + fmtChunk_;
  uint32_t k = 0;
  float step = 1.0f;
  if (!RateInfo(GetU32(fmt + 12), &k, &step)) return 0;
  const uint32_t channels = GetU16(fmt + 10);
  const uint32_t bits = GetU16(fmt + 22);
  if (channels != 1 && channels != 2) return 0;
  // Integer PCM of 8 (unsigned), 16, 24 or 32 bits, or 32-bit float; the
  // format tag decides, never the depth alone.
  const SampleCoding coding = CodingOf(fmt + 8, raw_.size() - fmtChunk_ - 8, GetU32(fmt + 4));
  const bool readable = (coding == CodingPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                        (coding == CodingFloat && bits == 32);
  if (!readable || !BlockAlignMatches(fmt + 8)) return 0;
  // A file without a whole sample frame holds no impulse response.
  if (frameCount_ == 0) return 0;
  const uint32_t sampleBytes = bits / 8;
  const uint32_t stride = sampleBytes * channels;

  std::vector<int32_t> stage(static_cast<size_t>(blocks) * kIrStageBlock, 0);
  const uint32_t wanted = blocks * k;
  const uint32_t n = frameCount_ < wanted ? frameCount_ : wanted;
  const uint8_t* samples = raw_.data() + firstSample_;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = samples + static_cast<size_t>(i) * stride;
    int32_t v = 0;
    switch (bits) {
      case 8: v = static_cast<int32_t>((static_cast<uint32_t>(p[0] - 128) * 65536u) & 0xFFFFFFu); break;
      case 16: v = p[1] * 65536 + p[0] * 256; break;
      case 24: v = p[0] + p[1] * 256 + p[2] * 65536; break;
      case 32:
        if (coding == CodingFloat) {
          float x;
          std::memcpy(&x, p, 4);
          v = FloatToInt24(x);
        } else {
          v = static_cast<int32_t>(GetU32(p) >> 8);  // the top 24 bits
        }
        break;
    }
    stage[i] = v;
  }

  const uint32_t outCount = blocks * kIrBlockSize;
  if (k == kIrBlockSize) {
    for (uint32_t i = 0; i < outCount; ++i) dst[i] = stage[i];
    return 1;
  }
  const uint32_t inCount = blocks * k;
  std::vector<float> in(inCount);
  for (uint32_t i = 0; i < inCount; ++i) {
    int32_t s = stage[i];
    if (s & 0x800000) s -= 0x1000000;
    in[i] = static_cast<float>(s) / kFullScale;
  }
  std::vector<float> out(outCount, 0.0f);
  if (outCount) out[0] = in[0];
  uint32_t j = 1;
  float frac = 0.0f;
  for (uint32_t i = 1; i < outCount; ++i) {
    frac = (step - 1.0f) + frac;
    while (frac >= 1.0f) {
      frac = frac - 1.0f;
      ++j;
    }
    const float a = j < inCount ? in[j] : in[inCount - 1];
    const float b = j + 1 < inCount ? in[j + 1] : a;
    out[i] = (b - a) * frac + a;
    ++j;
  }
  for (uint32_t i = 0; i < outCount; ++i) dst[i] = FloatToInt24(out[i]);
  return 1;
}

// ---- looper files -------------------------------------------------------

void WavFile::CloseFiles() {
  writeFile_.Discard();
  if (readFile_) std::fclose(readFile_);
  readFile_ = nullptr;
  path_.clear();
}

void WavFile::SetPath(const std::string& path) {
  CloseFiles();
  path_ = path;
}

bool WavFile::OpenForWrite() {
  if (path_.empty()) return false;
  return writeFile_.Open(path_);
}

int WavFile::OpenForRead() {
  if (path_.empty()) return WavOpenNoPath;
  if (readFile_) std::fclose(readFile_);
  readFile_ = std::fopen(path_.c_str(), "rb");
  if (!readFile_) return WavOpenCannotOpen;
  auto bad = [this] {
    std::fclose(readFile_);
    readFile_ = nullptr;
    return WavOpenBadFormat;
  };
  if (std::fseek(readFile_, 0, SEEK_END) != 0) return bad();
  const long fileSize = std::ftell(readFile_);
  if (fileSize < 0 || static_cast<uint64_t>(fileSize) > kMaxLooperFileBytes) return bad();
  // The header image: the RIFF header, the format chunk's header and its
  // 16 format bytes, then the data chunk's header. The audio goes to the
  // unit as it stands, so it must be the unit's own format.
  LooperLayout layout;
  uint8_t* image = reinterpret_cast<uint8_t*>(&header_);
  if (!ReadLooperLayout(readFile_, static_cast<uint64_t>(fileSize), &layout) ||
      !ReadFileHeader(readFile_, layout.chunks.data, image + offsetof(WavHeader, dataTag))) {
    return bad();
  }
  std::memcpy(header_.riffTag, "RIFF", 4);
  header_.riffSize = layout.riffSize;
  std::memcpy(header_.waveTag, "WAVE", 4);
  std::memcpy(image + offsetof(WavHeader, fmtTag), layout.format,
              offsetof(WavHeader, dataTag) - offsetof(WavHeader, fmtTag));
  dataOffset_ = static_cast<uint32_t>(layout.chunks.data + 8);
  const uint64_t available = static_cast<uint64_t>(fileSize) - dataOffset_;
  if (header_.dataSize > available) header_.dataSize = static_cast<uint32_t>(available);
  if (header_.dataSize < kLooperFrameBytes) return bad();  // no audio to send
  if (std::fseek(readFile_, static_cast<long>(dataOffset_), SEEK_SET) != 0) return bad();
  return WavOpenOk;
}

bool WavFile::WriteHeader(uint32_t formatSize, uint16_t channels, uint32_t sampleRate,
                          uint16_t bitsPerSample, uint32_t dataLength) {
  if (formatSize > 16) return false;
  if (!writeFile_.IsOpen() && !OpenForWrite()) return false;
  WavHeader h = DefaultWavHeader();
  h.riffSize = dataLength + formatSize + 20;
  h.fmtSize = formatSize;
  h.formatTag = 1;
  h.channels = channels;
  h.sampleRate = sampleRate;
  h.bytesPerSecond = static_cast<uint32_t>(static_cast<uint64_t>(bitsPerSample) * sampleRate * channels / 8);
  h.blockAlign = static_cast<uint16_t>(bitsPerSample * channels / 8);
  h.bitsPerSample = bitsPerSample;
  h.dataSize = dataLength;
  header_ = h;
  dataOffset_ = formatSize + 28;
  return writeFile_.Seek(0) && writeFile_.Write(&h, formatSize + 28);
}

bool WavFile::SeekData(int which) {
  if (which == 1) return writeFile_.Seek(dataOffset_);
  if (which != 0 || !readFile_) return false;
  return std::fseek(readFile_, static_cast<long>(dataOffset_), SEEK_SET) == 0;
}

bool WavFile::SeekAudio(uint32_t offset) {
  if (!readFile_) return false;
  if (offset > header_.dataSize) offset = header_.dataSize;
  return std::fseek(readFile_, static_cast<long>(dataOffset_) + static_cast<long>(offset),
                    SEEK_SET) == 0;
}

int32_t WavFile::ReadData(uint8_t* dst, int32_t count) {
  if (!readFile_ || !dst || count < 0) return -1;
  const long at = std::ftell(readFile_);
  if (at < 0) return -1;
  const uint64_t end = static_cast<uint64_t>(dataOffset_) + header_.dataSize;
  uint64_t left = static_cast<uint64_t>(at) < end ? end - static_cast<uint64_t>(at) : 0;
  size_t n = static_cast<size_t>(count) < left ? static_cast<size_t>(count) : static_cast<size_t>(left);
  return static_cast<int32_t>(std::fread(dst, 1, n, readFile_));
}

bool WavFile::AppendData(const uint8_t* bytes, int32_t count) {
  if (!writeFile_.IsOpen() || (!bytes && count) || count < 0) return false;
  return writeFile_.Write(bytes, static_cast<size_t>(count));
}

bool WavFile::FinishWrite() { return writeFile_.Commit(); }
