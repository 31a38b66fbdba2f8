// A randomised exploration of faults between the link and the simulated
// unit, run by hand (tools/explore-faults.sh): it is disabled in the test
// run, because its runs depend on thread timing and take minutes.
//
// Each run starts the editor's link against a fresh unit and walks the
// start-up and a few chains chosen by its seed (an export with the capture
// fetch of its preset, a save, an import of one and of several presets, a
// DS, NR or IR upload, a slot clear, the factory reset, a looper upload or
// download). The test's thread is the editor's UI thread: the link's
// messages go to the main window's own procedure, whose handlers show their
// notices (scripted message boxes, read back), write the exported file and
// give the busy lock back; the wait cursor is that busy lock, as the link's
// wait-cursor hook sets it in the editor. At a random frame of each chain
// the unit does one thing before it answers: it reports a preset it stored
// (in the chain's slot or another), changes its current preset or page,
// drops, repeats, delays or corrupts its answer or sends a late answer to
// another request in its place, stops answering, vanishes, aborts a looper
// import (0x72); or the user clicks, through the window's own press
// handlers, the toolbar's Import, Export or Save button or the upload or
// clear icon of a CAB user slot. After every chain the run checks what the
// user and the unit see:
//   - the chain ended once: one end message, the notice its outcome shows
//     (or none), the busy lock back, no chain left claimed, within a bound;
//   - a success only where the unit holds it: a save's slot holds the saved
//     preset under its name; the exported file, read back, holds the unit's
//     current preset, its MERGE data and the capture the unit holds; the
//     imported presets, their MERGE data and capture are in the unit's
//     slots; the uploaded files in its user slots; a cleared slot cleared by
//     the unit; the reset received by the unit; the looper audio whole;
//   - a failure only where something explains it: the fault that happened
//     (the unit stopped answering, lost a reply that is not sent again or
//     held it back past the chain's limit, stored a preset in the save's
//     slot, changed the preset an export reads, aborted a looper import) or
//     an upload file that cannot be read. A chain that fails with no fault,
//     or under one it survives (a page change, a repeated reply, a reply
//     late within the wait, a lost reply of a request that is sent again, a
//     click), is a problem;
//   - the editor's bank slots and edit copy are each one whole preset (one
//     the unit held, stored, or was sent), never parts of two, and each bank
//     slot the chain did not leave unfinished equals the unit's;
//   - a click made while a chain runs is dropped by the busy lock; a press
//     that gets past it while a chain runs is a problem, and so is what it
//     started or changed of what the chains use;
//   - a later chain still works (the run ends with a factory reset that must
//     succeed).
// A unit that vanishes must give the disconnect notice once and let the
// link threads end.
//
// Environment: KV_EXPLORE_SEEDS (runs, default 20), KV_EXPLORE_FIRST_SEED
// (default 1), KV_EXPLORE_CHAINS (chains per run, default 4),
// KV_EXPLORE_VERBOSE (1: print each run's steps).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "editor/editor_hooks.h"
#include "editor/editor_wiring.h"
#include "editor/main_window_proc.h"
#include "entry/save_preset.h"
#include "files/file_choosers.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "files/user_file_loaders.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/device_link.h"
#include "link/device_rules.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/looper_transfer.h"
#include "link/receiver.h"
#include "link/sender.h"
#include "link/sync_state.h"
#include "link/tick.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

// ---- the main window, run on the test's thread ----------------------------------------

// What the link hands the main window: its posted messages, queued until the
// window's procedure takes them; the device-gone call; the looper download
// state its watchdog reads.
struct Window {
  std::mutex mu;
  std::vector<PostedMessage> queue;
  std::atomic<int> gone{0};
  std::atomic<int> downloadActive{0};
  std::atomic<uint32_t> downloadStart{0};
};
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

// ---- the run --------------------------------------------------------------------

enum Chain {
  kExport,
  kSave,
  kImportOne,
  kImportSeveral,
  kUploadDs,
  kUploadNr,
  kUploadIr,
  kClear,
  kReset,
  kLooperUp,
  kLooperDown,
  kChainCount,
};

const char* const kChainNames[] = {"export",    "save",      "import 1", "import n",
                                   "DS upload", "NR upload", "IR upload", "clear",
                                   "reset",     "looper up", "looper down"};

enum Fault {
  kNoFault,
  kReportOwn,
  kReportOther,
  kPresetChange,
  kPageChange,
  kDrop,
  kDuplicate,
  kDelay,
  kCorrupt,
  kSilent,
  kVanish,
  kSecondClick,
  kLooperAbort,
  kStaleReply,
  kFaultCount,
};

const char* const kFaultNames[] = {"none",  "report own slot", "report other slot", "preset change",
                                   "page change", "drop", "duplicate", "delay",
                                   "corrupt", "silent", "vanish", "second click", "looper abort",
                                   "lost, a stale reply instead"};

// What the second click presses: the toolbar's buttons and the icons of a
// CAB user slot in the open CAB model list.
enum Click { kClickExport, kClickSave, kClickImport, kClickCabUpload, kClickCabClear, kClickCount };

const char* const kClickNames[] = {"Export", "Save", "Import", "CAB slot upload", "CAB slot clear"};

// Toolbar buttons (design points, which are the client points at scale 1).
constexpr int kToolbarY = 56;
constexpr int kSaveButtonX = 570;
constexpr int kImportButtonX = 760;
constexpr int kExportButtonX = 940;
// The CAB model list: its list index, its scroll memory and its icons.
constexpr int kCabModelList = ModuleCab - 1;
constexpr int kCabScrollMemory = 3;
constexpr int kCabFirstUserSlot = 44;
constexpr int kCabUserSlots = 20;

constexpr uint32_t kReplyWait = 150;
constexpr uint32_t kChainLimit = 600;
constexpr uint32_t kLooperAck = 300;
constexpr uint32_t kDownloadLimit = 1200;
constexpr int kEndBoundMs = 20000;
constexpr int kClickBoundMs = 3000;

