#pragma once
// Looper audio: the converter run (ffmpeg, an outside program) that turns
// any audio file into 2-channel, 44.1 kHz, 24-bit PCM "LooperTemp.wav" in
// the editor's folder, and the looper import and export that the LOOPER
// page's buttons run on the UI thread.

#include <cstdint>
#include <string>
#include <vector>

// Verdicts of a converter run.
enum ConverterVerdict : int {
  ConverterAccepted = 0,
  ConverterTooLong = 1,        // the input lasts longer than 30 minutes
  ConverterNotStarted = -1,    // the program could not be started
  ConverterInvalidInput = -2,  // the converter could not read the input
  ConverterFailed = -3,        // it ended with a failure, or was stopped, without saying why
  ConverterStopped = -4,       // the program is ending: the converter was stopped
};

constexpr uint32_t kMaxLooperMs = 1800000;
// The most converted audio an import takes: 30 minutes of 2-channel
// 44.1 kHz 24-bit frames, and the 10 ms that the duration line's hundredths
// may round away (an input it shows as 00:30:00.00 is accepted). The
// converted file is measured too, because the duration line can be missing
// ("N/A", a stream written without its length) or wrong (estimated from
// the bit rate).
constexpr uint64_t kMaxLooperAudioBytes = uint64_t{kMaxLooperMs + 10} * 44100 / 1000 * 6;

// The verdict of the last run.
extern int g_ConverterResult;
// Whether the last run's output says that a write found the disk full.
extern bool g_ConverterFoundDiskFull;

// The verdict the converter's combined output gives: the first line that
// starts "  Duration: hh:mm:ss.cc" (the hundredths added as milliseconds)
// longer than 30 minutes gives 1; the text "Invalid data found when
// processing input" anywhere gives -2; else 0. "Duration" anywhere else (in
// the input's path, in a tag) does not count.
int ConverterVerdictOf(const std::string& output);

// Whether the converter's combined output says that a write found the disk
// full: a line of its own, not indented, that ends in the system's words
// for it (": No space left on device", ": Disk quota exceeded"), as
// "Error writing trailer of <file>: No space left on device". The input's
// tags, which it prints indented, and its path, which it prints in quotes,
// do not count. The converter may say so and still end with success.
bool ConverterSaysDiskFull(const std::string& output);

// Runs the converter and waits for its end (UI thread). A program that ends
// with a failure code (or by a signal) although its output shows nothing
// wrong gives ConverterFailed: its output file is not to be trusted (the
// input, or a write of the output, stopped it). Its output also sets
// g_ConverterFoundDiskFull. So does a converter that
// stays silent for g_ConverterSilenceMs: it is stopped. While it converts
// it reports its progress twice a second; one that says nothing is stuck
// (an input that refers to a named pipe or a device, which the converter
// then waits to open), and the editor would wait with it. The window's
// messages go on meanwhile (not the user's input); once the program is
// ending (its window closed, the unit gone) the converter is stopped and
// the verdict is ConverterStopped. So is the verdict on a converter that
// the session's SIGTERM or SIGHUP, or the terminal's SIGINT, ended as it
// ends the program.
int RunConverter(const std::u16string& program, const std::vector<std::u16string>& args);
// How long the converter may stay silent (30 s); tests shorten it.
extern int g_ConverterSilenceMs;

// "ffmpeg" in the editor's folder when it is there, else "ffmpeg" (PATH).
std::u16string ConverterProgram();
// The converter's arguments for one input and the output file; the output
// is cut off once it reaches kMaxLooperFileBytes.
std::vector<std::u16string> ConverterArguments(const std::u16string& input,
                                               const std::u16string& output);

// The LOOPER page's import button: choose, delete the previous converted
// file, convert, open the converted file on g_WavFile and raise the upload
// announcement (pending request 20). Refused before anything is deleted or
// run: a path holding a control character (the file-name notice), an input
// that is not a regular file or is the converted file itself (the looper
// notice), a converted file that cannot be written (its folder may not be
// written: the notice that the temporary audio file could not be written).
// A run that writes no file, or one without an audio frame, is refused
// with the looper notice. The converted file is the judge of a run that
// ended with success: one its converter did not finish (its sizes never
// written, its data cut short) or of another format than the one asked for
// is a failed conversion. A failed conversion gets the temporary-file
// notice when the converted file could not be written (a full disk, as
// the converter's output or the disk itself says; a file-size limit), else
// the looper notice; converted audio longer than kMaxLooperAudioBytes gets
// the notice of a too long input. A conversion that ran and is not
// announced leaves no converted file behind. A conversion the program's
// end stopped says nothing.
void RunLooperImport();
// The LOOPER page's export button: choose the file to write and raise the
// download announcement (pending request 21). A file that cannot be written
// gets the export's failure notice at once, and the unit is not asked.
void RunLooperExport();
