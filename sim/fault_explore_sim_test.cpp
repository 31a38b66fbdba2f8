// A randomised exploration of faults between the link and the simulated
// unit, run by hand (tools/explore-faults.sh): it is disabled in the test
// run, because its runs depend on thread timing and take minutes.
//
// Each run starts the editor's link against a fresh unit and walks the
// start-up and a few chains chosen by its seed (an export read with its
// capture fetch, a save, an import of one and of several presets, a DS, NR
// or IR upload, a slot clear, the factory reset, a looper upload or
// download). At a random frame of each chain the unit does one thing before
// it answers: it reports a preset it stored (in the chain's slot or
// another), changes its current preset or page, drops, repeats, delays or
// corrupts its answer or sends a late answer to another request in its
// place, stops answering, vanishes, aborts a looper import (0x72); or the
// user clicks the starter of another chain. After every chain the run checks what the user
// and the unit would see:
//   - the chain ended once: one notice of its end (a save, clear or reset
//     that succeeds ends without one), the wait cursor back, no chain left
//     claimed, and it did so within a bound;
//   - a success only when the unit holds the data: the imported presets and
//     their MERGE data in its slots, the uploaded file, the saved preset in
//     the editor's bank, the looper audio in full;
//   - the editor's bank slots and edit copy are each one whole preset (one
//     the unit held, stored, or was sent), never parts of two, and each bank
//     slot the chain did not leave unfinished equals the unit's;
//   - a click on a second chain's starter while one runs is refused;
//   - a later chain still works (the run ends with a factory reset that must
//     succeed).
// A unit that vanishes must give the disconnect notice once and let the
// link threads end.
//
// Environment: KV_EXPLORE_SEEDS (runs, default 20), KV_EXPLORE_FIRST_SEED
// (default 1), KV_EXPLORE_CHAINS (chains per run, default 4),
// KV_EXPLORE_VERBOSE (1: print each run's steps).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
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
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

// ---- what the main window would see and do ---------------------------------------

struct Window {
  std::mutex mu;
  std::vector<PostedMessage> posts;
  std::atomic<int> busy{0};
  std::atomic<int> gone{0};
  // The looper download watchdog's state (the link's hooks).
  std::atomic<int> downloadActive{0};
  std::atomic<uint32_t> downloadStart{0};
};
Window g_Window;

void InstallWindowHooks() {
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.posts.clear();
  }
  g_Window.busy = 0;
  g_Window.gone = 0;
  g_Window.downloadActive = 0;
  InstallCountingHooks();
  g_LinkHooks.postToMainWindow = [](uint32_t message, uintptr_t w, intptr_t l) {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.posts.push_back({message, w, l});
  };
  g_LinkHooks.setWaitCursor = [](int on) { g_Window.busy = on != 0 ? 1 : 0; };
  g_LinkHooks.deviceGone = [] { g_Window.gone.fetch_add(1); };
  g_LinkHooks.setLooperDownload = [](int active, uint32_t start) {
    if (active != 0) g_Window.downloadStart = start;
    g_Window.downloadActive = active;
  };
  g_LinkHooks.touchLooperDownload = [](uint32_t tick) { g_Window.downloadStart = tick; };
}

std::vector<PostedMessage> TakePosts() {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  std::vector<PostedMessage> out;
  out.swap(g_Window.posts);
  return out;
}