bool Same(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The edit copy's form of a preset the unit holds: model and page bytes
// counted from 0; the bytes the editor derives (TONE CAP kind word and
// switch, chain position states) taken from the edit copy itself.
PresetRecord EditFormOf(const PresetRecord& unitForm, const PresetRecord& edit) {
  PresetRecord r = unitForm;
  LowerModelPageBytes(&r);
  ModuleRecord& tc = r.modules[ModuleToneCap - 1];
  const ModuleRecord& etc = edit.modules[ModuleToneCap - 1];
  // The name the user typed for a save is the edit copy's own.
  std::memcpy(r.name, edit.name, sizeof r.name);
  tc.words[5] = etc.words[5];
  tc.enabled = etc.enabled;
  std::memcpy(r.chain.positionState, edit.chain.positionState, sizeof r.chain.positionState);
  for (int p = 0; p < 2; ++p) {
    if (r.expAssign.target[p] > kMaxAssignTarget) r.expAssign.target[p] = 0;
  }
  return r;
}

bool SamePart(const PresetRecord& a, const PresetRecord& b, int part) {
  const uint8_t* x = reinterpret_cast<const uint8_t*>(&a) + part * kPresetPartSize;
  const uint8_t* y = reinterpret_cast<const uint8_t*>(&b) + part * kPresetPartSize;
  return std::memcmp(x, y, kPresetPartSize) == 0;
}

// The same preset but for its name.
bool SameBesidesName(const PresetRecord& a, const PresetRecord& b) {
  PresetRecord x = a;
  PresetRecord y = b;
  std::memset(x.name, 0, sizeof x.name);
  std::memset(y.name, 0, sizeof y.name);
  return Same(&x, &y, sizeof x);
}

// A named image of every value a press of the toolbar or of a user-slot
// list may write and a running chain reads: the transfer's slot list and
// presets, the upload's files, the save's name, the cursor and the flags.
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
  add("the transfer's progress", BytesOf(g_TransferPercent.load()));
  add("the staging preset", BytesOf(g_StagingPreset));
  add("the bank", BytesOf(g_PresetBank));
  add("the edit preset's name", BytesOf(g_EditPreset.name));
  add("the device preset's name", BytesOf(g_DevicePreset.name));
  add("the save's name", BytesOf(g_SavePresetName));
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
  std::vector<uint8_t> cursor;
  for (const auto& c : g_TransferCursor) {
    const uint16_t v = c.load();
    cursor.push_back(static_cast<uint8_t>(v & 0xFF));
    cursor.push_back(static_cast<uint8_t>(v >> 8));
  }
  add("the transfer cursor", cursor);
  std::vector<uint8_t> flags;
  for (const auto& f : g_PendingRequests) flags.push_back(f.load());
  add("the request flags", flags);
  add("the running chain", BytesOf(g_ActiveChain.load()));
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

class ExploreRun;
// The run whose window the export's capture-fetch wait keeps turning.
ExploreRun* g_PumpingRun = nullptr;
void PumpWindowFor(uint32_t ms);

class ExploreRun {
 public:
  ExploreRun(uint64_t seed, std::string folder) : seed_(seed), rng_(seed), folder_(std::move(folder)) {}

  std::vector<std::string> problems;
  std::ostringstream steps;

  void Go(int chains);
  // One turn of the main window for the export's capture-fetch wait, which
  // dispatches the window's messages as its pump does.
  void PumpFor(uint32_t ms);

 private:
  // Random helpers.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Problem(const std::string& what) {
    std::ostringstream s;
    s << "seed " << seed_ << ": " << what << " [" << steps.str() << "]";
    problems.push_back(s.str());
  }

  void SetUpLink();
  void TearDownLink();
  bool Startup();
  void RunChain(int chain);
  void Probe();

  // The main window's part: the messages the link posted, handed to the
  // window's procedure in order; the looper download watchdog of its timer;
  // a click the unit's fault asked for. Each message handled is kept in
  // handled_.
  void WindowTurn();
  // The user's click of a second chain, made on the window's thread through
  // the window's press handlers while chain runs.
  void Click(int click, int chain);
  // From the unit's thread: asks the window for the click and waits until
  // it has been made (or the bound has passed).
  void RequestClick(int click, int chain);

  // The fault, and the frame it happens at.
  struct Planned {
    int fault = kNoFault;
    int code = 0;
    int nth = 0;
    int delayMs = 0;
    int reportSlot = 0;
    int newPreset = 0;
    int click = 0;
  };
  Planned Plan(const std::vector<std::pair<int, int>>& codes, int ownSlot);
  void Arm(const Planned& p, int chain);
  void Act(const Planned& p, int chain, SimUnit& u);
  bool StartChain(int chain);
  // True when the fault p, which happened, can end chain unfinished.
  bool CanFail(int chain, const Planned& p) const;

  // The unit stores preset p into slot (both its memories) and reports it.
  void UnitStores(SimUnit& u, int slot, const PresetRecord& p);
  PresetRecord NewPreset(const char* name);
  // The unit's knob selects preset index (before an export).
  void UnitSelects(int index);

  // Checks.
  bool SameAsLastStored(const PresetRecord& r) {
    std::lock_guard<std::mutex> lock(knownMu_);
    return Same(&r, &lastStored_, sizeof r);
  }
  void CheckCopies(const char* when);
  bool WholeKnown(const PresetRecord& edit, std::string* what);
  void SyncUnitSlot(int s);
  // What is wrong with the exported file; empty when it holds the unit's
  // current preset, its MERGE data and its capture.
  std::string ExportedFileMismatch();
  // The unit's edit buffer now (what a save stores).
  PresetRecord UnitEdit() {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    return writes_->Memory().edit;
  }
  void NoteUnitEdit() {
    const PresetRecord e = UnitEdit();
    std::lock_guard<std::mutex> lock(knownMu_);
    unitEdits_.push_back(e);
  }

  uint64_t seed_;
  std::mt19937_64 rng_;
  std::string folder_;
  int tag_ = 0;

  std::shared_ptr<hid::MemoryPort> port_;
  std::unique_ptr<SimUnit> unit_;
  std::unique_ptr<SimDevice> device_;
  std::unique_ptr<SimWrites> writes_;
  std::atomic<bool> vanished_{false};
  // Slots a failed save or several-preset import left unlike the unit's
  // (by design: the bank keeps the preset as before, or as imported).
  std::set<int> unsettled_;

  // Every preset a slot has held (unit form), and all of them.
  std::vector<std::vector<PresetRecord>> known_;
  std::vector<PresetRecord> all_;
  std::mutex knownMu_;

  // The preset the unit stored last (its report).
  PresetRecord lastStored_;
  // The unit's edit buffers during a save (what it may store).
  std::vector<PresetRecord> unitEdits_;

  // The messages the window handled during the running chain.
  std::vector<PostedMessage> handled_;
  // The click the unit's fault asked for (-1 none), and whether it is made.
  std::mutex clickMu_;
  std::condition_variable clickMade_;
  int clickAsked_ = -1;
  int clickChain_ = -1;
  bool clickDone_ = false;
  // Set when the fault of the running chain has happened.
  std::atomic<bool> faultHappened_{false};

  // Chain inputs.
  int slot_ = 0;
  std::u16string savedName_;
  std::vector<int> importSlots_;
  std::vector<PresetRecord> imported_;
  std::vector<SimBytes> importedMerge_;
  int captureSlot_ = 0;  // 1 .. 50 when the import sends a capture
  SimBytes captureData_;
  std::vector<SimBytes> uploadData_;  // per slot from uploadSlot_
  int uploadSlot_ = 0;
  int unreadableFile_ = -1;  // index of the batch's file that cannot be read
  SimBytes looperAudio_;
  std::string exportPath_;
  // The unit's current preset as the export's read ended (what its file
  // must hold): index, preset, MERGE data and capture slot data.
  struct ExportRead {
    bool taken = false;
    int index = 0;
    PresetRecord preset;
    std::vector<uint8_t> merge;
    std::vector<uint8_t> capture;
  } exportRead_;
  void NoteExportRead();
};

