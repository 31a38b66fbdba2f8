// The shared fixture of the write and transfer tests (compiled into the sim
// tests only).
#include "sim/writes_fixture.h"

#include <algorithm>
#include <cstring>

#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/looper_transfer.h"
#include "link/own_reads.h"
#include "link/transfer_chain.h"
#include "platform/window/main_window.h"
#include "platform/window/nested_loop.h"

FakeUserFiles g_FakeFiles;

namespace {

std::mutex g_PostsMutex;
std::vector<PostedMessage> g_Posts;

std::u16string FileName(const std::u16string& path) {
  size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// A title from the file name: its 8-bit form, at most 24 bytes.
void TitleOf(const std::u16string& path, char* out) {
  std::u16string name = FileName(path);
  for (size_t i = 0; i < name.size() && i < 24; ++i) out[i] = static_cast<char>(name[i] & 0x7F);
}

bool Loaded(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
  g_FakeFiles.loadedPaths.push_back(path);
  return FileName(path) != g_FakeFiles.failingName;
}

// File data: byte k of a file is (k + its first name character) mod 251.
void FillFrom(const std::u16string& path, uint8_t* dst, size_t n) {
  const uint8_t seed = static_cast<uint8_t>(FileName(path).empty() ? 0 : FileName(path)[0]);
  for (size_t k = 0; k < n; ++k) dst[k] = static_cast<uint8_t>((k + seed) % 251);
}

}  // namespace

void InstallFakeUserFiles() {
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.loadedPaths.clear();
    g_FakeFiles.failingName.clear();
    g_FakeFiles.source.clear();
    g_FakeFiles.readPos = 0;
    g_FakeFiles.headerOk = true;
    g_FakeFiles.headerSize = 0xFFFFFFFF;
    g_FakeFiles.headers = 0;
    g_FakeFiles.written.clear();
    g_FakeFiles.finishes = 0;
    g_FakeFiles.finishOk = true;
    g_FakeFiles.closes = 0;
  }
  g_UserFileServices.loadDsFile = [](uint8_t* dst, const std::u16string& path, char* name) {
    if (!Loaded(path)) return false;
    FillFrom(path, dst, kDsUploadBytes);
    TitleOf(path, name);
    return true;
  };
  g_UserFileServices.loadNrFile = [](const std::u16string& path, char* name) {
    if (!Loaded(path)) return false;
    FillFrom(path, reinterpret_cast<uint8_t*>(g_NrUploadWords), kNrUploadBytes);
    TitleOf(path, name);
    return true;
  };
  g_UserFileServices.loadIrWavFile = [](int32_t* dst, const std::u16string& path,
                                        char* title) -> uint8_t {
    if (!Loaded(path)) return 0;
    for (int k = 0; k < kIrSampleCount; ++k) dst[k] = (k * 977) % 0x1000000 - 0x800000;
    TitleOf(path, title);
    return 1;
  };
  g_UserFileServices.wavSeekData = [](uint32_t offset) {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.readPos = offset;
    return true;
  };
  g_UserFileServices.wavReadData = [](uint8_t* dst, int32_t count) -> int32_t {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    size_t n = std::min<size_t>(static_cast<size_t>(count),
                                g_FakeFiles.source.size() - g_FakeFiles.readPos);
    std::memcpy(dst, g_FakeFiles.source.data() + g_FakeFiles.readPos, n);
    g_FakeFiles.readPos += n;
    return static_cast<int32_t>(n);
  };
  g_UserFileServices.wavWriteHeader = [](int fmt, int channels, int rate, int bits, uint32_t size) {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    ++g_FakeFiles.headers;
    g_FakeFiles.headerSize = size;
    return g_FakeFiles.headerOk && fmt == 16 && channels == 2 && rate == 44100 && bits == 24;
  };
  g_UserFileServices.wavAppendData = [](const uint8_t* bytes, int32_t count) {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.written.insert(g_FakeFiles.written.end(), bytes, bytes + count);
    return true;
  };
  g_UserFileServices.wavFinishWrite = [] {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    ++g_FakeFiles.finishes;
    return g_FakeFiles.finishOk;
  };
  g_UserFileServices.wavCloseFiles = [] {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    ++g_FakeFiles.closes;
  };
}