void Post(uint32_t message, uintptr_t w, intptr_t l) {
  std::lock_guard<std::mutex> lock(g_Window.mu);
  g_Window.posts.push_back({message, w, l});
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

constexpr uint32_t kReplyWait = 150;
constexpr uint32_t kChainLimit = 600;
constexpr uint32_t kLooperAck = 300;
constexpr uint32_t kDownloadLimit = 1200;
constexpr int kEndBoundMs = 20000;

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

class ExploreRun {
 public:
  explicit ExploreRun(uint64_t seed) : seed_(seed), rng_(seed) {}

  std::vector<std::string> problems;
  std::ostringstream steps;

  void Go(int chains);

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

  // The fault, and the frame it happens at.
  struct Planned {
    int fault = kNoFault;
    int code = 0;
    int nth = 0;
    int delayMs = 0;
    int reportSlot = 0;
    int newPreset = 0;
    int clickChain = 0;
  };
  Planned Plan(int chain, const std::vector<std::pair<int, int>>& codes, int ownSlot);
  void Arm(const Planned& p, int chain);
  void Act(const Planned& p, int chain, SimUnit& u);
  bool StartChain(int chain, bool fromClick);

  // The unit stores preset p into slot (both its memories) and reports it.
  void UnitStores(SimUnit& u, int slot, const PresetRecord& p);
  PresetRecord NewPreset(const char* name);

  // Checks.
  bool SameAsLastStored(const PresetRecord& r) {
    std::lock_guard<std::mutex> lock(knownMu_);
    return Same(&r, &lastStored_, sizeof r);
  }
  void CheckCopies(const char* when);
  bool WholeKnown(const PresetRecord& edit, std::string* what);
  void SyncUnitSlot(int s);

  uint64_t seed_;
  std::mt19937_64 rng_;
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
  // The running chain as the harness sees it (for the click fault).
  std::atomic<int> running_{-1};
  std::atomic<int> clickAccepted_{0};
  std::atomic<int> clickRefusedWrongly_{0};
  std::string clickWhat_;

  // Chain inputs.
  int slot_ = 0;
  std::vector<int> importSlots_;
  std::vector<PresetRecord> imported_;
  std::vector<SimBytes> importedMerge_;
  int captureSlot_ = 0;  // 1 .. 50 when the import sends a capture
  SimBytes captureData_;
  std::vector<SimBytes> uploadData_;  // per slot from uploadSlot_
  int uploadSlot_ = 0;
  SimBytes looperAudio_;
  int exportCapture_ = 0;
};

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
  ResetLinkUiState();
  ResetSharedRecords();
  ResetTransferState();
  ResetLooperTransfer();
  g_ReceiveQueue.clear();
  InstallWindowHooks();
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
  ResetLinkHooks();
  ResetUserFileServices();
  ResetLooperTransfer();
  ResetTransferState();
  ResetLinkState();
  ResetSyncState();
  g_ReplyWaitMs.store(kReplyWaitMs);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_LooperChunkAckMs.store(1000);
}

void ExploreRun::UnitStores(SimUnit& u, int slot, const PresetRecord& p) {
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    unsettled_.erase(slot);
    known_[slot].push_back(p);
    all_.push_back(p);
  }
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    lastStored_ = p;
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

bool ExploreRun::StartChain(int chain, bool fromClick) {
  switch (chain) {
    case kExport: return BeginPresetExport();
    case kSave: return BeginPresetSave(fromClick ? 200 : slot_);
    case kImportOne:
    case kImportSeveral: return BeginBulkTransfer();
    case kUploadDs:
    case kUploadNr:
    case kUploadIr: return BeginUserFileUpload();
    case kClear: return BeginClearUserSlot(ModuleCab, fromClick ? 60 : uploadSlot_);
    case kReset: return BeginFactoryReset();
    case kLooperUp: return BeginLooperUpload();
    case kLooperDown: return BeginLooperDownload();
    default: return false;
  }
}

ExploreRun::Planned ExploreRun::Plan(int chain, const std::vector<std::pair<int, int>>& codes, int ownSlot) {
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
  p.clickChain = Pick(kChainCount);
  (void)chain;
  return p;
}