void PumpWindowFor(uint32_t ms) {
  if (g_PumpingRun != nullptr) {
    g_PumpingRun->PumpFor(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// The wait passes are a fifth of the export's own (its bound is about one
// second here, above the chains' limit); each hands the window its messages
// and clicks.
void ExploreRun::PumpFor(uint32_t ms) {
  WindowTurn();
  std::this_thread::sleep_for(std::chrono::microseconds(ms * 200));
}

PresetRecord ExploreRun::NewPreset(const char* name) {
  const SimDeviceData& d = device_->Data();
  PresetRecord r;
  std::memcpy(&r, &d.presets[Pick(kSimPresetCount)], sizeof r);
  ++tag_;
  std::memset(r.name, 0, sizeof r.name);
  std::snprintf(reinterpret_cast<char*>(r.name), sizeof r.name, "%s %d", name, tag_);
  // Distinct bytes in every part: the spare byte of each module and the
  // reserved tail.
  for (ModuleRecord& m : r.modules) m.spare = static_cast<uint8_t>(0x80 | (tag_ & 0x7F));
  for (size_t i = 0; i < sizeof r.reserved; ++i) {
    r.reserved[i] = static_cast<uint8_t>(tag_ * 7 + i);
  }
  r.modules[ModuleToneCap - 1].model = 0;  // no capture slot
  return r;
}

void ExploreRun::SetUpLink() {
  port_ = std::make_shared<hid::MemoryPort>();
  unit_ = std::make_unique<SimUnit>(port_);
  device_ = std::make_unique<SimDevice>(*unit_);
  writes_ = std::make_unique<SimWrites>(*unit_);
  ResetLinkState();
  ResetSyncState();
  ResetLinkUiRefs();
  ResetSharedRecords();
  ResetTransferState();
  ResetLooperTransfer();
  g_ReceiveQueue.clear();
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.queue.clear();
  }
  g_Window.gone = 0;
  g_Window.downloadActive = 0;

  // The editor's wiring of the link: the wait cursor is the window's busy
  // lock, the pointer input's values are the link's references. The calls
  // into windows this test has not made do nothing; the messages are queued
  // for the window's procedure.
  ResetLinkHooks();
  WireLinkHooks();
  ResetLinkUiState();
  ResetInputState();
  ResetDropDownLists();
  InitDropDownLists();
  platform::SetBusy(false);
  g_LinkHooks.postToMainWindow = Post;
  g_LinkHooks.deviceGone = [] { g_Window.gone.fetch_add(1); };
  g_LinkHooks.hideValueEditBox = [] {};
  g_LinkHooks.stepLoadingProgress = [] {};
  g_LinkHooks.loadingNotIdentified = [] {};
  g_LinkHooks.closeOwnFileDialogs = [] {};
  g_LinkHooks.setLooperDownload = [](int active, uint32_t start) {
    if (active != 0) g_Window.downloadStart = start;
    g_Window.downloadActive = active;
  };
  g_LinkHooks.touchLooperDownload = [](uint32_t tick) { g_Window.downloadStart = tick; };
  // The window's calls into the pointer input, the files and value entry.
  ResetEditorHooks();
  g_EditorHooks.lButtonDown = OnMainLButtonDown;
  g_EditorHooks.lButtonUp = OnMainLButtonUp;
  g_EditorHooks.exportPresets = ExportSelectedPresets;
  g_EditorHooks.resetLooperUpload = [] { CancelLooperUpload(); };
  g_EditorHooks.abandonLooperDownload = [] { return AbandonLooperDownload(); };
  ResetInputHooks();
  g_InputHooks.importPresetFiles = ImportPresetFilesIntoUnit;
  g_InputHooks.showSavePresetDialog = [] { ShowSavePresetDialog(); };
  ResetListHooks();
  g_ListHooks.chooseIrFile = [](std::u16string* names) {
    return ChooseIrFile(*reinterpret_cast<std::u16string(*)[kUserFileTexts]>(names));
  };
  g_ListHooks.loadIrWavFile = [](int32_t* dst, const std::u16string& path, char* title) {
    return LoadIrWavFile(dst, path, title) != 0 ? 1 : 0;
  };
  g_ListHooks.showWarning = [](const std::u16string& text, const std::u16string& caption) {
    platform::ShowMessage(text, caption, platform::MessageOk | platform::MessageIconWarning);
  };
  platform::ScriptMessageAnswers({});
  platform::ScriptChooserAnswers({});
  platform::ScriptSavePresetDialogs({});
  platform::TakeShownMessages();
  platform::TakeChooserTitles();
  g_PumpingRun = this;
  g_CaptureFetchPump = PumpWindowFor;

  InstallFakeUserFiles();
  g_ReplyWaitMs.store(static_cast<int>(kReplyWait));
  g_ChainReplyLimitMs.store(kChainLimit);
  g_LooperChunkAckMs.store(kLooperAck);
  g_DeviceLink.Attach(port_);
  device_->InstallStartupReplies();
  writes_->Install();
  // The unit's write side starts from the presets its read side holds.
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    for (int s = 0; s < kSimPresetCount; ++s) {
      writes_->Memory().presets[s] = device_->Data().presets[s];
      std::memcpy(writes_->Memory().merge[s], device_->Data().merge[s], kSimMergeFlatSize);
    }
    writes_->Memory().edit = device_->Data().presets[device_->Data().currentPreset];
  }
  known_.assign(kSimPresetCount, {});
  all_.clear();
  for (int s = 0; s < kSimPresetCount; ++s) {
    known_[s].push_back(device_->Data().presets[s]);
    all_.push_back(device_->Data().presets[s]);
  }
}

void ExploreRun::TearDownLink() {
  StopLink();
  auto joined = std::async(std::launch::async, [] { JoinLinkThreads(); });
  if (joined.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    Problem("the link threads did not end");
    std::fprintf(stderr, "%s\n", problems.back().c_str());
    std::abort();  // nothing to recover: the threads would outlive the run
  }
  unit_->Stop();
  writes_->Stop();
  g_DeviceLink.Attach(nullptr);
  g_PumpingRun = nullptr;
  g_CaptureFetchPump = PumpMessagesFor;
  UnwireEditor();
  platform::SetBusy(false);
  platform::StopSavePresetDialogScript();
  platform::StopChooserScript();
  platform::StopMessageScript();
  ResetUserFileServices();
  ResetLooperTransfer();
  ResetTransferState();
  ResetLinkState();
  ResetSyncState();
  g_ReplyWaitMs.store(kReplyWaitMs);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_LooperChunkAckMs.store(1000);
  if (!exportPath_.empty()) std::filesystem::remove(exportPath_);
}

void ExploreRun::UnitStores(SimUnit& u, int slot, const PresetRecord& p) {
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    unsettled_.erase(slot);
    known_[slot].push_back(p);
    all_.push_back(p);
    lastStored_ = p;
    unitEdits_.push_back(p);
  }
  SimDeviceData& d = device_->Data();
  d.presets[slot] = p;
  d.currentPreset = slot;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    writes_->Memory().presets[slot] = p;
    writes_->Memory().edit = p;
  }
  for (const SimBytes& part : SimPresetParts(slot, p)) u.Notify(part);
}

void ExploreRun::UnitSelects(int index) {
  SimDeviceData& d = device_->Data();
  const uint32_t loads = g_EditPresetLoads.load();
  d.currentPreset = index;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    writes_->Memory().edit = d.presets[index];
  }
  unit_->Notify(SimPresetChanged(index));
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < end && (g_EditPresetLoads.load() == loads || g_CurrentPresetIndex.load() != index)) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (g_CurrentPresetIndex.load() != index) Problem("the unit's preset change to " + std::to_string(index) + " was not taken");
}

// The unit's read side follows what the editor wrote into slot s.
void ExploreRun::SyncUnitSlot(int s) {
  std::unique_lock<std::mutex> lock = writes_->Lock();
  device_->Data().presets[s] = writes_->Memory().presets[s];
  std::memcpy(device_->Data().merge[s], writes_->Memory().merge[s], kSimMergeFlatSize);
  std::lock_guard<std::mutex> k(knownMu_);
  known_[s].push_back(writes_->Memory().presets[s]);
  all_.push_back(writes_->Memory().presets[s]);
}

bool ExploreRun::WholeKnown(const PresetRecord& edit, std::string* what) {
  std::lock_guard<std::mutex> lock(knownMu_);
  bool partKnown[kPresetPartCount] = {};
  for (const PresetRecord& k : all_) {
    const PresetRecord f = EditFormOf(k, edit);
    bool all = true;
    for (int p = 0; p < kPresetPartCount; ++p) {
      const bool same = SamePart(f, edit, p);
      partKnown[p] = partKnown[p] || same;
      all = all && same;
    }
    if (all) return true;
  }
  bool each = true;
  for (bool b : partKnown) each = each && b;
  *what = each ? "parts of two presets" : "a part of no preset the unit held";
  return false;
}

void ExploreRun::CheckCopies(const char* when) {
  PresetRecord edit;
  std::vector<PresetRecord> bank(kSimPresetCount);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    edit = g_EditPreset;
    for (int s = 0; s < kSimPresetCount; ++s) bank[s] = g_PresetBank[s];
  }
  std::string what;
  if (!WholeKnown(edit, &what)) Problem(std::string(when) + ": the edit copy holds " + what);
  for (int s = 0; s < kSimPresetCount; ++s) {
    bool unsettled;
    {
      std::lock_guard<std::mutex> lock(knownMu_);
      unsettled = unsettled_.count(s) != 0;
    }
    if (unsettled) {
      // A chain left this slot unfinished: the bank holds one whole preset.
      std::lock_guard<std::mutex> lock(knownMu_);
      bool whole = false;
      for (const PresetRecord& k : known_[s]) whole = whole || Same(&k, &bank[s], sizeof k);
      if (!whole) Problem(std::string(when) + ": bank slot " + std::to_string(s) + " is no whole preset");
      continue;
    }
    const PresetRecord& unitSlot = device_->Data().presets[s];
    if (!Same(&unitSlot, &bank[s], sizeof unitSlot)) {
      std::ostringstream m;
      m << when << ": bank slot " << s << " differs from the unit's (parts";
      for (int p = 0; p < kPresetPartCount; ++p) {
        if (!SamePart(unitSlot, bank[s], p)) m << " " << p + 1;
      }
      m << ")";
      Problem(m.str());
    }
  }
}

