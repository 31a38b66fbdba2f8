#include "files/user_file_loaders.h"

#include <cstring>

#include "catalogue/text_codec.h"
#include "files/ds_file.h"
#include "files/nr_file.h"
#include "files/wav_file.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"

namespace {

// The last path component without its extension, cut to 25 characters.
std::u16string ShortTitle(const std::u16string& path) {
  std::u16string title = SplitFileName(path);
  if (title.size() > kUserFileTitleMax) title.resize(kUserFileTitleMax);
  return title;
}

}  // namespace

uint8_t LoadIrWavFile(int32_t* dst, const std::u16string& path, char* name) {
  WavFile wav;
  if (!wav.Load(path)) return 0;
  if (!wav.ConvertIr(dst, 4)) return 0;
  std::strncpy(name, wav.Title(), kUserFileTitleMax);
  name[kUserFileTitleMax] = 0;
  return 1;
}

bool LoadNrFile(const std::u16string& path, char* name) {
  NrFile nr;
  if (!nr.Load(path, g_NrPackedWords)) return false;
  // The upload sends the first bytes of the packed words that its buffer holds.
  static_assert(sizeof g_NrUploadWords <= sizeof g_NrPackedWords);
  std::memcpy(g_NrUploadWords, g_NrPackedWords, sizeof g_NrUploadWords);
  // The title in the 8-bit code page (every character is below 256 here).
  std::string title = WideToAnsi(ShortTitle(path));
  std::memcpy(name, title.data(), title.size());
  name[title.size()] = 0;
  return true;
}

bool LoadDsFile(uint8_t* dst, const std::u16string& path, char* name) {
  DSFile ds;
  int error = 0;
  if (!ds.Load(Utf16ToUtf8(path), &error)) return false;
  if (!ds.Read(dst, 1, kDsDataSize, &error)) return false;
  std::string title = WideToAnsi(ShortTitle(path));
  std::memcpy(name, title.data(), title.size());
  name[title.size()] = 0;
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
  g_UserFileServices.wavWriteHeader = [](int fmtSize, int channels, int rate, int bits,
                                         uint32_t dataSize) {
    return g_WavFile.WriteHeader(static_cast<uint32_t>(fmtSize), static_cast<uint16_t>(channels),
                                 static_cast<uint32_t>(rate), static_cast<uint16_t>(bits), dataSize);
  };
  g_UserFileServices.wavAppendData = [](const uint8_t* bytes, int32_t count) {
    return g_WavFile.AppendData(bytes, count);
  };
  g_UserFileServices.wavCloseFiles = [] { g_WavFile.CloseFiles(); };
}
