/*
 * Turns a user file into upload data and a slot name, and connects these loaders and the looper
 * operations to g_UserFileServices. Each loader writes the name as its last step, so a refused
 * file leaves it unchanged. The looper entries all work on g_WavFile, whose path, open files and
 * read position carry over between calls.
 */
#include "files/user_file_loaders.h"

#include <cstring>

#include "catalogue/text_codec.h"
#include "files/ds_file.h"
#include "files/nr_file.h"
#include "files/wav_file.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"

static_assert(kUploadTitleSize == kUserFileTitleMax);

uint8_t LoadIrWavFile(int32_t* dst, const std::u16string& path, char* name) {
  // A local object keeps the looper's path and open files in g_WavFile undisturbed.
  WavFile wav;
  if (!wav.Load(path)) return 0;
  // Four blocks of 512 samples, so dst must hold 2048 values.
  if (!wav.ConvertIr(dst, 4)) return 0;
  std::memcpy(name, wav.Title(), kUploadTitleSize);
  return 1;
}

bool LoadNrFile(const std::u16string& path, char* name) {
  NrFile nr;
  if (!nr.Load(path, g_NrPackedWords)) return false;
  // The upload sends the first bytes of the packed words that its buffer holds.
  static_assert(sizeof g_NrUploadWords <= sizeof g_NrPackedWords);
  std::memcpy(g_NrUploadWords, g_NrPackedWords, sizeof g_NrUploadWords);
  std::memcpy(name, nr.name, kUploadTitleSize);
  return true;
}

bool LoadDsFile(uint8_t* dst, const std::u16string& path, char* name) {
  DSFile ds;
  int error = 0;
  if (!ds.Load(Utf16ToUtf8(path), &error)) return false;
  if (!ds.Read(dst, 1, kDsDataSize, &error)) return false;
  UserFileTitle(SplitFileName(path), name);
  return true;
}

void InstallUserFileServices() {
  g_UserFileServices.loadDsFile = LoadDsFile;
  g_UserFileServices.loadNrFile = LoadNrFile;
  g_UserFileServices.loadIrWavFile = LoadIrWavFile;
  g_UserFileServices.wavSeekData = [](uint32_t offset) { return g_WavFile.SeekAudio(offset); };
  g_UserFileServices.wavReadData = [](uint8_t* dst, int32_t count) {
    return g_WavFile.ReadData(dst, count);
  };
  // A negative fmtSize becomes a huge unsigned value, which WriteHeader refuses because it exceeds
  // 16.
  g_UserFileServices.wavWriteHeader = [](int fmtSize, int channels, int rate, int bits,
                                         uint32_t dataSize) {
    return g_WavFile.WriteHeader(static_cast<uint32_t>(fmtSize), static_cast<uint16_t>(channels),
                                 static_cast<uint32_t>(rate), static_cast<uint16_t>(bits), dataSize);
  };
  g_UserFileServices.wavAppendData = [](const uint8_t* bytes, int32_t count) {
    return g_WavFile.AppendData(bytes, count);
  };
  g_UserFileServices.wavFinishWrite = [] { return g_WavFile.FinishWrite(); };
  // This also clears the path and discards the write file, so wavFinishWrite must come first to
  // keep a recording.
  g_UserFileServices.wavCloseFiles = [] { g_WavFile.CloseFiles(); };
}