std::string ExploreRun::ExportedFileMismatch() {
  MoFile file;
  if (!exportRead_.taken) return "no read of the unit's current preset came before the file";
  if (!file.Load(exportPath_)) return "the exported file cannot be read back";
  const SimDeviceData& d = device_->Data();
  const int cur = exportRead_.index;
  // The unit's current preset, with the capture kind the export takes from
  // the slot the preset's capture lies in.
  PresetRecord expect = exportRead_.preset;
  const int c = expect.modules[ModuleToneCap - 1].model - 1;
  const bool hasCapture = c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3;
  if (hasCapture) expect.modules[ModuleToneCap - 1].words[5] = d.toneCapKinds[c];
  const bool hasMerge = expect.expAssign.mode[0] == 1 || expect.expAssign.mode[1] == 1;
  std::ostringstream out;
  int base = -1, merge = -1, capture = -1;
  for (uint32_t i = 0; i < file.EntriesToWalk(); ++i) {
    const std::string name = file.EntryName(i);
    if (name == "KV710_BASEDATA") base = static_cast<int>(i);
    if (name == "KV710_MERGE") merge = static_cast<int>(i);
    if (name == "KV710_TONECAP") capture = static_cast<int>(i);
  }
  PresetRecord got{};
  if (base < 0 || !file.CopyPayload(static_cast<uint32_t>(base), reinterpret_cast<uint8_t*>(&got), sizeof got)) {
    out << "no preset in the exported file; ";
  } else if (!Same(&got, &expect, sizeof got)) {
    out << "the exported preset \"" << Utf16ToUtf8(ReadFixedName(got.name, kPresetNameSize))
        << "\" is not the unit's current preset " << cur << " (parts";
    for (int p = 0; p < kPresetPartCount; ++p) {
      if (!SamePart(got, expect, p)) out << " " << p + 1;
    }
    out << "); ";
  }
  if (hasMerge != (merge >= 0)) {
    out << (hasMerge ? "no MERGE data in the exported file; " : "MERGE data in the exported file of a preset without; ");
  } else if (hasMerge) {
    // Its rows, which the flat form carries in its first kMergeDataSize bytes
    // (the rest carries nothing).
    std::vector<uint8_t> m(kMergeFlatSize);
    if (!file.CopyPayload(static_cast<uint32_t>(merge), m.data(), kMergeFlatSize) ||
        !Same(m.data(), exportRead_.merge.data(), kMergeDataSize)) {
      out << "the exported MERGE data is not the unit's; ";
    }
  }
  if (hasCapture != (capture >= 0)) {
    out << (hasCapture ? "no capture in the exported file of a preset on capture slot "
                       : "a capture in the exported file of a preset on the empty capture slot ")
        << c + 1 << "; ";
  } else if (hasCapture) {
    std::vector<uint8_t> bytes(kToneCaptureDataSize);
    if (!file.CopyPayload(static_cast<uint32_t>(capture), bytes.data(), kToneCaptureDataSize) ||
        !Same(bytes.data(), exportRead_.capture.data(), kToneCaptureDataSize)) {
      out << "the exported capture is not the one the unit holds in slot " << c + 1 << "; ";
    }
  }
  return out.str();
}

bool ExploreRun::StartChain(int chain) {
  switch (chain) {
    case kExport: return BeginPresetExport();
    case kSave: return BeginPresetSave(slot_);
    case kImportOne:
    case kImportSeveral: return BeginBulkTransfer();
    case kUploadDs:
    case kUploadNr:
    case kUploadIr: return BeginUserFileUpload();
    case kClear: return BeginClearUserSlot(ModuleCab, uploadSlot_);
    case kReset: return BeginFactoryReset();
    case kLooperUp: return BeginLooperUpload();
    case kLooperDown: return BeginLooperDownload();
    default: return false;
  }
}

ExploreRun::Planned ExploreRun::Plan(const std::vector<std::pair<int, int>>& codes, int ownSlot) {
  Planned p;
  if (Chance(10)) return p;
  p.fault = 1 + Pick(kFaultCount - 1);
  const auto& c = codes[static_cast<size_t>(Pick(static_cast<int>(codes.size())))];
  p.code = c.first;
  p.nth = 1 + Pick(c.second);
  const int delays[] = {40, static_cast<int>(kReplyWait) + 100, static_cast<int>(kChainLimit) + 300, 1500};
  p.delayMs = delays[Pick(4)];
  p.reportSlot = p.fault == kReportOwn ? ownSlot : Pick(kSimPresetCount);
  p.newPreset = Pick(kSimPresetCount);
  p.click = Pick(kClickCount);
  return p;
}

// Requests the sender sends again while their reply is missing: the awaited
// ones up to three times, and the looper data phase's chunks. A lost reply
// of any other chain request ends its chain when the chain's limit runs out.
bool SentAgain(int code) {
  return code == 0xA5 || code == 0xC1 || code == 0xAF || code == kLooperUploadDataCode ||
         code == kLooperDownloadDataCode;
}

bool ExploreRun::CanFail(int chain, const Planned& p) const {
  switch (p.fault) {
    case kSilent:
    case kVanish: return true;
    case kDelay: return p.delayMs >= static_cast<int>(kChainLimit);
    case kDrop:
    case kCorrupt:
    case kStaleReply: return !SentAgain(p.code);
    // The unit's current preset changes under the export's read.
    case kPresetChange: return chain == kExport;
    // A store changes the unit's current preset, and a store into the save's
    // slot ends the save (the slot holds the unit's preset).
    case kReportOwn:
    case kReportOther: return chain == kExport || (chain == kSave && p.reportSlot == slot_);
    case kLooperAbort: return chain == kLooperUp;
    default: return false;
  }
}

void ExploreRun::Act(const Planned& p, int chain, SimUnit& u) {
  faultHappened_ = true;
  switch (p.fault) {
    case kReportOwn:
    case kReportOther: UnitStores(u, p.reportSlot, NewPreset("Stored")); break;
    case kPresetChange: {
      device_->Data().currentPreset = p.newPreset;
      {
        std::unique_lock<std::mutex> lock = writes_->Lock();
        writes_->Memory().edit = device_->Data().presets[p.newPreset];
      }
      NoteUnitEdit();
      u.Notify(SimPresetChanged(p.newPreset));
      break;
    }
    case kPageChange: u.Notify(SimPageChanged(ModuleAmp + 1)); break;
    case kDrop: u.DropReplies(1); break;
    case kDuplicate: u.DuplicateReplies(1); break;
    case kDelay: std::this_thread::sleep_for(std::chrono::milliseconds(p.delayMs)); break;
    case kCorrupt: u.CorruptReplies(1); break;
    case kSilent: u.SetSilent(true); break;
    case kVanish: vanished_ = true; u.Disappear(); break;
    case kLooperAbort: u.Notify(SimLooperImportAborted()); break;
    case kStaleReply:
      // The answer is lost; a late answer to another request (a write)
      // comes in its place.
      u.DropReplies(1);
      u.Notify({0x90, 0x80});
      break;
    // The user clicks while the unit holds its answer.
    case kSecondClick: RequestClick(p.click, chain); break;
    default: break;
  }
}

