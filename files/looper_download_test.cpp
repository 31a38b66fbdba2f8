// The looper download written into a real file, as the link drives it:
// the unit's accept and data frames handed to the link's reply handlers,
// the link's file services those of g_WavFile. The file takes the chosen
// file's place only when the download completes; a failure of any kind
// (a file-size limit as a full disk would give, the unit gone, the
// watchdog) leaves the chosen file as it was and no temporary file. Each
// download runs in a child process, so that a file-size limit is its own
// and a program that a limit would end cannot take the tests with it.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/user_file_loaders.h"
#include "files/wav_file.h"
#include "link/dispatch_table.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/request_builders.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "link/link_reset.h"
#include "link/chain_starters.h"
#include "tests/support/file_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kAudioBytes = 60000;  // chunks of 24576, 24576 and 10848 bytes

// How the unit's side of a download goes.
enum class UnitSide {
  Completes,
  RepeatsItsAccept,  // the accept again after chunk 1
  Vanishes,          // the unit gone after chunk 2: the link stops
  StopsSending,      // nothing after chunk 2: the watchdog gives up
  EndsAsTheWatchdogGivesUp,  // the last chunk lands as the watchdog gives up
};

// What the child reports as its exit code.
enum ChildResult : int {
  NoNotice = 10,
  ExportDone = 11,
  ExportFailed = 12,
  OtherNotices = 13,
  WatchdogDroppedAnEndedDownload = 14,
};

std::vector<intptr_t> g_Notices;

void Hand(const Bytes& payload) {
  Bytes frame = MakeFrame(payload);
  const DispatchEntry& e = g_DispatchTable[payload[0]];
  if (e.handler != nullptr && DispatchLengthAccepted(e, static_cast<int>(payload.size()))) {
    e.handler(frame.data(), e.arg);
  }
}

Bytes Accept(uint32_t size) {
  Bytes b = {0xFE, 0x80};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(size >> (8 * i)));
  const uint32_t chunks = (size + kLooperChunkBytes - 1) / kLooperChunkBytes;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(chunks >> (8 * i)));
  const uint32_t rest = size % kLooperChunkBytes;
  b.push_back(static_cast<uint8_t>(rest));
  b.push_back(static_cast<uint8_t>(rest >> 8));
  b.push_back(0);
  return b;
}

// The frames of chunk k (from 1) of audio.
void SendChunk(const Bytes& audio, uint32_t k) {
  const uint32_t start = (k - 1) * kLooperChunkBytes;
  const uint32_t length = std::min<uint32_t>(kLooperChunkBytes, static_cast<uint32_t>(audio.size()) - start);
  const uint32_t frames = (length + kLooperFrameData - 1) / kLooperFrameData;
  for (uint32_t f = 0; f < frames; ++f) {
    const uint32_t n = std::min<uint32_t>(kLooperFrameData, length - f * kLooperFrameData);
    Bytes p = {kLooperDownloadDataCode, static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8),
               static_cast<uint8_t>(f), static_cast<uint8_t>(frames), static_cast<uint8_t>(n),
               static_cast<uint8_t>(n >> 8), 0};
    const auto from = audio.begin() + start + f * kLooperFrameData;
    p.insert(p.end(), from, from + n);
    Hand(p);
  }
}

