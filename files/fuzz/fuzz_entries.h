#pragma once
// The bodies of the file parsers' fuzz targets, shared by the libFuzzer
// targets and by the test that replays their corpora on every compiler.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "files/capture_import.h"
#include "files/ds_file.h"
#include "files/looper_convert.h"
#include "files/mo_file.h"
#include "files/nr_file.h"
#include "files/preset_file.h"
#include "files/preset_file_name.h"
#include "files/preset_import.h"
#include "files/preset_normalize.h"
#include "files/wav_file.h"

inline void FuzzMoImage(const uint8_t* data, size_t size) {
  MoFile mo;
  if (!mo.LoadBytes(data, size)) return;
  std::vector<uint8_t> out(4608);
  uint8_t label[25];
  for (uint32_t i = 0; i < mo.EntryCount() && i < 64; ++i) {
    (void)mo.EntryName(i);
    (void)mo.EntryLabel(i, label);
    (void)mo.PayloadLength(i);
    for (uint32_t n : {0u, 1u, 2048u, 4096u, 4608u}) (void)mo.CopyPayload(i, out.data(), n);
  }
}

// The image as it comes, then with its checksum made right, so that the
// entry table and the entries behind the checksum are reached too.
inline void FuzzMoFile(const uint8_t* data, size_t size) {
  FuzzMoImage(data, size);
  if (size < static_cast<size_t>(kMoMinFileSize)) return;
  std::vector<uint8_t> fixed(data, data + size);
  const uint64_t sum = MoByteSum(fixed.data(), kMoChecksumOffset) +
                       MoByteSum(fixed.data() + kMoHeaderSize, size - kMoHeaderSize);
  std::memcpy(fixed.data() + kMoChecksumOffset, &sum, sizeof sum);
  FuzzMoImage(fixed.data(), fixed.size());
}

// A single-preset file image, and what the one-file import does with the
// preset and MERGE data it carries: normalised, the capture kind fixed up,
// the MERGE data spread into a store of its own.
inline void FuzzPresetImage(const uint8_t* data, size_t size) {
  auto file = std::make_unique<KV710_PresetFile>();
  int32_t error = 0;
  if (!file->LoadImage(data, size, &error)) return;
  auto record = std::make_unique<PresetRecord>();
  std::vector<uint8_t> merge(kMergeFlatSize);
  if (!file->CopyBytes(record.get(), 0, kPresetRecordSize)) __builtin_trap();
  if (!file->CopyBytes(merge.data(), kPresetRecordSize, kMergeFlatSize)) __builtin_trap();
  NormalizeImportedPreset(record.get(), merge.data(), true);
  CaptureKindFixUp(record.get());
  static const std::unique_ptr<MergeStore> store = std::make_unique<MergeStore>();
  std::memcpy(store->flat, merge.data(), kMergeFlatSize);
  store->ApplyAllToCurrent();
}

// The image as it comes, then with its data sum made right, so that the
// type and variant checks and the import behind them are reached too.
inline void FuzzPresetFile(const uint8_t* data, size_t size) {
  FuzzPresetImage(data, size);
  if (size != static_cast<size_t>(kPresetFileSize)) return;
  std::vector<uint8_t> fixed(data, data + size);
  uint32_t sum = 0;
  for (size_t i = kPresetFileHeaderSize; i < size; ++i) sum += fixed[i];
  std::memcpy(fixed.data() + kPresetFileSumOffset, &sum, sizeof sum);
  FuzzPresetImage(fixed.data(), fixed.size());
}

inline void FuzzDsImage(const uint8_t* data, size_t size) {
  DSFile ds;
  int error = 0;
  if (!ds.LoadBytes(data, size, &error)) return;
  std::vector<uint8_t> out(kDsDataSize);
  (void)ds.Read(out.data(), 1, kDsDataSize, &error);
  (void)ds.Read(out.data(), ds.DataSize(), 1, &error);
  (void)ds.Read(out.data(), ds.DataSize(), 2, &error);
}

// The image as it comes, then with its length and data sum made right.
inline void FuzzDsFile(const uint8_t* data, size_t size) {
  FuzzDsImage(data, size);
  if (size <= static_cast<size_t>(kDsHeaderSize) || size > 0xFFFFFFFFu) return;
  std::vector<uint8_t> fixed(data, data + size);
  const uint32_t length = static_cast<uint32_t>(size);
  uint32_t sum = 0;
  for (size_t i = kDsHeaderSize; i < size; ++i) sum += fixed[i];
  std::memcpy(fixed.data() + offsetof(DsHeader, totalLength), &length, sizeof length);
  std::memcpy(fixed.data() + offsetof(DsHeader, dataSum), &sum, sizeof sum);
  FuzzDsImage(fixed.data(), fixed.size());
}