void ExploreRun::Arm(const Planned& p, int chain) {
  faultHappened_ = false;
  if (p.fault == kNoFault) return;
  auto seen = std::make_shared<int>(0);
  const int nth = p.nth;
  unit_->BeforeReply(
      p.code, [seen, nth](const SimBytes&) { return ++*seen == nth; },
      [this, p, chain](SimUnit& u) { Act(p, chain, u); });
}

void ExploreRun::RequestClick(int click, int chain) {
  std::unique_lock<std::mutex> lock(clickMu_);
  clickAsked_ = click;
  clickChain_ = chain;
  clickDone_ = false;
  clickMade_.wait_for(lock, std::chrono::milliseconds(kClickBoundMs), [this] { return clickDone_; });
  clickAsked_ = -1;
}

void ExploreRun::WindowTurn() {
  // The watchdog of the main window's timer, first.
  if (g_Window.downloadActive.load() != 0 &&
      static_cast<uint32_t>(TickCountMs() - g_Window.downloadStart.load()) > kDownloadLimit) {
    g_Window.downloadActive = 0;
    if (g_EditorHooks.abandonLooperDownload()) Post(LinkMsgLooperNotice, 0, kLooperExportFailed);
  }
  int click = -1;
  int chain = -1;
  {
    std::lock_guard<std::mutex> lock(clickMu_);
    if (clickAsked_ >= 0 && !clickDone_) {
      click = clickAsked_;
      chain = clickChain_;
    }
  }
  if (click >= 0) {
    Click(click, chain);
    std::lock_guard<std::mutex> lock(clickMu_);
    clickDone_ = true;
    clickMade_.notify_all();
  }
  PostedMessage m;
  while (TakeOnePost(&m)) {
    handled_.push_back(m);
    if (m.message == LinkMsgExportPresets && m.l == 0) NoteExportRead();
    OnMainMessage(m.message, m.w, m.l);
  }
}

void ExploreRun::NoteExportRead() {
  const SimDeviceData& d = device_->Data();
  exportRead_.taken = true;
  exportRead_.index = d.currentPreset;
  exportRead_.preset = d.presets[d.currentPreset];
  exportRead_.merge.assign(d.merge[d.currentPreset], d.merge[d.currentPreset] + kSimMergeFlatSize);
  const int c = exportRead_.preset.modules[ModuleToneCap - 1].model - 1;
  if (c >= 0 && c < kSimToneCapSlots) {
    exportRead_.capture.assign(d.toneCapData[c], d.toneCapData[c] + kSimToneCapDataSize);
  } else {
    exportRead_.capture.clear();
  }
}

