#include "files/looper_convert.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/text_codec.h"
#include "files/file_bounds.h"
#include "files/file_choosers.h"
#include "files/wav_file.h"
#include "link/link_state.h"
#include "link/transfer_state.h"
#include "link/chain_starters.h"
#include "platform/fs/program_folder.h"
#include "platform/fs/whole_file.h"
#include "platform/window/message_box.h"
#include "platform/window/shell.h"

int g_ConverterResult = 0;
bool g_ConverterFoundDiskFull = false;
int g_ConverterSilenceMs = 30000;

namespace {

// The converter prints the input's length on a line of its own; the same
// word elsewhere (in a path, in a tag) is not it.
constexpr const char* kDurationLine = "  Duration: ";
constexpr const char* kInvalidText = "Invalid data found when processing input";
// The system's words for a write that found the disk full (ENOSPC, EDQUOT),
// which the converter puts after the file it failed on.
constexpr const char* kDiskFullTexts[] = {": No space left on device", ": Disk quota exceeded"};

// Reads the decimal digits at text[*pos] (at least one, at most maxDigits)
// and moves *pos past them.
bool ReadNumber(const std::string& text, size_t* pos, size_t maxDigits, uint64_t* value) {
  size_t n = 0;
  *value = 0;
  while (*pos < text.size() && n < maxDigits && text[*pos] >= '0' && text[*pos] <= '9') {
    *value = *value * 10 + static_cast<uint64_t>(text[*pos] - '0');
    ++*pos;
    ++n;
  }
  return n > 0;
}

bool ReadChar(const std::string& text, size_t* pos, char c) {
  if (*pos >= text.size() || text[*pos] != c) return false;
  ++*pos;
  return true;
}

// The length of the line "  Duration: hh:mm:ss.xx" that starts at pos, the
// hundredths added as milliseconds; false when the line is not one.
bool DurationAt(const std::string& text, size_t pos, uint64_t* ms) {
  if (text.compare(pos, std::strlen(kDurationLine), kDurationLine) != 0) return false;
  pos += std::strlen(kDurationLine);
  uint64_t h = 0, m = 0, sec = 0, cs = 0;
  if (!ReadNumber(text, &pos, 6, &h) || !ReadChar(text, &pos, ':') ||
      !ReadNumber(text, &pos, 2, &m) || !ReadChar(text, &pos, ':') ||
      !ReadNumber(text, &pos, 2, &sec) || !ReadChar(text, &pos, '.') ||
      !ReadNumber(text, &pos, 2, &cs)) {
    return false;
  }
  *ms = h * 3600000u + m * 60000u + sec * 1000u + cs;
  return true;
}

// A control character in the path (C0, DEL, C1): the converter echoes the
// path in its output, where a line break could fake its duration line.
bool HoldsControlCharacter(const std::u16string& path) {
  for (char16_t c : path) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

// The notice that refuses the chosen input before the converter runs, or
// null when it may be converted: a path with a control character, anything
// but a regular file (a named pipe would block the converter, a device
// never ends), and the converted file itself (its own input, deleted
// before the run).
const char16_t* RefusalOfInput(const std::string& chosen, const std::string& converted) {
  if (HoldsControlCharacter(Utf8ToUtf16(chosen))) return kMsgWrongFileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(chosen, ec)) return kMsgWrongLooperFile;
  if (std::filesystem::equivalent(chosen, converted, ec) && !ec) return kMsgWrongLooperFile;
  return nullptr;
}

// Below this much free space the disk holding the converted file counts
// as full: a write the converter failed on no longer fits there.
constexpr uint64_t kFullDiskBytes = 1u << 20;

// Whether a conversion that failed (the converter ended with a failure
// without saying that the input is invalid, or left a converted file it
// did not finish) failed because the converted file could not be written,
// not because of the input: its folder cannot be written (any more); the
// converter said that a write found the disk full; or the converter began
// the file, which it creates only once it has read the input, and the file
// reached the file-size limit (the converter runs under the editor's own,
// and the limit ends it without a word) or the disk that holds it is full.
bool ConvertedFileNotWritten(const std::string& convertedPath) {
  if (!platform::CanReplaceFile(convertedPath) || g_ConverterFoundDiskFull) return true;
  std::error_code ec;
  if (!std::filesystem::exists(convertedPath, ec)) return false;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const uint64_t size = std::filesystem::file_size(convertedPath, ec);
    if (!ec && size >= limit.rlim_cur) return true;
  }
  const std::filesystem::path folder = std::filesystem::path(convertedPath).parent_path();
  const std::filesystem::space_info space = std::filesystem::space(folder, ec);
  return !ec && space.available < kFullDiskBytes;
}