inline void FuzzNrImage(const uint8_t* data, size_t size) {
  NrFile nr;
  int32_t packed[kNrPackedCount];
  if (nr.LoadBytes(data, size, u"fuzz", packed) != 1) return;
  if (nr.loaded != 1 || std::strcmp(nr.name, "fuzz") != 0) __builtin_trap();
}

// The image as it comes, then with the sum of its 512 words made right, so
// that the trailer check and the packing behind the sum are reached too.
inline void FuzzNrFile(const uint8_t* data, size_t size) {
  FuzzNrImage(data, size);
  constexpr size_t kSumOffset = kNrWordCount * 4;
  if (size < kSumOffset + 4) return;
  std::vector<uint8_t> fixed(data, data + size);
  uint32_t sum = 0;
  for (size_t g = 0; g < static_cast<size_t>(kNrWordCount); ++g) {
    const uint8_t* p = fixed.data() + g * 4;
    sum += static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  for (int i = 0; i < 4; ++i) fixed[kSumOffset + i] = static_cast<uint8_t>(sum >> (8 * i));
  FuzzNrImage(fixed.data(), fixed.size());
}

// The impulse-response reader and conversion in memory, then the looper
// reader on the same bytes through a scratch file.
inline void FuzzWavFile(const uint8_t* data, size_t size) {
  {
    WavFile ir;
    if (ir.LoadBytes(data, size, u"fuzz")) {
      std::vector<int32_t> out(2048);
      if (ir.ConvertIr(out.data(), 4)) {
        // A converted file had a sample frame; every sample is a 24-bit pattern.
        if (ir.FrameCount() == 0) __builtin_trap();
        for (int32_t v : out) {
          if (v & ~0xFFFFFF) __builtin_trap();
        }
      }
    }
  }
  static const std::string path = "/tmp/kv_wav_fuzz_" + std::to_string(::getpid()) + ".wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) {
    std::remove(path.c_str());
    return;
  }
  // A file the import takes as finished.
  const bool finished = LooperFileFinished(path);
  WavFile looper;
  looper.SetPath(path);
  if (looper.OpenForRead() == WavOpenOk) {
    if (looper.GetDataSize() < 6) __builtin_trap();  // at least one frame to send
    // A finished file holds all its data chunk says, in whole frames.
    if (finished && looper.GetDataSize() % 6 != 0) __builtin_trap();
    std::vector<uint8_t> chunk(4096);
    (void)looper.ReadData(chunk.data(), static_cast<int32_t>(chunk.size()));
    (void)looper.SeekAudio(looper.GetDataSize());
    (void)looper.ReadData(chunk.data(), 16);
  }
  looper.CloseFiles();
  std::remove(path.c_str());
}

// The converter's combined output as the looper import reads it.
inline void FuzzConverterOutput(const uint8_t* data, size_t size) {
  const std::string output(reinterpret_cast<const char*>(data), size);
  int verdict = ConverterVerdictOf(output);
  if (verdict != 0 && verdict != 1 && verdict != -2) __builtin_trap();
  // The disk-full words count on a line of their own: the same output with
  // every line indented says nothing of the disk.
  std::string indented = " ";
  for (char c : output) {
    indented += c;
    if (c == '\n' || c == '\r') indented += ' ';
  }
  (void)ConverterSaysDiskFull(output);
  if (ConverterSaysDiskFull(indented)) __builtin_trap();
}

// A preset file name (UTF-8 bytes) through the import's file-name rule;
// the first 16 bytes as a preset's name field: the name part the export
// writes for it passes the same rule, and the import finds it there again
// (so that the file keeps the name it holds).
inline void FuzzPresetFileName(const uint8_t* data, size_t size) {
  int slot = -1;
  std::string name;
  const std::u16string part = FileNamePartOf(ReadFixedName(data, size < 16 ? size : 16));
  std::u16string exported = u"01A-" + part + u".mo";
  if (!ParsePresetFileName(exported, &slot, &name) || slot != 0) __builtin_trap();
  if (NamePartOfTitle(exported) != part) __builtin_trap();
  std::u16string title = Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
  const std::u16string titlePart = NamePartOfTitle(title);
  if (titlePart.size() >= title.size() && !title.empty()) __builtin_trap();
  if (!ParsePresetFileName(title, &slot, &name)) return;
  if (slot < 0 || slot > 254 || name.empty() || name.size() > 15) __builtin_trap();
}