void ExploreRun::Act(const Planned& p, int chain, SimUnit& u) {
  switch (p.fault) {
    case kReportOwn:
    case kReportOther: UnitStores(u, p.reportSlot, NewPreset("Stored")); break;
    case kPresetChange: {
      device_->Data().currentPreset = p.newPreset;
      {
        std::unique_lock<std::mutex> lock = writes_->Lock();
        writes_->Memory().edit = device_->Data().presets[p.newPreset];
      }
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
    case kSecondClick: {
      // The window drops a press while the wait cursor is up; the link's
      // starter refuses a second chain on its own.
      const int other = p.clickChain;
      const bool chainClaimed = g_ActiveChain.load() != ChainNone;
      if (g_Window.busy.load() == 0) {
        if (StartChain(other, true)) {
          clickAccepted_ = 1;
          clickWhat_ = std::string(kChainNames[other]) + " started while " + kChainNames[chain] + " ran";
        }
      } else if (chainClaimed) {
        if (StartChain(other, true)) {
          clickAccepted_ = 1;
          clickWhat_ = std::string("the link started ") + kChainNames[other] + " while " + kChainNames[chain] + " ran";
        }
      }
      break;
    }
    default: break;
  }
}

void ExploreRun::Arm(const Planned& p, int chain) {
  if (p.fault == kNoFault) return;
  auto seen = std::make_shared<int>(0);
  const int nth = p.nth;
  unit_->BeforeReply(
      p.code, [seen, nth](const SimBytes&) { return ++*seen == nth; },
      [this, p, chain](SimUnit& u) { Act(p, chain, u); });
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
  TakePosts();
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
  exportCapture_ = 0;
  std::vector<int> touched;  // slots the chain writes
  PresetRecord bankBefore;
  switch (chain) {
    case kExport: {
      codes = {{0x87, 4}};
      // The export of a preset on a capture slot fetches its capture.
      if (Chance(50)) {
        exportCapture_ = 1 + Pick(kToneCaptureSlots);
        codes.push_back({0x8A, 8});
      }
      break;
    }
    case kSave: {
      slot_ = Pick(kSimPresetCount);
      ownSlot = slot_;
      codes = {{0xA5, 4}};
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        bankBefore = g_PresetBank[slot_];
        SetPresetName(&g_EditPreset, u"Saved " + std::u16string(1, static_cast<char16_t>(u'A' + Pick(26))));
        SetPresetName(&g_DevicePreset, PresetName(g_EditPreset));
      }
      touched.push_back(slot_);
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
        touched.push_back(importSlots_[l]);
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
          std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
          g_FakeFiles.failingName = Chance(20) ? g_UploadNames[files] : u"";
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
      uploadSlot_ = 44 + Pick(20);
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        SetUserSlotLabel(ModuleCab, uploadSlot_ - 1, u"My Room");
      }
      codes = {{0xC1, 1}};
      break;
    }
    case kReset: codes = {{0xAF, 1}}; break;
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
  const Planned p = Plan(chain, codes, ownSlot);
  steps << " " << kChainNames[chain] << "(" << kFaultNames[p.fault] << " @" << std::hex << p.code << std::dec
        << "#" << p.nth;
  if (p.fault == kDelay) steps << " " << p.delayMs << "ms";
  if (p.fault == kReportOwn || p.fault == kReportOther) steps << " slot " << p.reportSlot;
  if (p.fault == kPresetChange) steps << " to " << p.newPreset;
  if (p.fault == kSecondClick) steps << " " << kChainNames[p.clickChain];
  steps << ")";
  clickAccepted_ = 0;
  Arm(p, chain);
  TakePosts();
  running_ = chain;
  if (!StartChain(chain, false)) {
    Problem(std::string(kChainNames[chain]) + " refused to start on an idle link");
    running_ = -1;
    return;
  }
  const int unitSaveTarget = slot_;

  // The main window's part until the chain has ended.
  std::vector<PostedMessage> ends;
  bool ended = false;
  bool success = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  bool exportFetchDone = false;
  while (Clock::now() < deadline && !ended) {
    if (vanished_ && g_Window.gone.load() > 0) break;
    for (const PostedMessage& m : TakePosts()) {
      switch (m.message) {
        case LinkMsgBulkDone:
        case LinkMsgUserFileResult:
        case LinkMsgChainFailed:
          ends.push_back(m);
          g_Window.busy = 0;
          break;
        case LinkMsgExportPresets:
          ends.push_back(m);
          if (m.l == 0 && exportCapture_ != 0 && !exportFetchDone) {
            // The export fetches the capture of its preset's slot.
            exportFetchDone = true;
            if (!BeginCaptureFetch(exportCapture_)) {
              Problem("export: its capture fetch was refused");
            } else {
              const bool got = WaitFor([] { return g_CaptureFetchBusy.load() == 0; }, 3000);
              if (!got) AbandonCaptureFetch();
            }
          }
          g_Window.busy = 0;
          break;
        case LinkMsgLooperNotice:
          ends.push_back(m);
          if (m.l == kLooperImportDone || m.l == kLooperImportFailed || m.l == kLooperExportDone ||
              m.l == kLooperExportFailed) {
            g_Window.busy = 0;
          }
          if (m.w == 1 && m.l == 0x92) CancelLooperUpload();  // the user answers No
          break;
        default: ends.push_back(m); break;
      }
    }
    // The looper download watchdog of the main window.
    if (g_Window.downloadActive.load() != 0 &&
        static_cast<uint32_t>(TickCountMs() - g_Window.downloadStart.load()) > kDownloadLimit) {
      g_Window.downloadActive = 0;
      AbandonLooperDownload();
      Post(LinkMsgLooperNotice, 0, kLooperExportFailed);
      continue;
    }
    const bool linkIdle = g_ActiveChain.load() == ChainNone && !LooperUploadRunning() && !LooperDownloadRunning();
    switch (chain) {
      case kSave:
      case kClear:
      case kReset:
        ended = linkIdle && GetPendingRequest(chain == kSave ? 16 : chain == kClear ? 17 : 23) == 0 &&
                g_Window.busy.load() == 0;
        break;
      case kLooperUp:
      case kLooperDown:
        ended = linkIdle && !ends.empty() && g_Window.busy.load() == 0;
        break;
      default: ended = linkIdle && !ends.empty() && g_Window.busy.load() == 0; break;
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  unit_->ClearBeforeReply();
  running_ = -1;
  if (vanished_) return;
  unit_->SetSilent(false);
  // Give late replies a moment to land (they must change nothing).
  std::this_thread::sleep_for(std::chrono::milliseconds(p.fault == kDelay ? p.delayMs + 100 : 30));
  for (const PostedMessage& m : TakePosts()) ends.push_back(m);
  if (clickAccepted_.load() != 0) Problem(clickWhat_);

  if (!ended) {
    std::ostringstream m;
    m << kChainNames[chain] << " did not end (chain " << int(g_ActiveChain.load()) << ", busy "
      << g_Window.busy.load() << ", " << ends.size() << " notices)";
    Problem(m.str());
    return;
  }
  // One end notice; success only when the unit holds the data.
  int endNotices = 0;
  for (const PostedMessage& m : ends) {
    if (m.message == LinkMsgLooperNotice && (m.l == 0x91 || m.l == 0x92 || m.l == 0x93)) {
      ++endNotices;
      continue;
    }
    ++endNotices;
    (void)m;
  }
  auto notice = [&](uint32_t msg, uintptr_t w, intptr_t l) {
    return std::count(ends.begin(), ends.end(), PostedMessage{msg, w, l});
  };
  std::vector<int> unsettled;
  std::vector<int> settled;
  switch (chain) {
    case kExport: {
      success = notice(LinkMsgExportPresets, 0, 0) == 1;
      if (endNotices != 1) Problem("export: " + std::to_string(endNotices) + " end notices");
      if (success) {
        PresetRecord edit;
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          edit = g_EditPreset;
        }
        const int cur = device_->Data().currentPreset;
        const PresetRecord expect = EditFormOf(device_->Data().presets[cur], edit);
        if (!Same(&edit, &expect, sizeof edit)) Problem("export: the edit copy is not the unit's current preset");
      }
      break;
    }
    case kSave: {
      const bool failed = notice(LinkMsgChainFailed, ChainSave, kChainTimedOut) == 1;
      success = !failed;
      if (endNotices != (failed ? 1 : 0)) Problem("save: " + std::to_string(endNotices) + " end notices");
      PresetRecord bank;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        bank = g_PresetBank[unitSaveTarget];
      }
      PresetRecord unitSlot;
      {
        std::unique_lock<std::mutex> lock = writes_->Lock();
        unitSlot = writes_->Memory().presets[unitSaveTarget];
      }
      if (success && !Same(&bank, &unitSlot, sizeof bank)) Problem("save: success, the bank slot is not the unit's");
      SyncUnitSlot(unitSaveTarget);
      (failed ? unsettled : settled).push_back(unitSaveTarget);
      break;
    }
    case kImportOne:
    case kImportSeveral: {
      success = notice(LinkMsgBulkDone, 1, 0) == 1;
      if (endNotices != 1) Problem("import: " + std::to_string(endNotices) + " end notices");
      // A slot the unit stored a preset in after the transfer had written
      // it whole holds that preset (the later store wins).
      int storedAfter = -1;
      if ((p.fault == kReportOwn || p.fault == kReportOther) && p.code == 0xB0) {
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
      if (success && captureSlot_ != 0 &&
          !Same(writes_->Memory().captureData[captureSlot_ - 1], captureData_.data(), kToneCaptureDataSize)) {
        Problem("import: success, the unit's capture slot differs");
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
      success = notice(LinkMsgUserFileResult, static_cast<uintptr_t>(info.resultCode), 0) == 1;
      if (endNotices != 1) Problem("upload: " + std::to_string(endNotices) + " end notices");
      for (size_t i = 0; success && i < uploadData_.size(); ++i) {
        if (writes_->UploadedFile(kind, uploadSlot_ + static_cast<int>(i)) != uploadData_[i]) {
          Problem("upload: success, the unit's slot " + std::to_string(uploadSlot_ + static_cast<int>(i)) +
                  " differs");
        }
      }
      break;
    }
    case kClear: {
      const bool failed = notice(LinkMsgChainFailed, ChainClearSlot, kChainTimedOut) == 1;
      success = !failed;
      if (endNotices != (failed ? 1 : 0)) Problem("clear: " + std::to_string(endNotices) + " end notices");
      std::u16string label;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        label = g_CabModelNames[uploadSlot_ - 1];
      }
      const std::u16string empty = Utf8ToUtf16(std::to_string(uploadSlot_) + ":Empty");
      if (success && label != empty) Problem("clear: success, the label is not the cleared slot's");
      break;
    }
    case kReset: {
      const bool failed = notice(LinkMsgChainFailed, ChainFactoryReset, kChainTimedOut) == 1;
      success = !failed;
      if (endNotices != (failed ? 1 : 0)) Problem("reset: " + std::to_string(endNotices) + " end notices");
      break;
    }
    case kLooperUp: {
      success = notice(LinkMsgLooperNotice, 1, kLooperImportDone) == 1;
      if (endNotices != 1) Problem("looper up: " + std::to_string(endNotices) + " end notices");
      if (success && writes_->LooperUploaded() != looperAudio_) Problem("looper up: success, the unit's audio differs");
      break;
    }
    case kLooperDown: {
      success = notice(LinkMsgLooperNotice, 0, kLooperExportDone) == 1;
      if (endNotices != 1) Problem("looper down: " + std::to_string(endNotices) + " end notices");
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
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    for (int s : settled) unsettled_.erase(s);
    for (int s : unsettled) unsettled_.insert(s);
  }
  CheckCopies(kChainNames[chain]);
  (void)touched;
  (void)bankBefore;
}

void ExploreRun::Probe() {
  // A later chain works: a factory reset with no fault.
  TakePosts();
  if (!BeginFactoryReset()) {
    Problem("probe: the factory reset was refused (a chain is stuck)");
    return;
  }
  const int before = unit_->CountFrames(0xAF);
  if (!WaitFor([&] { return g_ActiveChain.load() == ChainNone && g_Window.busy.load() == 0; }, 10000) ||
      unit_->CountFrames(0xAF) <= before - 1) {
    Problem("probe: the factory reset did not end");
  }
  for (const PostedMessage& m : TakePosts()) {
    if (m.message == LinkMsgChainFailed) Problem("probe: the factory reset failed");
  }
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
  int failedRuns = 0;
  for (int seed = first; seed < first + seeds; ++seed) {
    ExploreRun run(static_cast<uint64_t>(seed));
    run.Go(chains);
    if (verbose) std::printf("seed %d: %s\n", seed, run.steps.str().c_str());
    for (const std::string& p : run.problems) ADD_FAILURE() << p;
    failedRuns += run.problems.empty() ? 0 : 1;
  }
  std::printf("%d runs, %d with problems\n", seeds, failedRuns);
}

}  // namespace
