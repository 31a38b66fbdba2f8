#pragma once
// The editor's one WAV class. Impulse responses: Load reads a whole file
// (at most kMaxIrWavFileBytes) and ConvertIr turns its first channel into
// blocks of 512 signed 24-bit samples at 44.1 kHz. Looper audio: g_WavFile
// streams a looper file (at most kMaxLooperFileBytes) through its own read
// and write files and header image. Both readers find the format and the
// data chunk with WalkWaveChunks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs/streamed_file.h"

constexpr int kWavHeaderSize = 44;
constexpr int kRiffHeaderSize = 12;  // "RIFF", its size, "WAVE"
constexpr int kWavTitleSize = 26;
constexpr int kIrBlockSize = 512;
constexpr int kIrStageBlock = 1120;

#pragma pack(push, 1)
struct WavHeader {
  char riffTag[4];          // +0   "RIFF"
  uint32_t riffSize;        // +4
  char waveTag[4];          // +8   "WAVE"
  char fmtTag[4];           // +12  "fmt "
  uint32_t fmtSize;         // +16
  uint16_t formatTag;       // +20  1 PCM
  uint16_t channels;        // +22
  uint32_t sampleRate;      // +24
  uint32_t bytesPerSecond;  // +28
  uint16_t blockAlign;      // +32
  uint16_t bitsPerSample;   // +34
  char dataTag[4];          // +36  "data"
  uint32_t dataSize;        // +40
};
#pragma pack(pop)

static_assert(sizeof(WavHeader) == kWavHeaderSize);
static_assert(offsetof(WavHeader, riffSize) == 4);
static_assert(offsetof(WavHeader, waveTag) == 8);
static_assert(offsetof(WavHeader, fmtTag) == 12);
static_assert(offsetof(WavHeader, fmtSize) == 16);
static_assert(offsetof(WavHeader, formatTag) == 20);
static_assert(offsetof(WavHeader, channels) == 22);
static_assert(offsetof(WavHeader, sampleRate) == 24);
static_assert(offsetof(WavHeader, bytesPerSecond) == 28);
static_assert(offsetof(WavHeader, blockAlign) == 32);
static_assert(offsetof(WavHeader, bitsPerSample) == 34);
static_assert(offsetof(WavHeader, dataTag) == 36);
static_assert(offsetof(WavHeader, dataSize) == 40);

// Where the chunks of a WAVE file stand (offsets of their 8-byte headers).
struct WaveChunks {
  uint64_t fmt = 0;  // the first "fmt " chunk
  uint64_t data = 0;
  uint32_t dataSize = 0;  // as the data chunk's header gives it
};
// Reads the 8-byte chunk header at offset of a source; false when it cannot.
using WaveChunkReader = bool (*)(void* source, uint64_t offset, uint8_t* header);
// Walks the chunks of a file of fileSize bytes from the first one after the
// RIFF header, each by its size (a chunk of odd size followed by its pad
// byte), up to the "data" chunk, never by searching the bytes for a tag.
// True when a "fmt " chunk comes before the "data" chunk.
bool WalkWaveChunks(WaveChunkReader read, void* source, uint64_t fileSize, WaveChunks* chunks);

// RIFF/WAVE/fmt/data tags, format size 0, PCM, 2 channels, 44100 Hz,
// 264600 bytes a second, block align 6, 24 bits, data size 0.
WavHeader DefaultWavHeader();

// Whether the looper file at path is whole as its writer finished it,
// judged by the looper reader's own walk of its chunks over the whole file
// (however many bytes of tags stand before the audio): "RIFF" and "WAVE",
// a RIFF size that is written (not 0xFFFFFFFF, a writer's mark of a size
// still to come) and spans the file to its last byte, a format chunk of
// the unit's looper format before a data chunk whose size is written,
// counts whole frames and lies inside the file. A file a writer left
// unfinished (its sizes never written, or its end cut off by a full disk)
// is not, nor is a file of any other format, nor anything but a regular
// file.
bool LooperFileFinished(const std::string& path);