void ExploreRun::Click(int click, int chain) {
  // The second chain's inputs, as the user gives them: no file chosen, a
  // name typed for slot 200.
  platform::ScriptChooserAnswers({});
  platform::ScriptSavePresetDialogs({{
      {platform::SaveDialogStep::PickSlot, 200, u""},
      {platform::SaveDialogStep::PressSave, 0, u"Clicked"},
  }});
  int x = 0;
  int y = kToolbarY;
  const int viewBefore = g_OpenView.load();
  const int moduleBefore = g_SelectedModule.load();
  switch (click) {
    case kClickExport: x = kExportButtonX; break;
    case kClickSave: x = kSaveButtonX; break;
    case kClickImport: x = kImportButtonX; break;
    default: {
      // The CAB model list is open, scrolled to a user slot.
      const int slot = kCabFirstUserSlot + Pick(kCabUserSlots);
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
  const char* running = kChainNames[chain];
  const int chainBefore = g_ActiveChain.load();
  const bool busy = platform::IsBusy();
  const SharedImage before = SharedState();
  MainWndLButtonDown(x, y);
  MainWndLButtonUp(x, y);
  const SharedImage after = SharedState();
  const int chainAfter = g_ActiveChain.load();
  g_OpenView = viewBefore;
  g_SelectedModule = moduleBefore;
  platform::StopSavePresetDialogScript();
  if (!busy) {
    // The press got past the busy lock while a chain ran.
    std::string what = std::string("a press of ") + kClickNames[click] + " got past the busy lock while " +
                       running + " ran (link chain " + std::to_string(chainBefore) + ")";
    if (chainAfter != chainBefore) what += " and started chain " + std::to_string(chainAfter);
    const std::string changed = ChangedBetween(before, after);
    if (!changed.empty()) what += " and changed " + changed;
    Problem(what);
  }
  steps << (busy ? " -click dropped-" : " -click taken-");
}

bool ExploreRun::Startup() {
  // A fault at a random frame of the start-up: not the ones that stop it
  // for good (its time-out is the main window's, two minutes).
  Planned p;
  const std::pair<int, int> codes[] = {{0x80, 1}, {0x81, 1}, {0x86, 1}, {0x87, 4}, {0x88, 1200}, {0x89, 5}};
  if (!Chance(30)) {
    const int faults[] = {kReportOwn, kReportOther, kPresetChange, kPageChange, kDuplicate, kDelay, kCorrupt, kVanish};
    p.fault = faults[Pick(8)];
    const auto& c = codes[Pick(6)];
    p.code = c.first;
    p.nth = 1 + Pick(c.second);
    p.delayMs = 40 + Pick(300);
    p.newPreset = Pick(kSimPresetCount);
    p.reportSlot = p.fault == kReportOwn ? (p.code == 0x88 ? p.nth / 5 : device_->Data().currentPreset)
                                         : Pick(kSimPresetCount);
    if (p.fault == kVanish && !Chance(30)) p.fault = kDelay;
    Arm(p, -1);
  }
  steps << "startup(" << kFaultNames[p.fault] << " @" << std::hex << p.code << std::dec << "#" << p.nth
        << ")";
  unit_->Start();
  StartLinkThreads();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    if (g_SyncComplete.load() == 1 && unit_->CountFrames(0x8B) >= 1 && g_AwaitingReply.load() == 0) break;
    if (vanished_ && g_Window.gone.load() > 0) break;
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  unit_->ClearBeforeReply();
  if (vanished_) {
    if (!WaitFor([] { return g_Window.gone.load() > 0; }, 10000)) Problem("vanished unit: no disconnect notice");
    return false;
  }
  if (g_SyncComplete.load() != 1) {
    Problem("the start-up did not end");
    return false;
  }
  WindowTurn();
  handled_.clear();
  CheckCopies("start-up");
  // The edit copy is the unit's current preset.
  PresetRecord edit;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    edit = g_EditPreset;
  }
  const int cur = device_->Data().currentPreset;
  const PresetRecord expect = EditFormOf(device_->Data().presets[cur], edit);
  if (!Same(&edit, &expect, sizeof edit) || g_CurrentPresetIndex.load() != cur) {
    Problem("start-up: the edit copy is not the unit's current preset " + std::to_string(cur) + " (editor says " +
            std::to_string(g_CurrentPresetIndex.load()) + ")");
  }
  return true;
}

void ExploreRun::RunChain(int chain) {
  std::vector<std::pair<int, int>> codes;
  int ownSlot = Pick(kSimPresetCount);
  imported_.clear();
  importedMerge_.clear();
  importSlots_.clear();
  captureSlot_ = 0;
  unreadableFile_ = -1;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    unitEdits_.clear();
  }
  int clearsBefore = 0;
  int resetsBefore = 0;
  switch (chain) {
    case kExport: {
      // The unit's knob selects a preset whose capture slot holds a capture
      // (the export fetches it), or one whose slot is empty.
      const bool withCapture = Chance(50);
      const SimDeviceData& d = device_->Data();
      int index = -1;
      for (int tries = 0; tries < 1000 && index < 0; ++tries) {
        const int s = Pick(kSimPresetCount);
        const int c = d.presets[s].modules[ModuleToneCap - 1].model - 1;
        const bool marked = c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3;
        if (marked == withCapture) index = s;
      }
      if (index >= 0 && index != d.currentPreset) UnitSelects(index);
      ownSlot = d.currentPreset;
      exportRead_.taken = false;
      codes = {{0x87, 4}};
      if (withCapture) codes.push_back({0x8A, 8});
      ++tag_;
      exportPath_ = folder_ + "/export-" + std::to_string(seed_) + "-" + std::to_string(tag_) + ".mo";
      std::filesystem::remove(exportPath_);
      break;
    }
    case kSave: {
      slot_ = Pick(kSimPresetCount);
      ownSlot = slot_;
      codes = {{0xA5, 4}};
      ++tag_;
      savedName_ = u"Saved " + Utf8ToUtf16(std::to_string(tag_));
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        SetPresetName(&g_EditPreset, savedName_);
        SetPresetName(&g_DevicePreset, savedName_);
      }
      NoteUnitEdit();
      break;
    }
    case kImportOne:
    case kImportSeveral: {
      const int n = chain == kImportOne ? 1 : 2 + Pick(2);
      while (static_cast<int>(importSlots_.size()) < n) {
        const int s = Pick(kSimPresetCount);
        if (std::find(importSlots_.begin(), importSlots_.end(), s) == importSlots_.end()) importSlots_.push_back(s);
      }
      ownSlot = importSlots_[Pick(n)];
      std::lock_guard<StateMutex> lock(g_StateMutex);
      for (int l = 0; l < n; ++l) {
        PresetRecord r = NewPreset("Imported");
        SimBytes merge(kMergeFlatSize, 0);
        for (int i = 0; i < kMergeDataSize; ++i) merge[i] = static_cast<uint8_t>((i * 5 + tag_) % 251);
        if (l == 0 && Chance(30)) {
          captureSlot_ = 1 + Pick(kToneCaptureSlots);
          r.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(captureSlot_);
          ToneCaptureRecord& rec = g_ToneCaptureRecords[captureSlot_ - 1];
          rec.state = ToneCapturePending;
          for (int i = 0; i < kToneCaptureDataSize; ++i) rec.data[i] = static_cast<uint8_t>((i * 3 + tag_) % 253);
          std::memset(rec.name, 0, sizeof rec.name);
          std::memcpy(rec.name, "Cap", 3);
          captureData_.assign(rec.data, rec.data + kToneCaptureDataSize);
        }
        imported_.push_back(r);
        importedMerge_.push_back(merge);
        g_TransferSlotList[l] = importSlots_[l];
        if (n == 1) {
          g_StagingPreset = r;
          std::memcpy(g_MergeStore.flat, merge.data(), kMergeFlatSize);
        } else {
          g_PresetBank[importSlots_[l]] = r;
          g_ImportedPresets[l].record = r;
          std::memcpy(g_ImportedPresets[l].merge, merge.data(), kMergeFlatSize);
        }
      }
      g_TransferSlotCount.store(n);
      {
        std::lock_guard<std::mutex> k(knownMu_);
        for (size_t l = 0; l < imported_.size(); ++l) {
          all_.push_back(imported_[l]);
          known_[importSlots_[l]].push_back(imported_[l]);
        }
      }
      codes = {{0xB0, n * 8 + (captureSlot_ != 0 ? 9 : 0)}};
      break;
    }
    case kUploadDs:
    case kUploadNr:
    case kUploadIr: {
      const int kind = chain == kUploadDs ? UploadDs : chain == kUploadNr ? UploadNr : UploadIr;
      UploadKindInfo info{};
      GetUploadKindInfo(kind, &info);
      // One loaded file, or a batch of two or three the upload loads itself
      // (the fake loaders: byte k of a file is (k + its first letter) mod
      // 251; an impulse response the same samples whatever its name).
      const int files = Chance(60) ? 1 : 2 + Pick(2);
      uploadSlot_ = info.firstSlot + Pick(info.lastSlot - info.firstSlot - files + 1);
      uploadData_.clear();
      if (files > 1) {
        g_UploadNames[0] = u"/batch";
        for (int i = 0; i < files; ++i) {
          g_UploadNames[i + 1] = std::u16string(1, static_cast<char16_t>(u'A' + Pick(26))) + u"file";
          const uint8_t seed = static_cast<uint8_t>(g_UploadNames[i + 1][0]);
          SimBytes d;
          if (kind == UploadIr) {
            for (int k = 0; k < kIrSampleCount; ++k) {
              const uint32_t v = static_cast<uint32_t>((k * 977) % 0x1000000 - 0x800000);
              for (int b = 0; b < 3; ++b) d.push_back(static_cast<uint8_t>((v >> (8 * b)) & 0xFF));
            }
          } else {
            const int n = kind == UploadDs ? kDsUploadBytes : kNrUploadBytes;
            for (int k = 0; k < n; ++k) d.push_back(static_cast<uint8_t>((k + seed) % 251));
          }
          uploadData_.push_back(d);
        }
        {
          // Sometimes the batch's last file cannot be read.
          std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
          g_FakeFiles.failingName = Chance(20) ? g_UploadNames[files] : u"";
          // A name the batch has twice fails at its first.
          for (int i = 0; !g_FakeFiles.failingName.empty() && i < files; ++i) {
            if (g_UploadNames[i + 1] == g_FakeFiles.failingName && unreadableFile_ < 0) unreadableFile_ = i;
          }
        }
        g_UploadKind.store(static_cast<uint8_t>(kind));
        g_UploadFileCount.store(static_cast<uint8_t>(files));
        g_UserSlotNumber.store(uploadSlot_);
        codes = {{0xB1, info.parts * files}};
        break;
      }
      SimBytes one;
      for (int k = 0; k < kIrSampleCount; ++k) g_UploadFileData[k] = (k * 977 + tag_) % 0x800000;
      for (int k = 0; k < kDsUploadBytes; ++k) g_DsUploadData[k] = static_cast<uint8_t>(k * 7 + tag_);
      for (int k = 0; k < kNrUploadBytes / 2; ++k) g_NrUploadWords[k] = static_cast<uint16_t>(k * 9 + tag_);
      if (kind == UploadDs) one.assign(g_DsUploadData, g_DsUploadData + kDsUploadBytes);
      if (kind == UploadNr) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(g_NrUploadWords);
        one.assign(b, b + kNrUploadBytes);
      }
      if (kind == UploadIr) {
        for (int k = 0; k < kIrSampleCount; ++k) {
          const uint32_t v = static_cast<uint32_t>(g_UploadFileData[k]);
          one.push_back(static_cast<uint8_t>(v & 0xFF));
          one.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
          one.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
        }
      }
      uploadData_.push_back(one);
      std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
      std::memcpy(g_UploadFileTitle, "File", 4);
      g_UploadKind.store(static_cast<uint8_t>(kind));
      g_UploadFileCount.store(1);
      g_UserSlotNumber.store(uploadSlot_);
      codes = {{0xB1, info.parts}};
      break;
    }
    case kClear: {
      uploadSlot_ = kCabFirstUserSlot + Pick(kCabUserSlots);
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        SetUserSlotLabel(ModuleCab, uploadSlot_ - 1, u"My Room");
      }
      clearsBefore = writes_->ClearsOf(ModuleCab - 1, uploadSlot_);
      codes = {{0xC1, 1}};
      break;
    }
    case kReset:
      resetsBefore = unit_->CountFrames(0xAF);
      codes = {{0xAF, 1}};
      break;
    case kLooperUp: {
      looperAudio_.resize(24576 * 2 + 3000);
      for (size_t i = 0; i < looperAudio_.size(); ++i) looperAudio_[i] = static_cast<uint8_t>((i * 11 + tag_) % 253);
      {
        std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
        g_FakeFiles.source = looperAudio_;
        g_FakeFiles.readPos = 0;
      }
      g_LooperUploadSize.store(static_cast<uint32_t>(looperAudio_.size()));
      codes = {{0xFD, 1}, {0xF0, 48 * 2 + 6}};
      break;
    }
    case kLooperDown: {
      looperAudio_.resize(24576 * 2 + 5000);
      for (size_t i = 0; i < looperAudio_.size(); ++i) looperAudio_[i] = static_cast<uint8_t>((i * 13 + tag_) % 251);
      writes_->SetLooperDownload(looperAudio_);
      {
        std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
        g_FakeFiles.written.clear();
        g_FakeFiles.headers = 0;
        g_FakeFiles.finishes = 0;
        g_FakeFiles.headerSize = 0xFFFFFFFF;
      }
      codes = {{0xFE, 1}, {0xF1, 3}};
      break;
    }
    default: break;
  }
  const Planned p = Plan(codes, ownSlot);
  steps << " " << kChainNames[chain] << "(" << kFaultNames[p.fault] << " @" << std::hex << p.code << std::dec
        << "#" << p.nth;
  if (p.fault == kDelay) steps << " " << p.delayMs << "ms";
  if (p.fault == kReportOwn || p.fault == kReportOther) steps << " slot " << p.reportSlot;
  if (p.fault == kPresetChange) steps << " to " << p.newPreset;
  if (p.fault == kSecondClick) steps << " " << kClickNames[p.click];
  if (unreadableFile_ >= 0) steps << ", file " << unreadableFile_ + 1 << " unreadable";
  steps << ")";
  Arm(p, chain);
  WindowTurn();
  handled_.clear();
  platform::TakeShownMessages();
  if (!StartChain(chain)) {
    Problem(std::string(kChainNames[chain]) + " refused to start on an idle link");
    unit_->ClearBeforeReply();
    return;
  }

  // The main window's part until the chain has ended: its messages, the
  // file chooser of the export (the user picks the export's file), the
  // busy lock as the window has it.
  bool ended = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < deadline && !ended) {
    if (vanished_ && g_Window.gone.load() > 0) break;
    if (chain == kExport) platform::ScriptChooserAnswers({{Utf8ToUtf16(exportPath_)}});
    WindowTurn();
    const bool linkIdle = g_ActiveChain.load() == ChainNone && !LooperUploadRunning() && !LooperDownloadRunning();
    const bool busy = platform::IsBusy();
    switch (chain) {
      case kSave:
      case kClear:
      case kReset:
        ended = linkIdle && GetPendingRequest(chain == kSave ? 16 : chain == kClear ? 17 : 23) == 0 && !busy;
        break;
      default: ended = linkIdle && !handled_.empty() && !busy; break;
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  unit_->ClearBeforeReply();
  if (vanished_) return;
  // A fault the chain's frames gave no reply to take (the looper download's
  // acknowledgements get none) ends with the chain, not in the next one.
  unit_->SetSilent(false);
  unit_->DropReplies(0);
  unit_->CorruptReplies(0);
  unit_->DuplicateReplies(0);
  // Give late replies a moment to land (they must change nothing).
  std::this_thread::sleep_for(std::chrono::milliseconds(p.fault == kDelay ? p.delayMs + 100 : 30));
  WindowTurn();
  const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();

  if (!ended) {
    std::ostringstream m;
    m << kChainNames[chain] << " did not end (chain " << int(g_ActiveChain.load()) << ", busy "
      << platform::IsBusy() << ", " << handled_.size() << " messages)";
    Problem(m.str());
    return;
  }
  const int endMessages = static_cast<int>(handled_.size());
  auto posted = [&](uint32_t msg, uintptr_t w, intptr_t l) {
    return std::count(handled_.begin(), handled_.end(), PostedMessage{msg, w, l});
  };
  // What the chain's outcome shows: one end message, and the notices the
  // window shows for it.
  bool success = false;
  int notices = 0;
  bool failureExplained = faultHappened_.load() && CanFail(chain, p);
  std::vector<int> unsettled;
  std::vector<int> settled;
  switch (chain) {
    case kExport: {
      const bool read = posted(LinkMsgExportPresets, 0, 0) == 1;
      const bool written = std::filesystem::exists(exportPath_);
      success = read && written && shown.empty();
      notices = success ? 0 : 1;
      if (endMessages != 1) Problem("export: " + std::to_string(endMessages) + " end messages");
      if (success) {
        const std::string wrong = ExportedFileMismatch();
        if (!wrong.empty()) Problem("export: success, but " + wrong);
      } else if (written) {
        Problem("export: failed, but it wrote a file");
      }
      break;
    }
    case kSave: {
      const bool failed = posted(LinkMsgChainFailed, ChainSave, kChainTimedOut) == 1;
      success = !failed;
      notices = failed ? 1 : 0;
      if (endMessages != (failed ? 1 : 0)) Problem("save: " + std::to_string(endMessages) + " end messages");
      PresetRecord unitSlot;
      {
        std::unique_lock<std::mutex> lock = writes_->Lock();
        unitSlot = writes_->Memory().presets[slot_];
      }
      if (success) {
        // The unit's slot holds the preset it had to store (its edit buffer
        // then) under the typed name.
        uint8_t name[kPresetNameSize] = {};
        const std::string narrow = WideToAnsi(savedName_);
        std::memcpy(name, narrow.data(), std::min(narrow.size(), sizeof name));
        bool stored = false;
        {
          std::lock_guard<std::mutex> lock(knownMu_);
          for (const PresetRecord& e : unitEdits_) stored = stored || SameBesidesName(unitSlot, e);
        }
        if (!Same(unitSlot.name, name, sizeof name)) {
          Problem("save: success, but the unit's slot " + std::to_string(slot_) + " is named \"" +
                  Utf16ToUtf8(ReadFixedName(unitSlot.name, kPresetNameSize)) + "\", not \"" +
                  Utf16ToUtf8(savedName_) + "\"");
        } else if (!stored) {
          Problem("save: success, but the unit's slot " + std::to_string(slot_) + " does not hold the saved preset");
        }
      }
      SyncUnitSlot(slot_);
      (failed ? unsettled : settled).push_back(slot_);
      break;
    }
    case kImportOne:
    case kImportSeveral: {
      success = posted(LinkMsgBulkDone, 1, 0) == 1;
      notices = 1;
      if (endMessages != 1) Problem("import: " + std::to_string(endMessages) + " end messages");
      // A slot the unit stored a preset in after the transfer had written
      // it whole holds that preset (the later store wins).
      int storedAfter = -1;
      if (faultHappened_ && (p.fault == kReportOwn || p.fault == kReportOther) && p.code == 0xB0) {
        int first = 0;
        for (size_t l = 0; l < importSlots_.size(); ++l) {
          const int chunks = 8 + (l == 0 && captureSlot_ != 0 ? 9 : 0);
          if (importSlots_[l] == p.reportSlot && p.nth > first + chunks) storedAfter = static_cast<int>(l);
          first += chunks;
        }
      }
      std::unique_lock<std::mutex> lock = writes_->Lock();
      for (size_t l = 0; l < importSlots_.size(); ++l) {
        const int s = importSlots_[l];
        const PresetRecord& u = writes_->Memory().presets[s];
        const bool holds =
            static_cast<int>(l) == storedAfter
                ? SameAsLastStored(u)
                : Same(&u, &imported_[l], sizeof u) &&
                      Same(writes_->Memory().merge[s], importedMerge_[l].data(), kMergeFlatSize);
        if (success && !holds) {
          std::ostringstream m;
          m << "import: success, unit slot " << s << " does not hold the import (parts";
          for (int q = 0; q < kPresetPartCount; ++q) {
            if (!SamePart(u, imported_[l], q)) m << " " << q + 1;
          }
          m << (Same(writes_->Memory().merge[s], importedMerge_[l].data(), kMergeFlatSize) ? ")" : ", MERGE)");
          Problem(m.str());
        }
        (success ? settled : unsettled).push_back(s);
      }
      if (success && captureSlot_ != 0) {
        if (!Same(writes_->Memory().captureData[captureSlot_ - 1], captureData_.data(), kToneCaptureDataSize)) {
          Problem("import: success, the unit's capture slot differs");
        }
        // The unit answers for the capture it now holds.
        std::memcpy(device_->Data().toneCapData[captureSlot_ - 1], writes_->Memory().captureData[captureSlot_ - 1],
                    kSimToneCapDataSize);
      }
      lock.unlock();
      // A one-preset import goes to the unit's edit buffer (byte [4] 0),
      // not to the slot the simulated unit writes: the editor's bank and
      // the unit's presets stay as they were.
      if (chain == kImportOne) {
        unsettled.clear();
        settled.clear();
      } else {
        for (int s : importSlots_) SyncUnitSlot(s);
      }
      break;
    }
    case kUploadDs:
    case kUploadNr:
    case kUploadIr: {
      const int kind = chain == kUploadDs ? UploadDs : chain == kUploadNr ? UploadNr : UploadIr;
      UploadKindInfo info{};
      GetUploadKindInfo(kind, &info);
      const uintptr_t w = static_cast<uintptr_t>(info.resultCode);
      success = posted(LinkMsgUserFileResult, w, 0) == 1;
      int unreadable = -1;
      for (const PostedMessage& m : handled_) {
        if (m.message == LinkMsgUserFileResult && m.w == w && m.l >= 2) unreadable = static_cast<int>(m.l - 2);
      }
      // The DS upload shows no notice of its own; one that timed out does.
      notices = kind == UploadDs && posted(LinkMsgUserFileResult, w, kChainTimedOut) == 0 ? 0 : 1;
      if (endMessages != 1) Problem("upload: " + std::to_string(endMessages) + " end messages");
      if (success && unreadableFile_ >= 0) {
        Problem("upload: success, though file " + std::to_string(unreadableFile_ + 1) + " cannot be read");
      }
      if (unreadable >= 0) {
        if (unreadable != unreadableFile_) {
          Problem("upload: file " + std::to_string(unreadable + 1) + " did not load, not the unreadable one");
        }
        // The files before it are in the unit; the batch is explained.
        failureExplained = failureExplained || unreadable == unreadableFile_;
      }
      const size_t whole = success ? uploadData_.size() : unreadable >= 0 ? static_cast<size_t>(unreadable) : 0;
      for (size_t i = 0; i < whole; ++i) {
        if (writes_->UploadedFile(kind, uploadSlot_ + static_cast<int>(i)) != uploadData_[i]) {
          Problem(std::string("upload: ") + (success ? "success" : "a file that cannot be read") +
                  ", the unit's slot " + std::to_string(uploadSlot_ + static_cast<int>(i)) + " differs");
        }
      }
      break;
    }
    case kClear: {
      const bool failed = posted(LinkMsgChainFailed, ChainClearSlot, kChainTimedOut) == 1;
      success = !failed;
      notices = failed ? 1 : 0;
      if (endMessages != (failed ? 1 : 0)) Problem("clear: " + std::to_string(endMessages) + " end messages");
      std::u16string label;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        label = g_CabModelNames[uploadSlot_ - 1];
      }
      const std::u16string empty = Utf8ToUtf16(std::to_string(uploadSlot_) + ":Empty");
      if (success && writes_->ClearsOf(ModuleCab - 1, uploadSlot_) <= clearsBefore) {
        Problem("clear: success, but the unit did not clear slot " + std::to_string(uploadSlot_));
      }
      if (success && label != empty) Problem("clear: success, the label is not the cleared slot's");
      break;
    }
    case kReset: {
      const bool failed = posted(LinkMsgChainFailed, ChainFactoryReset, kChainTimedOut) == 1;
      success = !failed;
      notices = failed ? 1 : 0;
      if (endMessages != (failed ? 1 : 0)) Problem("reset: " + std::to_string(endMessages) + " end messages");
      if (success && unit_->CountFrames(0xAF) <= resetsBefore) Problem("reset: success, but the unit received no reset");
      break;
    }
    case kLooperUp: {
      success = posted(LinkMsgLooperNotice, 1, kLooperImportDone) == 1;
      notices = 1;
      if (endMessages != 1) Problem("looper up: " + std::to_string(endMessages) + " end messages");
      if (success && writes_->LooperUploaded() != looperAudio_) Problem("looper up: success, the unit's audio differs");
      break;
    }
    case kLooperDown: {
      success = posted(LinkMsgLooperNotice, 0, kLooperExportDone) == 1;
      notices = 1;
      if (endMessages != 1) Problem("looper down: " + std::to_string(endMessages) + " end messages");
      std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
      if (success && (g_FakeFiles.written != looperAudio_ || g_FakeFiles.headerSize != looperAudio_.size() ||
                      g_FakeFiles.finishes != 1)) {
        Problem("looper down: success, the file differs");
      }
      break;
    }
    default: break;
  }
  steps << (success ? "ok" : "failed");
  if (!success && !failureExplained) {
    Problem(std::string(kChainNames[chain]) + ": failed " +
            (faultHappened_ ? std::string("under a fault it survives (") + kFaultNames[p.fault] + ")"
                            : std::string("with no fault")));
  }
  if (static_cast<int>(shown.size()) != notices) {
    std::ostringstream m;
    m << kChainNames[chain] << ": " << shown.size() << " notices shown, not " << notices;
    for (const platform::ShownMessage& s : shown) m << " \"" << Utf16ToUtf8(s.text) << "\"";
    Problem(m.str());
  }
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    for (int s : settled) unsettled_.erase(s);
    for (int s : unsettled) unsettled_.insert(s);
  }
  CheckCopies(kChainNames[chain]);
}

