// The fault exploration's main window (fault_explore_window.h).

#include "sim/fault_explore_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "files/capture_import.h"
#include "files/file_choosers.h"
#include "files/mo_file.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/sync_state.h"
#include "link/tick.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/fault_explore_chains.h"
#include "sim/fault_explore_records.h"
#include "sim/sim_unit.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace fault_explore {

Window g_Window;

void Post(uint32_t message, uintptr_t w, intptr_t l) {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  g_Window.queue.push_back({message, w, l});
}

bool TakeOnePost(PostedMessage* m) {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  if (g_Window.queue.empty()) return false;
  *m = g_Window.queue.front();
  g_Window.queue.erase(g_Window.queue.begin());
  return true;
}

std::atomic<bool> g_CtrlHeld{false};
ExploreWindow* g_PumpingWindow = nullptr;

namespace {

// A named image of every value a press of the toolbar or of a user-slot
// list may write and a running chain reads, but which the link leaves
// alone while it waits for a reply: the transfer's slot list and presets,
// the upload's files, the save's name, the chain flags the starters set.
using SharedImage = std::vector<std::pair<const char*, std::vector<uint8_t>>>;

template <typename T>
std::vector<uint8_t> BytesOf(const T& value) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(b, b + sizeof value);
}

SharedImage SharedState() {
  SharedImage image;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  auto add = [&](const char* name, std::vector<uint8_t> bytes) { image.push_back({name, std::move(bytes)}); };
  add("the transfer's slot list", BytesOf(g_TransferSlotList));
  add("the transfer's slot count", BytesOf(g_TransferSlotCount.load()));
  add("the staging preset", BytesOf(g_StagingPreset));
  add("the save's name", BytesOf(g_SavePresetName));
  add("the save's slot", BytesOf(g_SaveTargetSlot.load()));
  add("the upload kind", BytesOf(g_UploadKind.load()));
  add("the upload's file count", BytesOf(g_UploadFileCount.load()));
  add("the upload's first slot", BytesOf(g_UserSlotNumber.load()));
  std::vector<uint8_t> names;
  for (const std::u16string& n : g_UploadNames) {
    const std::string u = Utf16ToUtf8(n);
    names.insert(names.end(), u.begin(), u.end());
    names.push_back(0);
  }
  add("the upload's file names", names);
  add("the upload's title", BytesOf(g_UploadFileTitle));
  add("the DS upload data", BytesOf(g_DsUploadData));
  add("the NR upload data", BytesOf(g_NrUploadWords));
  add("the IR upload data", BytesOf(g_UploadFileData));
  add("the export's flag", BytesOf(g_ExportRequested.load()));
  add("the capture fetch's flag", BytesOf(g_CaptureFetchBusy.load()));
  return image;
}

// The names of the values that differ between two images.
std::string ChangedBetween(const SharedImage& before, const SharedImage& after) {
  std::string out;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].second != after[i].second) out += std::string(out.empty() ? "" : ", ") + before[i].first;
  }
  return out;
}

}  // namespace

