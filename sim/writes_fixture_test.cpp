// The shared fixture of the write and transfer tests (compiled into the sim
// tests only).
#include "sim/writes_fixture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "catalogue/change_signals.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "editor/notices.h"
#include "link/device_link.h"
#include "link/link_state.h"
#include "link/looper_transfer.h"
#include "link/record_writes.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"
#include "panel/paint_tone_cap.h"
#include "platform/window/main_window.h"
#include "platform/window/nested_loop.h"

FakeUserFiles g_FakeFiles;

namespace {

std::mutex g_PostsMutex;
std::vector<PostedMessage> g_Posts;

// The main window's thread, as far as the link's messages reach it: it
// takes them in the order the link posted them, on its own thread and under
// no lock of the link's, and handles them with the window's own functions:
// the link's ask for a read of its own (OnMainMessage), the end of a job
// (ReleaseBusyLock, for the messages the window's own EndsAJob names); and,
// as its repaint timer does every kRepaintMs, looks for a wanted read it
// could not begin before (BeginOwnReadWhenIdle). The export's files are the
// tests' own (they call OnExportPresets): the read's success ends no job
// here. While the test's thread holds the window (WindowHeld) it takes
// nothing, as the program's one window thread takes nothing while it
// handles a press.
struct FixtureWindow {
  std::mutex mu;
  std::condition_variable wake;
  std::deque<PostedMessage> queue;
  bool handling = false;  // a message or the timer's look is in hand
  int held = 0;           // WindowHeld scopes that last
  uint64_t moves = 0;     // messages posted and handled so far
  bool stop = false;
  std::thread thread;
};
FixtureWindow g_Window;

// The export's read succeeded: the test writes the files.
bool TheTestsOwn(const PostedMessage& m) { return m.message == LinkMsgExportPresets && m.l == 0; }

// Runs in the window's thread with g_Window.mu released around it.
template <typename Work>
void Handle(std::unique_lock<std::mutex>& lock, Work work) {
  g_Window.handling = true;
  lock.unlock();
  work();
  lock.lock();
  g_Window.handling = false;
  g_Window.wake.notify_all();
}

void WindowThread() {
  std::unique_lock<std::mutex> lock(g_Window.mu);
  while (!g_Window.stop) {
    if (g_Window.held != 0) {
      g_Window.wake.wait(lock);
      continue;
    }
    if (g_Window.queue.empty()) {
      g_Window.wake.wait_for(lock, std::chrono::milliseconds(kRepaintMs));
      if (g_Window.queue.empty() && !g_Window.stop && g_Window.held == 0) Handle(lock, BeginOwnReadWhenIdle);
      continue;
    }
    const PostedMessage m = g_Window.queue.front();
    g_Window.queue.pop_front();
    Handle(lock, [&m] {
      if (m.message == LinkMsgOwnReadWanted) {
        OnMainMessage(MsgOwnReadWanted, m.w, m.l);
      } else if (EndsAJob(m.message, m.w, m.l) && !TheTestsOwn(m)) {
        ReleaseBusyLock();
      }
    });
    ++g_Window.moves;
  }
}

// Whether the window has nothing in hand or waiting; moves: how many
// messages it has been posted and has handled so far.
bool WindowIdle(uint64_t* moves) {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  *moves = g_Window.moves;
  return g_Window.queue.empty() && !g_Window.handling;
}

void StartWindow() {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  g_Window.queue.clear();
  g_Window.held = 0;
  g_Window.stop = false;
  g_Window.thread = std::thread(WindowThread);
}

void StopWindow() {
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.stop = true;
  }
  g_Window.wake.notify_all();
  if (g_Window.thread.joinable()) g_Window.thread.join();
}

// Whether an edit waits to go out: a write of the current preset or of the
// settings that has something to send (its edit copy unlike the device
// copy, the current MERGE data unlike their shadow), or a page the unit has
// not been told. Caller holds g_StateMutex.
bool AnEditWaits() {
  for (int code : kPresetWriteCodes) {
    if (PresetWritePending(code)) return true;
  }
  return SettingsWritePending() || PageRegisterChanged();
}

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
  // The TONE CAP slot state as the editor wires it: the link's derivation
  // of a preset that enters the edit copy switches TONE CAP off while its
  // capture is not active.
  g_LinkHooks.syncToneCapState = SyncToneCapState;
  // The busy lock as the editor wires it: the link's wait cursor is the
  // window's busy lock.
  g_LinkHooks.setWaitCursor = [](int on) {
    g_SyncHookCounts.waitCursor = on;
    (on ? g_SyncHookCounts.waitCursorUps : g_SyncHookCounts.waitCursorDowns).fetch_add(1);
    platform::SetBusy(on != 0);
  };
  platform::SetBusy(false);
  g_LinkHooks.postToMainWindow = [](uint32_t message, uintptr_t w, intptr_t l) {
    if (message != LinkMsgOwnReadWanted) {
      std::lock_guard<std::mutex> lock(g_PostsMutex);
      g_Posts.push_back({message, w, l});
    }
    {
      std::lock_guard<std::mutex> lock(g_Window.mu);
      g_Window.queue.push_back({message, w, l});
      ++g_Window.moves;
    }
    g_Window.wake.notify_all();
  };
  StartWindow();
  writes_.Install();
  // The unit waits for the editor's acknowledgement of a download chunk as
  // generously as the editor waits for the unit's.
  writes_.SetChunkAckWait(static_cast<int>(kTestChainLimitMs));
}

void WritesFixture::TearDown() {
  StopWindow();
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

WindowHeld::WindowHeld() {
  std::unique_lock<std::mutex> lock(g_Window.mu);
  ++g_Window.held;
  g_Window.wake.wait(lock, [] { return !g_Window.handling; });
}

WindowHeld::~WindowHeld() {
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    --g_Window.held;
  }
  g_Window.wake.notify_all();
}

namespace {

// One look at every party, and the counts that move with each of them.
struct RestLook {
  bool rest = false;
  uint32_t shown = 0;  // the shown generation and the work signals, read
  uint32_t work = 0;   // under g_StateMutex before the look releases it
  uint64_t window = 0;
  int hostWrites = 0;
  uint64_t unitTook = 0;
};

}  // namespace

bool WritesFixture::LinkAtRest() {
  auto look = [this](RestLook* l) {
    const bool window = WindowIdle(&l->window);
    bool link = g_ActiveChain.load() == ChainNone && !OwnReadWanted() && g_AwaitingReply.load() == 0;
    for (const auto& flag : g_PendingRequests) link = link && flag.load() == 0;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      l->shown = ShownGeneration();
      l->work = WorkSignalCount();
      link = link && !AnEditWaits();
    }
    // No closing bytes owed to a frame the unit holds cut.
    link = link && LinkAtFrameBoundary();
    const bool unit = unit_.CaughtUp() && port_->HostWaitsOnEmpty();
    l->hostWrites = port_->WriteAttempts();
    l->unitTook = port_->OutputReportsTaken();
    l->rest = window && link && unit;
  };
  RestLook first;
  RestLook second;
  look(&first);
  if (!first.rest) return false;
  look(&second);
  // Nothing moved between the looks but the first look's own release of
  // the lock: every party was at rest at one moment.
  return second.rest && second.shown == first.shown + 1 && second.work == first.work + 1 &&
         second.window == first.window && second.hostWrites == first.hostWrites &&
         second.unitTook == first.unitTook;
}

bool WritesFixture::WaitForLinkAtRest(int timeoutMs) {
  return WaitFor([this] { return LinkAtRest(); }, timeoutMs);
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
  SwitchOffInactiveToneCap(&expected);
  return expected;
}