void ExploreRun::Probe() {
  // A later chain works: a factory reset with no fault.
  WindowTurn();
  handled_.clear();
  platform::TakeShownMessages();
  const int before = unit_->CountFrames(0xAF);
  if (!BeginFactoryReset()) {
    Problem("probe: the factory reset was refused (a chain is stuck)");
    return;
  }
  bool ended = false;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!ended && Clock::now() < deadline) {
    WindowTurn();
    ended = g_ActiveChain.load() == ChainNone && GetPendingRequest(23) == 0 && !platform::IsBusy();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!ended || unit_->CountFrames(0xAF) <= before) Problem("probe: the factory reset did not end at the unit");
  WindowTurn();
  for (const PostedMessage& m : handled_) {
    if (m.message == LinkMsgChainFailed) Problem("probe: the factory reset failed");
  }
  if (!platform::TakeShownMessages().empty()) Problem("probe: the factory reset showed a notice");
}

void ExploreRun::Go(int chains) {
  SetUpLink();
  if (Startup()) {
    for (int i = 0; i < chains && !vanished_; ++i) RunChain(Pick(kChainCount));
    if (vanished_) {
      if (!WaitFor([] { return g_Window.gone.load() > 0; }, 10000)) Problem("vanished unit: no disconnect notice");
    } else {
      Probe();
    }
  }
  if (g_Window.gone.load() > 1) Problem("the disconnect notice came more than once");
  TearDownLink();
}

TEST(FaultExplore, DISABLED_RandomFaultsAtEveryStepOfEveryChain) {
  const int seeds = EnvInt("KV_EXPLORE_SEEDS", 20);
  const int first = EnvInt("KV_EXPLORE_FIRST_SEED", 1);
  const int chains = EnvInt("KV_EXPLORE_CHAINS", 4);
  const bool verbose = EnvInt("KV_EXPLORE_VERBOSE", 0) != 0;
  // The exported files go into a folder of this run's own.
  char folder[] = "/tmp/kv-explore-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  int failedRuns = 0;
  for (int seed = first; seed < first + seeds; ++seed) {
    ExploreRun run(static_cast<uint64_t>(seed), folder);
    run.Go(chains);
    if (verbose) std::printf("seed %d: %s\n", seed, run.steps.str().c_str());
    for (const std::string& p : run.problems) ADD_FAILURE() << p;
    failedRuns += run.problems.empty() ? 0 : 1;
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  std::printf("explored seeds %d to %d: %d runs, %d with problems\n", first, first + seeds - 1, seeds, failedRuns);
}

}  // namespace