void PumpWindowFor(uint32_t ms) {
  if (g_PumpingWindow != nullptr) {
    g_PumpingWindow->PumpFor(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void ExploreWindow::PumpFor(uint32_t ms) {
  // A wait of the window's (the export's capture fetch) ends soon once the
  // link has stopped: the unit is gone, nothing it waits for comes.
  if (g_LinkRunning.load() == 0) {
    const auto now = Clock::now();
    if (!linkStoppedAt_) linkStoppedAt_ = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - *linkStoppedAt_).count();
    if (waited > kAfterVanishWaitMs && !vanishWaitNamed_) {
      vanishWaitNamed_ = true;
      rig_.Problem("a wait of the window went on " + std::to_string(waited) + " ms after the link stopped");
    }
  }
  Turn();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ExploreWindow::BeginStep() {
  busyDownNamed_.clear();
  busyDownReads_ = -1;
  nestedReadNamed_ = false;
  questionReadNamed_ = false;
  loopLeftAReadWanted_ = false;
}

const char* ExploreWindow::ChainName() const { return chain >= 0 ? kChains[chain].name : "start-up"; }

int ExploreWindow::Posted(uint32_t message, uintptr_t w, intptr_t l) const {
  return static_cast<int>(std::count(handled.begin(), handled.end(), PostedMessage{message, w, l}));
}

bool ExploreWindow::ChainFailedPosted(uintptr_t kind) const {
  return std::count_if(handled.begin(), handled.end(),
                       [kind](const PostedMessage& m) { return m.message == LinkMsgChainFailed && m.w == kind; }) >= 1;
}

void ExploreWindow::RequestClick(int click) {
  RequestOnWindow([this, click] { Click(click); });
}

void ExploreWindow::RequestOnWindow(const std::function<void()>& act) {
  std::unique_lock<std::mutex> lock(askMu_);
  asked_ = act;
  askDone_ = false;
  askMade_.wait_for(lock, std::chrono::milliseconds(kClickBoundMs), [this] { return askDone_; });
  asked_ = nullptr;
}

void ExploreWindow::TickTimer() { AsTheWindow(BeginOwnReadWhenIdle); }

void ExploreWindow::Press(int x, int y) {
  MainWndLButtonDown(x, y);
  MainWndLButtonUp(x, y);
}

void ExploreWindow::KeepShown() {
  for (platform::ShownMessage& m : platform::TakeShownMessages()) shown.push_back(std::move(m));
  for (std::u16string& t : platform::TakeChooserTitles()) titles.push_back(std::move(t));
  for (platform::SaveDialogRun& r : platform::TakeSavePresetDialogRuns()) dialogs.push_back(std::move(r));
}

void ExploreWindow::SelectPresets(const std::vector<int>& slots) {
  const int cur = g_CurrentPresetIndex.load();
  auto pressRow = [&](int slot) {
    const int top = std::max(0, std::min(slot - 3, kPresetSlotCount - kPresetListRows));
    g_PresetListTop = top;
    Press(kPresetListX, kPresetRowTop + kPresetRowPitch * (slot - top) + 10);
  };
  if (g_LoadedPresetIndex.load() == cur) {
    // A press on the loaded preset's row selects it alone and loads nothing.
    pressRow(cur);
  } else {
    rig_.Problem("the loaded preset " + std::to_string(g_LoadedPresetIndex.load()) + " is not the current preset " +
                 std::to_string(cur));
  }
  g_CtrlHeld = true;
  for (int s : slots) {
    if (s != cur) pressRow(s);
  }
  g_CtrlHeld = false;
  std::vector<int> selected;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s = 0; s < kPresetSlotCount; ++s) {
      if (g_PresetSelectionFlags[s] == 1) selected.push_back(s);
    }
  }
  if (selected != slots) {
    std::ostringstream m;
    m << "the preset list selected";
    for (int s : selected) m << " " << s;
    m << " for the export, not";
    for (int s : slots) m << " " << s;
    rig_.Problem(m.str());
  }
}

// ---- the main window ----------------------------------------------------------------

void ExploreWindow::CheckBusyLock() {
  const int running = g_ActiveChain.load();
  const bool busy = platform::IsBusy();
  if (running == ChainNone || busy || g_ActiveChain.load() != running) {
    busyDownReads_ = -1;
    return;
  }
  if (running == ChainEditRead) {
    // The link's own threads begin this read once the link is free: they
    // claim the link a moment before they raise its wait cursor. Its cursor
    // is down only when a request of the read has reached the unit since,
    // and the cursor is still down.
    const int reads = rig_.unit->CountFrames(0x87);
    if (busyDownReads_ < 0) {
      busyDownReads_ = reads;
      return;
    }
    if (reads == busyDownReads_) return;
  }
  if (busyDownNamed_.insert(running).second) {
    rig_.Problem(std::string("the wait cursor is down while ") + LinkChainName(running) + " runs (link chain " +
                 std::to_string(running) + "): a press gets past the busy lock");
  }
}

void ExploreWindow::Turn() {
  if (closed_) {
    // The window is gone: what the unit asked of it is never made.
    std::lock_guard<std::mutex> lock(askMu_);
    askDone_ = true;
    askMade_.notify_all();
    return;
  }
  if (closeAsked_.load()) {
    // The close, as the window's own: the stop sequence waits for the
    // whole writes of the chain that runs and stops the link.
    const auto start = Clock::now();
    OnMainClose();
    closeTookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    closed_ = true;
    rig_.steps << " -the window closed-";
    return;
  }
  CheckBusyLock();
  // A dialog the user opened runs its loop here: the window's turns go on
  // in it.
  if (nestedLoopAsked_.load() && !inNestedLoop_) RunNestedLoop();
  // Timer 1's tick begins a read the link wants once the window runs no
  // job of the user's.
  TickTimer();
  // The watchdog of the main window's timer, first.
  if (g_Window.downloadActive.load() != 0 &&
      MsFrom(g_Window.downloadStart.load(), TickCountMs()) > kLooperDownloadLimitMs) {
    g_Window.downloadActive = 0;
    if (g_EditorHooks.abandonLooperDownload()) Post(LinkMsgLooperNotice, 0, kLooperExportFailed);
  }
  std::function<void()> asked;
  {
    std::lock_guard<std::mutex> lock(askMu_);
    if (asked_ && !askDone_) asked = asked_;
  }
  if (asked) {
    asked();
    std::lock_guard<std::mutex> lock(askMu_);
    askDone_ = true;
    askMade_.notify_all();
  }
  PostedMessage m;
  while (TakeOnePost(&m)) {
    // The link's request for its read of the unit's edit buffer is no end
    // of a chain: the window begins the read, and the read's end is looked
    // at as the link's idle state.
    if (m.message != LinkMsgOwnReadWanted) handled.push_back(m);
    if (m.message == LinkMsgExportPresets && m.l == 0 && onExportRead) onExportRead();
    AsTheWindow([&m] { OnMainMessage(m.message, m.w, m.l); });
  }
}

void ExploreWindow::AsTheWindow(const std::function<void()>& call) {
  // Only the window begins a read of the link's own on a free link: one
  // that runs after a call that found no chain running began in it.
  const int before = g_ActiveChain.load();
  // An export's frames (its read, its capture fetches) are those the unit
  // had received before the window began a read of the link's own after
  // it: that read sends the same codes.
  const bool exporting = chain == kExportOne || chain == kExportSeveral;
  const int framesBefore = before == ChainNone && exporting && exportFrames < 0 ? ChainFrames(rig_, chain) : -1;
  const bool questionOpen = questionShown;
  call();
  const int after = g_ActiveChain.load();
  if (before != ChainNone || (after != ChainEditRead && after != ChainSlotRead && after != ChainCaptureListRead)) {
    return;
  }
  if (framesBefore >= 0) exportFrames = framesBefore;
  ++readsBegunByWindow_;
  if (inNestedLoop_ && !nestedReadNamed_) {
    nestedReadNamed_ = true;
    rig_.Problem(std::string(ChainName()) + ": " + LinkChainName(after) +
                 " began inside a nested loop of the window (a dialog of the user's open)");
  }
  if (questionOpen && !questionReadNamed_) {
    questionReadNamed_ = true;
    rig_.Problem(std::string(ChainName()) + ": " + LinkChainName(after) +
                 " began while the import's capture question was open (the TONE CAP overlay)");
  }
}

int ExploreWindow::ReadFrames() const {
  return rig_.unit->CountFrames(0x87) + rig_.unit->CountFrames(0x88) + rig_.unit->CountFrames(0x89);
}

void ExploreWindow::RunNestedLoop() {
  nestedLoopAsked_ = false;
  inNestedLoop_ = true;
  {
    platform::NestedLoopScope loop;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
    bool ended = false;
    bool askTaken = false;
    int turnsSinceTheEnd = 0;
    for (;;) {
      // The link's ask for its read, once the chain has freed the link,
      // waiting for the window: the turn takes it.
      {
        std::lock_guard<std::mutex> lock(g_Window.mu);
        for (const PostedMessage& q : g_Window.queue) askTaken = askTaken || q.message == LinkMsgOwnReadWanted;
      }
      Turn();
      // The chain has ended once the link is free: no chain of the user's
      // begins in the loop, and a read of the link's own after it only the
      // window begins. An ask the window took before the loop began comes
      // no more: the loop then lasts some turns of its own.
      ended = ended || g_ActiveChain.load() == ChainNone;
      if (ended && (askTaken || !OwnReadWanted() || ++turnsSinceTheEnd > 50)) break;
      if (rig_.vanished || Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  inNestedLoop_ = false;
  loopLeftAReadWanted_ = OwnReadWanted();
  readsAtLoopEnd_ = readsBegunByWindow_;
  readFramesAtLoopEnd_ = ReadFrames();
  rig_.steps << " -a nested loop-";
}

void ExploreWindow::Click(int click) {
  // What the running chain showed so far stays the chain's; the press gets
  // a cancelled chooser, a save dialog that saves into slot 200 and the
  // cancel answer of any box.
  ScriptChooser({});
  ScriptBoxes({});
  platform::ScriptSavePresetDialogs({{
      {platform::SaveDialogStep::PickSlot, 200, u""},
      {platform::SaveDialogStep::PressSave, 0, u"Clicked"},
  }});
  int x = 0;
  int y = kToolbarY;
  const int viewBefore = g_OpenView.load();
  const int moduleBefore = g_SelectedModule.load();
  switch (click) {
    case kClickExport:
      x = kExportButtonX;
      break;
    case kClickSave:
      x = kSaveButtonX;
      break;
    case kClickImport:
      x = kImportButtonX;
      break;
    default: {
      // The CAB model list is open, scrolled to a user slot.
      UploadKindInfo info{};
      GetUploadKindInfo(UploadIr, &info);
      const int slot = info.firstSlot + rig_.Pick(info.lastSlot - info.firstSlot + 1);
      const DropDownList& list = g_DropDownLists[kCabModelList];
      const int item = slot - 1;
      const int offset = std::max(0, std::min(item - 2, static_cast<int>(list.scrollRange)));
      g_SelectedModule = ModuleCab;
      g_OpenView = 12;
      g_ListScrollMemory[kCabScrollMemory] = offset;
      x = click == kClickCabUpload ? list.right - 52 : list.right - 33;
      y = list.top + kListRowHeight * (item - offset) + 12;
      break;
    }
  }
  const char* running = ChainName();
  const int chainBefore = g_ActiveChain.load();
  if (chainBefore == ChainNone) {
    // The chain ended before the unit's last answer (a looper download's
    // last acknowledgement): no chain runs to click beside.
    g_OpenView = viewBefore;
    g_SelectedModule = moduleBefore;
    platform::StopSavePresetDialogScript();
    platform::ScriptChooserAnswers(chooser);
    rig_.steps << " -no click, the chain had ended-";
    return;
  }
  const bool busy = platform::IsBusy();
  const SharedImage before = SharedState();
  Press(x, y);
  const SharedImage after = SharedState();
  const int chainAfter = g_ActiveChain.load();
  const std::vector<std::u16string> titles = platform::TakeChooserTitles();
  const std::vector<platform::SaveDialogRun> dialogs = platform::TakeSavePresetDialogRuns();
  const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  g_OpenView = viewBefore;
  g_SelectedModule = moduleBefore;
  platform::StopSavePresetDialogScript();
  platform::ScriptChooserAnswers(chooser);
  platform::ScriptMessageAnswers({});
  // What the press did: any of it means it got past the busy lock.
  std::string did;
  auto add = [&did](const std::string& what) { did += (did.empty() ? "" : ", ") + what; };
  if (chainAfter != chainBefore && chainAfter != ChainNone) add("started chain " + std::to_string(chainAfter));
  for (const std::u16string& t : titles) add("opened the chooser " + Quoted(t));
  if (!dialogs.empty()) add("opened the save dialog");
  for (const platform::ShownMessage& s : shown) add("showed " + Quoted(s.text));
  const std::string changed = ChangedBetween(before, after);
  if (!changed.empty()) add("changed " + changed);
  std::string what = std::string("a press of ") + kClickNames[click] + " while " + running + " ran (link chain " +
                     std::to_string(chainBefore) + ")";
  if (!busy) rig_.Problem(what + " found the wait cursor down" + (did.empty() ? "" : " and " + did));
  if (busy && !did.empty()) rig_.Problem(what + " got past the busy lock with the wait cursor up: it " + did);
  rig_.steps << (did.empty() ? " -click dropped-" : " -click taken-");
}

}  // namespace fault_explore