// The download into path, in this (child) process; its exit code says
// which notice the link posted.
[[noreturn]] void DownloadInChild(const std::string& path, const Bytes& audio, rlim_t limit,
                                  UnitSide side) {
  ResetLinkState();
  ResetLooperTransfer();
  ResetLinkHooks();
  InstallUserFileServices();
  g_LinkHooks.postToMainWindow = [](uint32_t message, uintptr_t, intptr_t l) {
    if (message == LinkMsgLooperNotice) g_Notices.push_back(l);
  };
  if (limit != 0) {
    struct rlimit r {};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(1);
  }
  g_WavFile.SetPath(path);  // what the export button does
  BeginLooperDownload();
  StartLooperDownload(0);  // the request goes out
  Hand(Accept(static_cast<uint32_t>(audio.size())));
  const uint32_t chunks = (static_cast<uint32_t>(audio.size()) + kLooperChunkBytes - 1) / kLooperChunkBytes;
  for (uint32_t k = 1; k <= chunks; ++k) {
    if (k == 3 && side == UnitSide::Vanishes) {
      StopLooperDownload();
      break;
    }
    if (k == 3 && side == UnitSide::StopsSending) {
      AbandonLooperDownload();
      break;
    }
    SendChunk(audio, k);
    if (k == 1 && side == UnitSide::RepeatsItsAccept) Hand(Accept(static_cast<uint32_t>(audio.size())));
  }
  // The watchdog, which saw the download running a moment ago, gives up
  // after its end, when the looper file may serve an import already.
  if (side == UnitSide::EndsAsTheWatchdogGivesUp) {
    g_WavFile.SetPath(path);
    if (g_WavFile.OpenForRead() != WavOpenOk || AbandonLooperDownload() || !g_WavFile.ReadFileOpen()) {
      ::_exit(WatchdogDroppedAnEndedDownload);
    }
  }
  g_WavFile.CloseFiles();
  if (g_Notices.empty()) ::_exit(NoNotice);
  if (g_Notices.size() > 1) ::_exit(OtherNotices);
  ::_exit(g_Notices[0] == kLooperExportDone ? ExportDone
          : g_Notices[0] == kLooperExportFailed ? ExportFailed
                                                 : OtherNotices);
}

// The canonical header of a looper file of size audio bytes.
Bytes HeaderFor(uint32_t size) {
  Bytes h(kWavHeaderSize, 0);
  WavHeader w = DefaultWavHeader();
  w.riffSize = size + 36;
  w.fmtSize = 16;
  w.dataSize = size;
  std::memcpy(h.data(), &w, sizeof w);
  return h;
}

TEST(LooperDownloadFile, ReplacesTheChosenFileOnlyWhenComplete) {
  const Bytes audio = Pattern(kAudioBytes, 21);
  Bytes whole = HeaderFor(kAudioBytes);
  whole.insert(whole.end(), audio.begin(), audio.end());
  const Bytes old = Pattern(700, 3);
  struct Case {
    const char* what;
    bool oldFile;
    rlim_t limit;  // file-size limit of the child (0: none)
    UnitSide side;
    int result;
  } const cases[] = {
      {"completes over an old file", true, 0, UnitSide::Completes, ExportDone},
      {"completes, no old file", false, 0, UnitSide::Completes, ExportDone},
      {"the unit repeats its accept", true, 0, UnitSide::RepeatsItsAccept, ExportDone},
      {"disk full in the header", true, 20, UnitSide::Completes, ExportFailed},
      {"disk full mid-download", true, 30000, UnitSide::Completes, ExportFailed},
      {"disk full in the last bytes", true, kWavHeaderSize + kAudioBytes - 1, UnitSide::Completes,
       ExportFailed},
      {"disk full, no old file", false, 30000, UnitSide::Completes, ExportFailed},
      {"the unit vanishes", true, 0, UnitSide::Vanishes, ExportFailed},
      {"the watchdog gives up", true, 0, UnitSide::StopsSending, NoNotice},  // it posts its own
      {"the watchdog gives up as the download ends", true, 0, UnitSide::EndsAsTheWatchdogGivesUp,
       ExportDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    const std::string path = dir.Path("take.wav");
    if (c.oldFile) {
      ASSERT_TRUE(WriteBytes(path, old));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) DownloadInChild(path, audio, c.limit, c.side);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.result);
    const bool done = c.result == ExportDone;
    if (done || c.oldFile) {
      EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"take.wav"});
      EXPECT_EQ(ReadBytes(path), done ? whole : old);
    } else {
      EXPECT_TRUE(FolderNames(dir.Folder()).empty());
    }
  }
}

// Downloading onto a link that names no file yet creates the file it
// names; the link stays a link.
TEST(LooperDownloadFile, ThroughADanglingLinkTheLinkStays) {
  const Bytes audio = Pattern(kAudioBytes, 22);
  Bytes whole = HeaderFor(kAudioBytes);
  whole.insert(whole.end(), audio.begin(), audio.end());
  ScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.Path("real").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("real/take.wav", dir.Path("take.wav").c_str()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) DownloadInChild(dir.Path("take.wav"), audio, 0, UnitSide::Completes);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), ExportDone);
  struct stat info {};
  ASSERT_EQ(::lstat(dir.Path("take.wav").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadBytes(dir.Path("real/take.wav")), whole);
  EXPECT_EQ(FolderNames(dir.Path("real")), std::vector<std::string>{"take.wav"});
}

}  // namespace