// The notice of a failed conversion.
const char16_t* FailedConversionNotice(const std::string& convertedPath) {
  return ConvertedFileNotWritten(convertedPath) ? kMsgLooperTempNotWritten : kMsgWrongLooperFile;
}

// The notice that refuses a conversion that ran, or null when its output
// is open on g_WavFile, ready to be announced.
const char16_t* RefusalOfConversion(int verdict, const std::string& convertedPath) {
  if (verdict == ConverterTooLong) return kMsgAudioTooLong;
  if (verdict == ConverterFailed) return FailedConversionNotice(convertedPath);
  // Not started, or the converter says that it cannot read the input; or it
  // ended with success without writing its output.
  std::error_code ec;
  if (verdict != ConverterAccepted || !std::filesystem::exists(convertedPath, ec)) return kMsgWrongLooperFile;
  // What the duration line missed: a converted file cut off at the size
  // limit, too large to be read as a looper file, holds far more than 30
  // minutes.
  const uint64_t convertedSize = std::filesystem::file_size(convertedPath, ec);
  if (!ec && convertedSize >= kMaxLooperFileBytes) return kMsgAudioTooLong;
  // The converter may end with success over a file it did not finish (the
  // disk filled as it wrote its last audio and the sizes in its header):
  // the converted file must be whole, in the format asked for.
  if (!LooperFileFinished(convertedPath)) return FailedConversionNotice(convertedPath);
  g_WavFile.SetPath(convertedPath);
  const int opened = g_WavFile.OpenForRead();
  if (opened == WavOpenCannotOpen) return kMsgFileOccupied;
  // The reader opens only the unit's format with at least one audio frame:
  // a conversion of a 0 s input has nothing to import (the converter, which
  // ended with success, wrote all it had).
  if (opened != WavOpenOk) return kMsgWrongLooperFile;
  if (g_WavFile.GetDataSize() > kMaxLooperAudioBytes) return kMsgAudioTooLong;
  return nullptr;
}

void LooperNotice(const char16_t* text) {
  platform::ShowMessage(text, kCaptionWarning,
                        platform::MessageOk | platform::MessageIconWarning,
                        platform::MessageOwner::MainWindow);
}

}  // namespace

