#include "files/looper_convert.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "catalogue/text_codec.h"
#include "files/file_choosers.h"
#include "files/file_messages.h"
#include "files/wav_file.h"
#include "link/link_state.h"
#include "link/transfer_state.h"
#include "platform/window/message_box.h"
#include "platform/window/shell.h"

int g_ConverterResult = 0;
std::u16string g_LooperTempFolder;

namespace {

constexpr const char* kDurationText = "Duration";
constexpr const char* kInvalidText = "Invalid data found when processing input";
constexpr int kLooperUploadRequest = 20;
constexpr int kLooperDownloadRequest = 21;

// Leading decimal digits of the two characters at pos (0 when none).
int TwoDigits(const std::string& text, size_t pos) {
  int v = 0;
  for (size_t i = pos; i < pos + 2 && i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

void LooperNotice(const char16_t* text) {
  platform::ShowMessage(text, kCaptionWarning,
                        platform::MessageOk | platform::MessageIconWarning,
                        platform::MessageOwner::MainWindow);
}

}  // namespace

int ConverterVerdictOf(const std::string& output) {
  int verdict = ConverterAccepted;
  size_t at = output.find(kDurationText);
  if (at != std::string::npos) {
    uint64_t ms = static_cast<uint64_t>(TwoDigits(output, at + 10)) * 3600000u +
                  static_cast<uint64_t>(TwoDigits(output, at + 13)) * 60000u +
                  static_cast<uint64_t>(TwoDigits(output, at + 16)) * 1000u +
                  static_cast<uint64_t>(TwoDigits(output, at + 19));
    verdict = ms > kMaxLooperMs ? ConverterTooLong : ConverterAccepted;
  }
  if (output.find(kInvalidText) != std::string::npos) verdict = ConverterInvalidInput;
  return verdict;
}

int RunConverter(const std::u16string& program, const std::vector<std::u16string>& args) {
  g_ConverterResult = ConverterAccepted;
  platform::ProcessResult run = platform::RunProcess(program, args);
  if (!run.started) return ConverterNotStarted;
  g_ConverterResult = ConverterVerdictOf(run.output);
  if (g_ConverterResult == ConverterAccepted && run.exitCode != 0) {
    g_ConverterResult = ConverterInvalidInput;
  }
  return g_ConverterResult;
}

std::u16string EditorFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return u"./";
  std::u16string folder = Utf8ToUtf16(exe.parent_path().string());
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

std::u16string ConverterProgram() {
  std::u16string local = EditorFolder() + u"ffmpeg";
  if (::access(Utf16ToUtf8(local).c_str(), X_OK) == 0) return local;
  return u"ffmpeg";
}

std::vector<std::u16string> ConverterArguments(const std::u16string& input,
                                               const std::u16string& output) {
  return {u"-i", input, u"-vn", u"-ac", u"2", u"-ar", u"44100", u"-acodec", u"pcm_s24le",
          u"-y", output};
}

void RunLooperImport() {
  std::string chosen;
  int r = ChooseAudioFileAnsi(&chosen);
  if (r == -1) {
    LooperNotice(kMsgWrongFileName);
    return;
  }
  if (r != 0) return;
  std::u16string folder = g_LooperTempFolder.empty() ? EditorFolder() : g_LooperTempFolder;
  if (folder.back() != u'/') folder += u'/';
  const std::u16string converted = folder + u"LooperTemp.wav";
  int verdict = RunConverter(ConverterProgram(), ConverterArguments(Utf8ToUtf16(chosen), converted));
  if (verdict == ConverterTooLong) {
    LooperNotice(kMsgAudioTooLong);
    return;
  }
  if (verdict != ConverterAccepted) {
    LooperNotice(kMsgWrongLooperFile);
    return;
  }
  g_WavFile.SetPath(Utf16ToUtf8(converted));
  int opened = g_WavFile.OpenForRead();
  if (opened == WavOpenCannotOpen) {
    LooperNotice(kMsgFileOccupied);
    return;
  }
  if (opened != WavOpenOk) {
    LooperNotice(kMsgWrongLooperFile);
    return;
  }
  g_LooperUploadSize.store(g_WavFile.GetDataSize());
  RaisePendingRequest(kLooperUploadRequest, 1);
}

void RunLooperExport() {
  std::string chosen;
  int r = ChooseLooperSaveFileAnsi(&chosen);
  if (r == -1) {
    LooperNotice(kMsgWrongFileName);
    return;
  }
  if (r != 0) return;
  g_WavFile.SetPath(chosen);
  RaisePendingRequest(kLooperDownloadRequest, 1);
}