// WavFile::OpenForRead results.
enum WavOpenResult : int {
  WavOpenOk = 0,
  WavOpenCannotOpen = -1,
  WavOpenBadFormat = -2,
  WavOpenNoPath = -10,
};

class WavFile {
 public:
  WavFile();
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // ---- impulse responses ----
  // Reads the whole file (UTF-16 path); 1 when accepted.
  int Load(const std::u16string& path);
  // The checks of Load on a file image; title is the file's base name (its
  // UserFileTitle becomes Title()).
  int LoadBytes(const uint8_t* bytes, size_t size, const std::u16string& title);
  // blocks x 512 samples (low 24 bits, top 8 zero) into dst; 0 when not
  // loaded or the format is not supported (dst untouched). The format tag
  // decides the coding: integer PCM (8-bit unsigned, 16, 24, 32-bit signed)
  // or 32-bit IEEE float, plain or WAVE_FORMAT_EXTENSIBLE; a file without a
  // whole sample frame, or whose block align is not channels x the bytes of
  // its sample container, is not supported either.
  int ConvertIr(int32_t* dst, uint32_t blocks);
  const char* Title() const { return title_; }
  uint32_t FrameCount() const { return frameCount_; }

  // ---- looper files ----
  uint32_t GetDataSize() const { return header_.dataSize; }
  uint32_t DataOffset() const { return dataOffset_; }
  const std::string& Path() const { return path_; }
  // CloseFiles, then stores the path (UTF-8).
  void SetPath(const std::string& path);
  // Closes the read file and the write file where open and clears the
  // path. A write file not finished by FinishWrite is dropped: the file at
  // the path stays as it was.
  void CloseFiles();
  // Starts the write file: a temporary file beside the path, which
  // FinishWrite puts in its place.
  bool OpenForWrite();
  // Opens the path for reading only. WavOpenResult; on success the read
  // file stands at the first sample of the data chunk. Only the unit's
  // looper format (integer PCM, 2 channels, 44.1 kHz, 24 bits in 6-byte
  // frames) with at least one frame opens; anything else is
  // WavOpenBadFormat.
  int OpenForRead();
  // Writes the header of a 16-byte format chunk (formatSize above 16 is
  // refused) at the start of the write file, opening it when needed.
  bool WriteHeader(uint32_t formatSize, uint16_t channels, uint32_t sampleRate,
                   uint16_t bitsPerSample, uint32_t dataLength);
  // which 0: the read file, 1: the write file, to the data offset.
  bool SeekData(int which);
  // The read file to offset bytes into the audio data.
  bool SeekAudio(uint32_t offset);
  // Up to count audio bytes of the read file (never past the data); -1 when
  // the read file is not open.
  int32_t ReadData(uint8_t* dst, int32_t count);
  // Appends bytes to the write file.
  bool AppendData(const uint8_t* bytes, int32_t count);
  // The write file, flushed and closed, replaces the file at the path.
  // False when that fails or a write failed before (the file at the path is
  // then as it was); the write file is closed either way.
  bool FinishWrite();
  bool ReadFileOpen() const { return readFile_ != nullptr; }
  bool WriteFileOpen() const { return writeFile_.IsOpen(); }

 private:
  int loaded_ = 0;
  std::vector<uint8_t> raw_;
  uint32_t frameCount_ = 0;
  size_t firstSample_ = 0;  // offsets into raw_
  size_t fmtChunk_ = 0;
  size_t dataChunk_ = 0;
  char title_[kWavTitleSize];
  WavHeader header_;
  platform::StreamedFile writeFile_;
  FILE* readFile_ = nullptr;
  uint32_t dataOffset_ = 0;
  std::string path_;
};

// The looper's WAV file.
extern WavFile g_WavFile;

// One 32-bit float sample as a 24-bit pattern: exactly +-1.0 (and, beyond
// them, any larger magnitude) become +-0.999999; NaN gives 0.
int32_t FloatToInt24(float x);