int ConverterVerdictOf(const std::string& output) {
  int verdict = ConverterAccepted;
  for (size_t line = 0; line < output.size();) {
    uint64_t ms = 0;
    if (DurationAt(output, line, &ms)) {
      verdict = ms > kMaxLooperMs ? ConverterTooLong : ConverterAccepted;
      break;
    }
    const size_t end = output.find_first_of("\r\n", line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  if (output.find(kInvalidText) != std::string::npos) verdict = ConverterInvalidInput;
  return verdict;
}

bool ConverterSaysDiskFull(const std::string& output) {
  for (size_t line = 0; line < output.size();) {
    size_t end = output.find_first_of("\r\n", line);
    if (end == std::string::npos) end = output.size();
    const std::string_view text(output.data() + line, end - line);
    if (!text.empty() && text[0] != ' ') {
      for (const char* words : kDiskFullTexts) {
        if (text.ends_with(words)) return true;
      }
    }
    line = end + 1;
  }
  return false;
}

int RunConverter(const std::u16string& program, const std::vector<std::u16string>& args) {
  g_ConverterResult = ConverterAccepted;
  g_ConverterFoundDiskFull = false;
  platform::ProcessResult run = platform::RunProcess(program, args, 0, g_ConverterSilenceMs);
  if (!run.started) return ConverterNotStarted;
  if (run.stopped) {
    g_ConverterResult = ConverterStopped;
    return g_ConverterResult;
  }
  g_ConverterFoundDiskFull = ConverterSaysDiskFull(run.output);
  g_ConverterResult = ConverterVerdictOf(run.output);
  if (g_ConverterResult == ConverterAccepted && run.exitCode != 0) g_ConverterResult = ConverterFailed;
  return g_ConverterResult;
}

std::u16string ConverterProgram() {
  std::u16string local = Utf8ToUtf16(platform::BesideProgram("ffmpeg"));
  if (::access(Utf16ToUtf8(local).c_str(), X_OK) == 0) return local;
  return u"ffmpeg";
}

std::vector<std::u16string> ConverterArguments(const std::u16string& input,
                                               const std::u16string& output) {
  // The output may grow to the largest looper file the import reads
  // (-fs), so that an input of hours, or one that never ends, is cut off
  // there instead of filling the disk.
  const std::string limit = std::to_string(kMaxLooperFileBytes);
  return {u"-i", input, u"-vn", u"-ac", u"2", u"-ar", u"44100", u"-acodec", u"pcm_s24le",
          u"-fs", Utf8ToUtf16(limit), u"-y", output};
}

void RunLooperImport() {
  std::string chosen;
  int r = ChooseAudioFileAnsi(&chosen);
  if (r == -1) {
    LooperNotice(kMsgWrongFileName);
    return;
  }
  if (r != 0) return;
  const std::u16string converted = Utf8ToUtf16(platform::BesideProgram("LooperTemp.wav"));
  const std::string convertedPath = Utf16ToUtf8(converted);
  if (const char16_t* refusal = RefusalOfInput(chosen, convertedPath)) {
    LooperNotice(refusal);
    return;
  }
  // A folder the converted file cannot be written to: the converter would
  // fail on it, whatever the input.
  if (!platform::CanReplaceFile(convertedPath)) {
    LooperNotice(kMsgLooperTempNotWritten);
    return;
  }
  // The previous run's output goes first, so that only this run's output
  // can be announced to the unit.
  std::error_code ec;
  std::filesystem::remove(convertedPath, ec);
  if (ec) {
    LooperNotice(kMsgLooperTempNotWritten);
    return;
  }
  const int verdict = RunConverter(ConverterProgram(), ConverterArguments(Utf8ToUtf16(chosen), converted));
  if (verdict == ConverterStopped) {
    // The program ends: what the converter began goes, and nothing is said.
    std::filesystem::remove(convertedPath, ec);
    return;
  }
  if (const char16_t* refusal = RefusalOfConversion(verdict, convertedPath)) {
    // Nothing goes to the unit: the converted file, whatever it holds, goes
    // too (a cut-off conversion of a too long input is a whole gigabyte).
    if (g_WavFile.Path() == convertedPath) g_WavFile.CloseFiles();
    std::filesystem::remove(convertedPath, ec);
    LooperNotice(refusal);
    return;
  }
  g_LooperUploadSize.store(g_WavFile.GetDataSize());
  // The upload is a chain of the link: refused while another one runs.
  if (!BeginLooperUpload()) {
    g_WavFile.CloseFiles();
    std::filesystem::remove(convertedPath, ec);
  }
}

void RunLooperExport() {
  std::string chosen;
  int r = ChooseLooperSaveFileAnsi(&chosen);
  if (r == -1) {
    LooperNotice(kMsgWrongFileName);
    return;
  }
  if (r != 0) return;
  // A file that cannot be written (a folder, a device, a file or folder the
  // user may not write) fails now: the unit is not asked for its audio.
  if (!platform::CanReplaceFile(chosen)) {
    platform::ShowMessage(kMsgLooperExportFailed, kCaptionNotice,
                          platform::MessageOk | platform::MessageIconWarning,
                          platform::MessageOwner::MainWindow);
    return;
  }
  g_WavFile.SetPath(chosen);
  BeginLooperDownload();  // refused while another chain of the link runs
}