void WritesFixture::SetUp() {
  SyncFixture::SetUp();
  ResetTransferState();
  ResetLooperTransfer();
  ResetTransferChain();
  GenerousWaits();
  InstallFakeUserFiles();
  {
    std::lock_guard<std::mutex> lock(g_PostsMutex);
    g_Posts.clear();
  }
  // The busy lock as the editor wires it: the link's wait cursor is the
  // window's busy lock.
  g_LinkHooks.setWaitCursor = [](int on) {
    g_SyncHookCounts.waitCursor = on;
    (on ? g_SyncHookCounts.waitCursorUps : g_SyncHookCounts.waitCursorDowns).fetch_add(1);
    platform::SetBusy(on != 0);
  };
  platform::SetBusy(false);
  g_LinkHooks.postToMainWindow = [](uint32_t message, uintptr_t w, intptr_t l) {
    if (message == LinkMsgOwnReadWanted) {
      // As the main window begins it: only while it runs no job of the
      // user's (editor/main_window_proc.cpp).
      TakeOwnReadAsk();
      if (!platform::IsBusy() && platform::NestedLoopDepth() == 0) BeginWantedOwnRead();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(g_PostsMutex);
      g_Posts.push_back({message, w, l});
    }
    // The main window's end of a job the link ended (editor/notices.cpp):
    // the busy lock goes back unless a chain holds the link by now, and a
    // read of the link's own wanted meanwhile may begin. (The export's
    // files are written by the window, which a test runs itself.)
    const bool exportGoesOn = message == LinkMsgExportPresets && l == 0;
    const bool looperGoesOn = message == LinkMsgLooperNotice && (l == 0x91 || l == 0x92 || l == 0x93);
    if (!exportGoesOn && !looperGoesOn) {
      if (g_ActiveChain.load() == ChainNone) platform::SetBusy(false);
      AskForWantedOwnReads();
    }
  };
  writes_.Install();
  // The unit waits for the editor's acknowledgement of a download chunk as
  // generously as the editor waits for the unit's.
  writes_.SetChunkAckWait(static_cast<int>(kTestChainLimitMs));
}

void WritesFixture::TearDown() {
  SyncFixture::TearDown();
  platform::SetBusy(false);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_LooperChunkAckMs.store(1000);
  writes_.Stop();
  ResetUserFileServices();
  ResetLooperTransfer();
  ResetTransferState();
  ResetTransferChain();
}

void WritesFixture::ShortenWaits() {
  g_ReplyWaitMs.store(100);
  g_ChainReplyLimitMs.store(300);
}

void WritesFixture::GenerousWaits() {
  g_ReplyWaitMs.store(kTestReplyWaitMs);
  g_ChainReplyLimitMs.store(kTestChainLimitMs);
  g_LooperChunkAckMs.store(kTestChainLimitMs);
}

std::vector<PostedMessage> WritesFixture::Posts() const {
  std::lock_guard<std::mutex> lock(g_PostsMutex);
  return g_Posts;
}

bool WritesFixture::WaitForPost(const PostedMessage& m, int timeoutMs) const {
  return WaitFor(
      [&] {
        std::vector<PostedMessage> posts = Posts();
        return std::find(posts.begin(), posts.end(), m) != posts.end();
      },
      timeoutMs);
}

bool WritesFixture::WaitForLinkAtRest(int timeoutMs) {
  return WaitFor([] { return g_ActiveChain.load() == ChainNone && !OwnReadWanted(); }, timeoutMs);
}

void WritesFixture::LetCyclesPass() {
  for (int i = 0; i < 2; ++i) {
    int before = unit_.CountFrames(0xAF);
    RaisePendingRequest(23, 1);
    ASSERT_TRUE(unit_.WaitForFrames(0xAF, before + 1, 30000));
  }
}

std::shared_ptr<std::atomic<int>> WritesFixture::BusyLockWhenTheUnitGets(int code) {
  auto seen = std::make_shared<std::atomic<int>>(-1);
  unit_.BeforeReply(code, [](const SimBytes&) { return true; },
                    [seen](SimUnit&) { seen->store(g_SyncHookCounts.waitCursor.load()); });
  return seen;
}

std::vector<SimBytes> WritesFixture::WritePayloads() const {
  std::vector<SimBytes> out;
  for (const SimBytes& p : unit_.Payloads()) {
    if (p[0] != 0xAF) out.push_back(p);
  }
  return out;
}

PresetRecord WritesFixture::EditCopyOf(int index) {
  PresetRecord expected;
  std::memcpy(&expected, &device_.Data().presets[index], sizeof expected);
  LowerModelPageBytes(&expected);
  // The learning mode follows the kind of the unit's capture slot the TONE
  // CAP model names; a slot of no kind (or no user slot) keeps the
  // preset's own. Taken from the unit, never from the edit copy, so that
  // an expectation made while the edit copy is still on its way is the
  // same as one made after.
  ModuleRecord& toneCap = expected.modules[ModuleToneCap - 1];
  if (toneCap.model < kSimToneCapSlots && device_.Data().toneCapKinds[toneCap.model] < 3) {
    toneCap.words[5] = device_.Data().toneCapKinds[toneCap.model];
  }
  return expected;
}
