// A randomised exploration of faults between the link and the simulated
// unit, run by hand (tools/explore-faults.sh, one seed per process): it is
// disabled in the test run, because its runs depend on thread timing and
// take minutes.
//
// Each run starts the editor's link against a fresh unit, with the link's
// own reply waits and chain limits, and walks the start-up and a few chains
// chosen by its seed. The unit plays its own edit buffer beside its slots,
// as the device does: its reads of the current preset answer from that
// buffer, a knob turned on it changes that buffer alone. The test's thread is the editor's UI thread: the
// link's messages go to the main window's own procedure, whose handlers
// show their notices (scripted message boxes, read back), write the
// exported files and give the busy lock back; the wait cursor is that busy
// lock, as the link's wait-cursor hook sets it in the editor. The chains
// start as the user starts them, through the window's press handlers and
// the scripted dialogs:
//   - an export of the current preset (Export, its "Save as" chooser) or of
//     several presets selected in the preset list with Ctrl into a folder
//     ("Select Dir"), each with the capture fetch of its capture slot;
//   - a save (Save, the save dialog: a slot picked, a name typed);
//   - an import of one or of several preset files written to disk (Import,
//     the chooser, the files read; the TONE CAP overlay or the Replace
//     prompt answered when the import asks about a capture);
//   - an upload of one or several impulse responses (the load icon of a CAB
//     user slot and its chooser); of DS and NR files, which no window road
//     starts: several through the files part's chooser, one as the user
//     slot list leaves it;
//   - a clear of a CAB user slot (its clear icon), and of a DS/OD or AMP
//     user slot, which no window road starts (the link's starter);
//   - the factory reset (the SYSTEM page's reset button, its confirmation
//     answered Yes, sometimes No);
//   - a looper upload or download (the link's starters);
//   - a read of the unit's edit buffer, which the link asks for and the
//     window begins (the link's own read);
//   - the preset list's road: a switch turned, another preset pressed,
//     "save it?" answered Yes; the save, then the selection and the read
//     of the unit's edit buffer that may follow it, which are the chain's
//     frames too.
// Each kind of chain has its rules in one place (ExploreRun::kChains): its
// frames, its road, what the unit's own acts mean for it and what its end
// must show.
// At a frame of each chain, named by what it carries ("save part 3",
// "import of slot 25 chunk 6"), the unit does one thing before it acts on
// it: it stores a preset its edits made (in the chain's slot or another)
// or its edit buffer as it is (in another slot), changes its current
// preset by a footswitch (also of the preset already current, which loads
// its slot again), turns a knob (alone, or 1 to 20 ms after a footswitch,
// its reports then paced as on the wire, or 1 to 20 ms before a footswitch
// of the preset already current, both within one read when a read runs),
// moves its VOL pedal (its VOL report: the switch and words 0 .. 3), edits
// its preset tempo, a pedal's assignment, a CTRL switch or a MERGE cell
// (during saves), changes its page, drops, repeats, delays or corrupts its
// answer or sends a late answer to another request in its place, holds its
// answer until the chain has ended, stops answering, vanishes, aborts a
// looper import (0x72), answers a request late past the sender's resend
// and changes its preset before it answers the repeat. Or it makes one of
// its own acts (a knob, the VOL pedal, a footswitch, an edit during saves)
// after it acted on the frame and before its answer to it goes out, so
// that its report comes ahead of an answer it made before the act (a knob
// turned on the preset the selection loaded, before the selection's
// answer). Or the user clicks, through the window's own press handlers,
// the toolbar's Import, Export or Save button or the upload or clear icon
// of a CAB user slot; or the user, during reads, exports and saves (a drag
// going on under the busy lock), turns a switch or edits a MERGE cell in
// the editor, as the MERGE panel does; or turns a switch while the sender
// waits for the answer to a read's part 4, held in its write of the
// request until the link has taken that answer, so that the read takes its
// record with the switch not yet sent. Or the unit stores its edit buffer
// into another slot while the window runs a nested loop (a dialog of the
// user's open) from then until the chain has ended: the link wants that
// slot's MERGE data read back then. After every chain the run checks what
// the user and the unit see:
//   - the chain ended once: one end message, the notices its outcome shows
//     with their words, the busy lock back, no chain left claimed;
//   - a success only where the unit holds it: a save's slot holds the
//     preset the unit held when the user saved, under the typed name; each
//     exported file, read back, holds the unit's preset of its slot, its
//     MERGE data and the capture the unit holds, and no preset was loaded
//     on the unit while the export read its current preset; the imported
//     presets, their MERGE data and capture are in the unit (a one-preset
//     import in its edit buffer, on whatever chunk the unit acted, with a
//     knob turned on the unit that the import did not write over); the
//     uploaded files in its user slots; a cleared slot cleared by the unit;
//     the reset received by the unit; the looper audio whole;
//   - a failure only where a fault that touched the chain's own frames
//     explains it: the unit stopped answering or vanished; it lost the reply
//     to the chain's last request (nothing of the chain was sent after it);
//     it still held the reply when the chain ended; it loaded a preset
//     while an export read its current preset; a save's slot does not hold
//     the user's preset after the unit acted on what it holds (a store of
//     its edit buffer into another slot never explains it), or the edit
//     copy the user saved was not the unit's edit buffer; it aborted a
//     looper import; or an upload file cannot be read. A chain that fails
//     otherwise is a problem, whatever the fault's kind;
//   - once the link has ended every chain and every read of its own (of
//     the unit's edit buffer, of a slot's MERGE data), the edit copy is the
//     unit's edit buffer, whole, knob included, the current MERGE rows are
//     its MERGE data, and the editor's current preset index the unit's; a
//     knob turned on the unit is still in its edit buffer unless the
//     chain's own transfer wrote over it there, and a switch the user
//     turned or a MERGE cell the user edited reached it; where that edit
//     buffer's record or MERGE data (where a pedal is in MERGE mode) differ
//     from the unit's slot of its current preset and no slot holds them,
//     the preset is marked modified
//     (a press on another preset would drop them without asking); the bank
//     slots each one whole preset, each bank slot the chain did not leave
//     unfinished equals the unit's (a kind word the editor fixed up by the
//     kind the unit holds in the preset's capture slot), each capture slot
//     is marked with the kind of the capture the unit holds there (or the
//     kind before a failed import the unit took part of), and the MERGE
//     rows of every slot a chain or the unit changed are the unit's (the
//     same after the start-up and the last factory reset);
//   - a save succeeds only where the slot holds the record and the MERGE
//     data the user saved (as the save left the slot: a store of the unit's
//     into it after the save's last part is no part of the save); the
//     list's selection goes out after its save happened, and never after
//     one that did not;
//   - no read of the link's own begins while the window runs a nested
//     loop, and one the link wanted as the loop ended begins after it;
//   - while a chain runs, the wait cursor, the busy lock that drops every
//     press, is up at every turn of the window; a press made then does
//     nothing: one that starts a chain, opens a chooser or dialog, shows a
//     box or changes what the chains use is a problem whether or not the
//     wait cursor shows;
//   - a later chain still works (the run ends with a factory reset that must
//     succeed).
// A unit that vanishes must give the disconnect notice once and let the
// link threads end: a wait of the window's ends within 1.5 s of the link's
// stop, the link's threads within 5 s.
//
// Every problem is printed as "seed N: <what> [<steps so far>]" when it is
// found, each step as "seed N at: <steps so far>" when it starts, and the
// run as "seed N: ran <steps>" at its end.
//
// Environment: KV_EXPLORE_SEEDS (runs, default 20), KV_EXPLORE_FIRST_SEED
// (default 1), KV_EXPLORE_CHAINS (chains per run, default 4),
// KV_EXPLORE_VERBOSE (1: print each run's steps), KV_EXPLORE_SETTLE_MS (how
// long the edit copy may take to become the unit's edit buffer after a
// chain, default 30000); KV_EXPLORE_ONLY_CHAIN and KV_EXPLORE_ONLY_FAULT
// (the index of a chain of enum Chain, of a fault of enum Fault: every
// step runs that one, to try a check against one kind of step).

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
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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
#include "editor/main_window_state.h"
#include "entry/save_preset.h"
#include "files/capture_import.h"
#include "files/file_choosers.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "files/preset_normalize.h"
#include "files/user_file_loaders.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/chain_flags.h"
#include "link/device_link.h"
#include "link/device_rules.h"
#include "link/frame.h"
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
#include "link/unit_picture.h"
#include "link/link_reset.h"
#include "link/chain_starters.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/memory_port.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/preset_file_entries.h"
#include "sim/sim_device.h"
#include "sim/sim_notify.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"
#include "ui/preset_list.h"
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

// Ctrl as the pointer input asks for it (a selection in the preset list).
std::atomic<bool> g_CtrlHeld{false};

// ---- the link's end of the port ----------------------------------------------------

// The port as the link reads it, noting the first bytes of every frame the
// unit sent, in the order the link read them. The unit makes each of its
// acts and answers under its memory's lock and sends its report there, so
// this is also the order in which they changed what the unit holds.
class TapPort final : public hid::HidPort {
 public:
  explicit TapPort(std::shared_ptr<hid::MemoryPort> inner) : inner_(std::move(inner)) {}

  int Read(uint8_t* dest, int size, int timeoutMs) override {
    {
      // The link's reading thread is back for more: it has taken every
      // frame it read before, the held request's answer among them.
      std::lock_guard<std::mutex> lock(mu_);
      if (hold_.answerRead) EndHold();
    }
    const int n = inner_->Read(dest, size, timeoutMs);
    if (n > 1) {
      const int count = std::min<int>({dest[0], hid::kReportDataSize, n - 1});
      queue_.insert(queue_.end(), dest + 1, dest + 1 + count);
      ScanFrames(queue_, kMaxReplyPayload, {OnFrame, OnBadCrc, this});
    }
    return n;
  }
  int Write(const uint8_t* report) override {
    // A report that begins a frame (its data AA 55): the code at data byte
    // 4, the payload's second byte after it.
    const uint8_t* data = report + 2;
    bool hold;
    {
      std::lock_guard<std::mutex> lock(mu_);
      hold = hold_.armed && report[1] > kFrameHeaderSize + 1 && data[0] == 0xAA && data[1] == 0x55 &&
             data[kFrameHeaderSize] == hold_.code && data[kFrameHeaderSize + 1] == hold_.second;
      if (hold) {
        hold_.armed = false;
        hold_.holding = true;
      }
    }
    const int r = inner_->Write(report);
    if (hold) {
      std::unique_lock<std::mutex> lock(mu_);
      holdEnded_.wait_for(lock, std::chrono::milliseconds(kHoldMs), [this] { return !hold_.holding; });
      EndHold();
    }
    return r;
  }
  void Close() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      hold_.armed = false;
      EndHold();
    }
    inner_->Close();
  }
  bool IsOpen() const override { return inner_->IsOpen(); }

  // The sender held on its request: the thread that writes the next
  // request whose payload begins with code, second stays in its write once
  // the request has gone out, until the link's reading thread has taken
  // the unit's acknowledged answer to it (the answer's fifth payload byte
  // second, as a read's part is), so that nothing else the link sends goes
  // out before that answer is taken. A last-resort bound ends the hold
  // should the answer never come.
  void HoldSenderAfter(int code, int second) {
    std::lock_guard<std::mutex> lock(mu_);
    hold_ = Hold{};
    hold_.armed = true;
    hold_.code = code;
    hold_.second = second;
  }
  // The hold not yet begun is forgotten.
  void ForgetHold() {
    std::lock_guard<std::mutex> lock(mu_);
    hold_.armed = false;
  }

  // How many frames the link has read so far, and the frames read since the
  // first mark of them: each one's first kKept payload bytes, code first.
  static constexpr int kKept = 8;
  size_t Count() const {
    std::lock_guard<std::mutex> lock(mu_);
    return frames_.size();
  }
  std::vector<SimBytes> Since(size_t mark) const {
    std::lock_guard<std::mutex> lock(mu_);
    if (mark >= frames_.size()) return {};
    return std::vector<SimBytes>(frames_.begin() + static_cast<std::ptrdiff_t>(mark), frames_.end());
  }

 private:
  static void OnFrame(const uint8_t* frame, void* context) {
    TapPort* tap = static_cast<TapPort*>(context);
    const uint8_t* p = frame + kFrameHeaderSize;
    const int n = std::min(FramePayloadLength(frame), kKept);
    std::lock_guard<std::mutex> lock(tap->mu_);
    tap->frames_.emplace_back(p, p + n);
    const Hold& h = tap->hold_;
    if (h.holding && n > 4 && p[0] == h.code && p[1] == StatusAck && p[4] == h.second) tap->hold_.answerRead = true;
  }
  static void OnBadCrc(const uint8_t*, void*) {}
  // Caller holds mu_.
  void EndHold() {
    hold_.holding = false;
    hold_.answerRead = false;
    holdEnded_.notify_all();
  }

  static constexpr int kHoldMs = 10000;
  struct Hold {
    bool armed = false;
    bool holding = false;
    bool answerRead = false;
    int code = 0;
    int second = 0;
  };

  std::shared_ptr<hid::MemoryPort> inner_;
  SimBytes queue_;  // the link's reading thread only
  mutable std::mutex mu_;
  std::condition_variable holdEnded_;
  Hold hold_;
  std::vector<SimBytes> frames_;
};

// ---- the run --------------------------------------------------------------------

enum Chain {
  kExportOne,
  kExportSeveral,
  kSave,
  kImportOne,
  kImportSeveral,
  kUploadDs,
  kUploadNr,
  kUploadIr,
  kClearDs,
  kClearAmp,
  kClearCab,
  kReset,
  kLooperUp,
  kLooperDown,
  kReadBuffer,
  kSaveFromList,
  kChainCount,
};

bool IsImport(int chain) { return chain == kImportOne || chain == kImportSeveral; }
bool IsSave(int chain) { return chain == kSave || chain == kSaveFromList; }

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
  kLateThenChange,
  kKnob,
  kChangeThenKnob,
  kReload,
  kStoreElsewhere,
  kBufferEdit,
  kKnobThenReload,
  kUserEdit,
  kUserEditUnsent,
  kVolume,
  kUserMergeEdit,
  kAfterActing,
  kNestedLoop,
  kFaultCount,
};

const char* const kFaultNames[] = {"none",        "report own slot", "report other slot", "preset change",
                                   "page change", "drop",            "duplicate",         "delay",
                                   "corrupt",     "silent",          "vanish",            "second click",
                                   "looper abort", "lost, a stale reply instead",
                                   "late past the resend, then a preset change",
                                   "a knob turned on the unit", "preset change",
                                   "footswitch of the current preset", "store of the edit buffer",
                                   "an edit on the unit", "a knob, then a footswitch of the current preset",
                                   "a switch turned in the editor", "a switch turned in the editor",
                                   "the VOL pedal moved on the unit", "a MERGE cell edited in the editor",
                                   "an act of the unit after it acted on the frame", "the window in a nested loop"};

// The unit loads a preset into its edit buffer: a footswitch (also of the
// preset already current), or a preset it stores, which becomes current.
bool LoadsAPreset(int fault) {
  return fault == kPresetChange || fault == kReportOwn || fault == kReportOther || fault == kLateThenChange ||
         fault == kChangeThenKnob || fault == kReload || fault == kStoreElsewhere || fault == kKnobThenReload;
}

// The unit's own acts on what it holds: those, and a knob turned, the VOL
// pedal moved or another edit made on it (the preset tempo, a pedal's
// assignment, a CTRL switch, a MERGE cell), which change its edit buffer
// alone.
bool IsUnitAct(int fault) {
  return LoadsAPreset(fault) || fault == kKnob || fault == kVolume || fault == kBufferEdit;
}

// The acts of kAfterActing: the unit makes them after it acted on the
// frame and before its answer to it goes out.
const int kActsAfterActing[] = {kKnob, kVolume, kPresetChange, kReload, kBufferEdit};

// The edits on the unit of kBufferEdit.
enum BufferEditKind { kEditTempo, kEditAssignment, kEditCtrl, kEditMergeCell, kBufferEditKinds };
const char* const kBufferEditNames[] = {"the preset tempo", "a pedal's assignment", "a CTRL switch", "a MERGE cell"};

// The link's chains, as the problems name them.
const char* LinkChainName(int kind) {
  switch (kind) {
    case ChainBulk: return "the preset transfer";
    case ChainUpload: return "the upload";
    case ChainExport: return "the export's read";
    case ChainCaptureFetch: return "the capture fetch";
    case ChainSave: return "the save";
    case ChainClearSlot: return "the slot clear";
    case ChainFactoryReset: return "the factory reset";
    case ChainLooperUpload: return "the looper upload";
    case ChainLooperDownload: return "the looper download";
    case ChainEditRead: return "the read of the unit's edit buffer";
    case ChainSlotRead: return "the read of a slot";
    default: return "no chain";
  }
}

// What the second click presses: the toolbar's buttons and the icons of a
// CAB user slot in the open CAB model list.
enum Click { kClickExport, kClickSave, kClickImport, kClickCabUpload, kClickCabClear, kClickCount };

const char* const kClickNames[] = {"Export", "Save", "Import", "CAB slot upload", "CAB slot clear"};

// Toolbar buttons (design points, which are the client points at scale 1).
constexpr int kToolbarY = 56;
constexpr int kSaveButtonX = 570;
constexpr int kImportButtonX = 760;
constexpr int kExportButtonX = 940;
// The preset list's rows.
constexpr int kPresetListX = 1100;
constexpr int kPresetRowTop = 170;
constexpr int kPresetRowPitch = 23;
// The CAB model list: its list index and scroll memory.
constexpr int kCabModelList = ModuleCab - 1;
constexpr int kCabScrollMemory = 3;
// The SYSTEM page's reset button and the TONE CAP overlay's button that
// sends the imported capture into its own slot.
constexpr int kResetButtonX = 670;
constexpr int kResetButtonY = 725;
constexpr int kOverlaySendX = 450;
constexpr int kOverlaySendY = 330;

// The delays of a reply: within the resend wait, past one resend, past
// every resend but within the chain's limit; kHoldPastLimit holds the reply
// until the chain has ended.
constexpr int kHoldPastLimit = -1;
const int kDelays[] = {40, kReplyWaitMs + 100, kReplyWaitMs * kSendsPerRequest + 500, kHoldPastLimit};

// Last-resort bounds against a hang (the link's own limits end every chain
// far sooner): a chain's end, a click the unit waits for, a held reply.
constexpr int kEndBoundMs = 120000;
constexpr int kClickBoundMs = 60000;
constexpr int kHoldBoundMs = 60000;

// The notices, as the main window shows them.
struct Notice {
  const char* text;
  const char* caption;
};
constexpr Notice kExportFailed = {"Preset export failed..", "Error"};
constexpr Notice kExportPresetChanged = {
    "Preset export failed..\r\nThe unit changed its preset during the export. Please try again.", "Error"};
constexpr Notice kSaveFailed = {"Preset save failed!\r\nThe unit did not answer. Please try again.", "Warning"};
constexpr Notice kSavePresetChanged = {
    "Preset save failed!\r\nA preset changed on the unit during the save. Please try again.", "Warning"};
constexpr Notice kImportDone = {"Preset import successful!", "Info"};
constexpr Notice kImportFailed = {"Preset import failed!\r\nThe unit did not answer. Please try again.", "Warning"};
constexpr Notice kUploadFailed = {"Upload failed!\r\nThe unit did not answer. Please try again.", "Warning"};
constexpr Notice kIrDone = {
    "IR import successful!\r\nYour custom IR is now available on the selected Cab SIM slot.", "Info"};
constexpr Notice kNrDone = {"NR import successful!", "Info"};
constexpr Notice kIrUnreadable = {"Wrong file format!\r\nPlease check compatibility of IR file", "Warning"};
constexpr Notice kNrUnreadable = {"Wrong file format!\r\nPlease check compatibility of NR file", "Warning"};
constexpr Notice kClearFailed = {"Clearing the slot failed!\r\nThe unit did not answer. Please try again.",
                                 "Warning"};
constexpr Notice kResetFailed = {"Reset failed!\r\nThe unit did not answer. Please try again.", "Warning"};
constexpr Notice kSaveItQuestion = {"The current preset data has been modified, would you like to save it?",
                                    "Warning"};
constexpr Notice kResetQuestion = {
    "Are you sure you want to reset?\r\nSelect \"YES\" to reset.\r\nSelect \"NO\" to return.", "Warning"};
constexpr Notice kLooperUpDone = {"Looper file import successful!", "Notice"};
constexpr Notice kLooperUpFailed = {
    "Looper import failed!\r\nPlease check compatibility of looper file.\r\nIf problem reoccurs, please restart "
    "the software and try again.",
    "Notice"};
constexpr Notice kLooperDownDone = {"Looper data export successful.", "Notice"};
constexpr Notice kLooperDownFailed = {"Looper export failed!\r\nPlease try again.", "Notice"};

std::string Quoted(const std::u16string& text) {
  std::string s = Utf16ToUtf8(text);
  for (size_t i = 0; (i = s.find("\r\n", i)) != std::string::npos;) s.replace(i, 2, "\\n");
  return "\"" + s + "\"";
}

std::string Quoted(const char* text) { return Quoted(Utf8ToUtf16(text)); }

bool Same(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The edit copy's form of a preset the unit holds: model and page bytes
// counted from 0; the bytes the editor derives (TONE CAP kind word and
// switch, chain position states) taken from the edit copy itself.
PresetRecord EditFormOf(const PresetRecord& unitForm, const PresetRecord& edit) {
  PresetRecord r = unitForm;
  LowerModelPageBytes(&r);
  ModuleRecord& tc = r.modules[ModuleToneCap - 1];
  const ModuleRecord& etc = edit.modules[ModuleToneCap - 1];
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

// The same preset as the unit stores it, but for its name and the bytes the
// editor derives and writes back (TONE CAP kind word and switch, chain
// position states), which a save may carry either way.
bool SameStored(const PresetRecord& a, const PresetRecord& b) {
  PresetRecord x = a;
  PresetRecord y = b;
  for (PresetRecord* r : {&x, &y}) {
    std::memset(r->name, 0, sizeof r->name);
    r->modules[ModuleToneCap - 1].words[5] = 0;
    r->modules[ModuleToneCap - 1].enabled = 0;
    std::memset(r->chain.positionState, 0, sizeof r->chain.positionState);
  }
  return Same(&x, &y, sizeof x);
}

// The bank's copy of a preset the unit holds: the same, but that the kind
// fix-up of an import or an export may have set the TONE CAP kind word to
// the kind that marks the preset's capture slot (kinds: per capture slot
// its kind, -1 none).
bool BankHolds(const PresetRecord& bank, const PresetRecord& unit, const int* kinds) {
  if (Same(&bank, &unit, sizeof bank)) return true;
  const int c = CaptureSlotOf(unit);
  if (c < 0 || kinds[c] < 0) return false;
  PresetRecord x = unit;
  x.modules[ModuleToneCap - 1].words[kToneCaptureKindWord] = static_cast<uint16_t>(kinds[c]);
  return Same(&bank, &x, sizeof bank);
}

// The MERGE flat form as the editor's store gives it back after taking it
// (the form an import sends).
SimBytes StoredMergeForm(const SimBytes& flat) {
  auto store = std::make_unique<MergeStore>();
  std::memcpy(store->flat, flat.data(), kMergeFlatSize);
  store->ApplyAllToStored(0);
  const uint8_t* back = store->FlattenStored(nullptr, 0);
  return SimBytes(back, back + kMergeFlatSize);
}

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

// A frame of a chain, named by what it carries: its code and the payload
// bytes (index, value) that tell it from the chain's other frames.
struct Target {
  int code = 0;
  std::vector<std::pair<int, int>> match;
  std::string label;
};

bool Matches(const SimBytes& payload, const Target& t) {
  for (const auto& m : t.match) {
    if (payload.size() <= static_cast<size_t>(m.first) || payload[m.first] != m.second) return false;
  }
  return true;
}

// Requests the sender sends again while their reply is missing: the awaited
// ones up to three times. The looper data phase sends its chunks again on
// its own.
bool SentAgain(int code) { return code == 0xA5 || code == 0xC1 || code == 0xAF; }

// The fault of a step, and the frame it happens at (the send-th time that
// frame is sent).
struct Planned {
  int fault = kNoFault;
  Target target;
  int send = 1;
  int delayMs = 0;
  int reportSlot = 0;
  int newPreset = 0;
  int click = 0;
  // A knob turned on the unit: the module record (index 0 .. 12, not TONE
  // CAP), its word, how far it is turned, and after a footswitch how many
  // milliseconds later.
  int knobModule = 0;
  int knobWord = 0;
  int knobStep = 1;
  int knobDelayMs = 1;
  // An edit on the unit (kBufferEdit): which field; the knob's numbers pick
  // its place and value. The knob's numbers also pick the VOL values and
  // the MERGE cell the user edits.
  int editKind = kEditTempo;
  // The unit's act comes after it acted on the frame, before its answer
  // (kAfterActing); else before it acts.
  bool afterActing = false;
  // The window runs a nested loop (a dialog of the user's open) from the
  // act until the chain has ended (kNestedLoop, whose act is a store of
  // the edit buffer into another slot: the link wants that slot's MERGE
  // data read back once the chain has ended).
  bool nestedLoop = false;
};

// Bounds of the waits once the unit has vanished: a wait of the window's
// (the export's capture fetch) and the end of the link's threads.
constexpr int kAfterVanishWaitMs = 1500;
constexpr int kLinkThreadsEndMs = 5000;

// What a chain's end showed and left.
struct Outcome {
  bool success = false;
  // The notices the window must have shown for it, word for word.
  std::vector<Notice> notices;
  // A failure the chain's own inputs explain (a file that cannot be read).
  bool explained = false;
  // Bank slots the chain left as the unit holds them, and those it left
  // unfinished by design (a failed save or several-preset import).
  std::vector<int> settled;
  std::vector<int> unsettled;
};

class ExploreRun;
// The run whose window the export's capture-fetch wait keeps turning.
ExploreRun* g_PumpingRun = nullptr;
void PumpWindowFor(uint32_t ms);

// One kind of chain, its rules in one place: its frames, the user's road
// into it, what the unit's own acts mean for it and what its end must show.
struct ChainRules {
  const char* name;
  // The request codes of its frames.
  std::vector<int> codes;
  // The pending-request flag that is down once it has ended; 0 for a chain
  // that ends with a message to the window.
  int endFlag;
  // Its inputs, and the frames a fault may happen at (targets_, ownSlot_).
  void (ExploreRun::*prepare)();
  // The user's road into it; false when the road itself went wrong (named).
  bool (ExploreRun::*start)();
  // Whether the unit's own act (a preset loaded or stored, a knob, a
  // looper import aborted) explains its failure. The unit stopping to
  // answer explains any chain's failure (ExploreRun::StoppedAnswering).
  bool (ExploreRun::*actExplains)(const Planned& p);
  // Its end: the end messages, what the unit holds and the files on disk,
  // and whether it succeeded with the notices that says.
  Outcome (ExploreRun::*check)(const Planned& p);
  // Whether it goes on with a selection of the preset the user picked, and
  // the read of the unit's edit buffer that may follow, which its end
  // waits for (so that its frames are the chain's, where a fault may
  // happen).
  bool selects = false;
};

class ExploreRun {
 public:
  ExploreRun(uint64_t seed, std::string folder) : seed_(seed), rng_(seed), folder_(std::move(folder)) {}

  std::vector<std::string> problems;
  std::ostringstream steps;

  void Go(int chains);
  // One pass of the export's capture-fetch wait: the main window's messages
  // and clicks, then the pass's own pause.
  void PumpFor(uint32_t ms);

 private:
  static const ChainRules kChains[kChainCount];

  // Random helpers.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Problem(const std::string& what) {
    std::ostringstream s;
    s << "seed " << seed_ << ": " << what << " [" << steps.str() << "]";
    problems.push_back(s.str());
    std::printf("%s\n", s.str().c_str());
    std::fflush(stdout);
  }
  // The step the run is in, for a run that never ends.
  void Progress() {
    std::printf("seed %llu at: %s\n", static_cast<unsigned long long>(seed_), steps.str().c_str());
    std::fflush(stdout);
  }

  void SetUpLink();
  void TearDownLink();
  bool Startup();
  void RunChain(int chain);
  void Probe();
  // A step begins: what the last one noted of the unit is forgotten.
  void BeginStep();

  // The main window's part: the messages the link posted, handed to the
  // window's procedure in order; the looper download watchdog of its timer;
  // a click the unit's fault asked for. Each message handled is kept in
  // handled_. Every turn first looks at the busy lock.
  void WindowTurn();
  // While a chain runs, the wait cursor is up: the busy lock that drops
  // every press; a problem once per step and link chain when it is down.
  void CheckBusyLock();
  // The user's click of a second chain, made on the window's thread through
  // the window's press handlers while chain runs.
  void Click(int click, int chain);
  // From the unit's thread: asks the window for the click and waits until
  // it has been made.
  void RequestClick(int click, int chain);
  // A press and release at a design point, as the window delivers them.
  void Press(int x, int y);
  // A call of the window's that may begin a read of the link's own (the
  // timer's tick, a message handled): a read that begins in it while the
  // window runs a nested loop is a problem; the reads it began are counted.
  void AsTheWindow(const std::function<void()>& call);
  // The nested loop a dialog of the user's runs on the window's thread,
  // asked for by the unit's act (kNestedLoop): the window's turns go on in
  // it until the chain has ended and the link's ask for the read it wants
  // then has come (or none is wanted).
  void RunNestedLoop();
  // The notices, choosers and save dialogs shown so far, kept for the
  // running chain.
  void KeepShown();
  // The scripted answers of the choosers and boxes to come (a new script
  // forgets what the old one recorded: that is kept first).
  void ScriptChooser(const std::vector<std::vector<std::u16string>>& answers) {
    KeepShown();
    platform::ScriptChooserAnswers(answers);
  }
  void ScriptBoxes(const std::vector<int>& answers) {
    KeepShown();
    platform::ScriptMessageAnswers(answers);
  }

  // The fault: planned, labelled, armed at its frame and made there.
  Planned Plan(const std::vector<Target>& targets, int ownSlot);
  void PickKnob(Planned* p);
  std::string Label(const Planned& p) const;
  void Arm(const Planned& p, int chain);
  void Act(const Planned& p, int chain, SimUnit& u);
  // The unit ends what it was doing when a step ends: its acts done (a
  // held reply sent, a knob turned some milliseconds after a footswitch),
  // its reply faults and its pace back to normal.
  void EndUnitActs();

  // ---- the unit's own acts (on the unit's thread, or a later act's) ----
  // A footswitch selects preset index, also the one already current.
  void Footswitch(SimUnit& u, int index);
  // A knob turned on the unit (p's module, word and step).
  void TurnKnob(SimUnit& u, const Planned& p);
  // The VOL pedal moved on the unit: its switch turned, its position and
  // words 1 .. 3 changed by p's step.
  void MoveVolume(SimUnit& u, const Planned& p);
  // The unit stores into slot: its edit buffer as it is, or a new preset
  // its edits made of it.
  void StoreInto(SimUnit& u, int slot, bool newPreset);
  // A footswitch on the unit selects preset index, before an export; waits
  // until the editor has taken it.
  void UnitSelects(int index);
  // An edit on the unit of p's kind: the preset tempo, a pedal's
  // assignment, a CTRL switch or a MERGE cell.
  void BufferEdit(SimUnit& u, const Planned& p);
  // The user turns a module's switch in the editor while the chain runs (a
  // drag goes on under the busy lock), on the unit's thread.
  void UserTurnsSwitch(const Planned& p);
  // The user edits a MERGE cell in the editor as the MERGE panel does: a
  // value of a cell of the current MERGE rows, changed under the state
  // lock, which the sender writes (0xA9); on the unit's thread.
  void UserEditsMergeCell(const Planned& p);

  // The user's road into chain; false when no chain started.
  bool StartChain(int chain);
  // Waits until chain has ended as rules say; false when it did not.
  bool WaitForChainEnd(const ChainRules& rules);
  // As a user waits for the wait cursor to go before starting a job: the
  // window's turns until no chain runs, no read of the link's own is wanted
  // and the busy lock is down.
  void WaitForTheWindowToBeFree(const char* before);
  // True when a fault that happened explains chain's failure.
  bool FailureExplained(int chain, const Planned& p);
  // The unit stopped answering the chain: silent, gone, a lost reply to the
  // chain's last request (nothing of the chain was sent after it, and the
  // sender does not send that request again), a reply held past its end.
  bool StoppedAnswering(const Planned& p) const;
  // The requests of chain's codes the unit has received.
  int ChainFrames(int chain) const;
  // The messages of the running chain handled by the window, by value.
  int Posted(uint32_t message, uintptr_t w, intptr_t l) const;
  bool ChainFailedPosted(uintptr_t kind) const;
  // A problem when the chain did not end with `expected` end messages.
  void CheckEndMessages(int expected);
  // The notices shown for the running chain are outcome's, word for word.
  void CheckNotices(const Outcome& outcome);

  PresetRecord NewPreset(const char* name);
  // Selects the current preset only in the preset list, then with Ctrl the
  // others of slots.
  void SelectPresets(const std::vector<int>& slots);
  // Writes the preset container of an imported preset.
  bool WriteImportFile(const std::string& path, const PresetRecord& r, const SimBytes& merge, bool withMerge,
                       const SimBytes& capture);

  // ---- the chains (their rules: kChains) ----
  void PrepareExport();
  void PrepareSave();
  void PrepareImport();
  void PrepareUpload();
  void PrepareClear();
  void PrepareReset();
  void PrepareLooperUp();
  void PrepareLooperDown();
  void PrepareRead();
  void PrepareListSave();
  bool StartExport();
  bool StartSave();
  bool StartImport();
  bool StartUploadByLink();
  bool StartFromCabList();
  bool StartClearByLink();
  bool StartReset();
  bool StartLooperUp();
  bool StartLooperDown();
  bool StartRead();
  bool StartListSave();
  bool NoActExplains(const Planned&) { return false; }
  bool ExportActExplains(const Planned& p);
  bool SaveActExplains(const Planned& p);
  // The save's slot as the save left it: as the unit holds it, or where
  // the unit stored into it after the save's last part (the list's road
  // goes on with the selection and a read), as it was before that store.
  struct SavedSlot {
    PresetRecord preset;
    SimBytes merge;
  };
  SavedSlot SlotTheSaveLeft(const Planned& p);
  bool LooperUpActExplains(const Planned& p);
  Outcome CheckExport(const Planned& p);
  // A save's end messages and notices (the dialog's and the list's).
  Outcome SaveOutcome(const Planned& p);
  Outcome CheckSave(const Planned& p);
  Outcome CheckImportOne(const Planned& p);
  Outcome CheckImportSeveral(const Planned& p);
  Outcome CheckUpload(const Planned& p);
  Outcome CheckClear(const Planned& p);
  Outcome CheckReset(const Planned& p);
  Outcome CheckLooperUp(const Planned& p);
  Outcome CheckLooperDown(const Planned& p);
  Outcome CheckRead(const Planned& p);
  Outcome CheckListSave(const Planned& p);
  // An import's capture, on a success, is in the unit's capture slot.
  void CheckImportedCapture(bool success);
  // A failed import's capture: where the unit took some of its chunks, the
  // unit's kind of its slot changed, which the editor cannot know.
  void NoteUnsettledCapture();

  // ---- checks of what the editor and the unit hold ----
  void CheckCopies(const char* when);
  // Waits until the link has ended every chain (a read of the unit's edit
  // buffer a chain handed on to included) and the edit copy is the unit's
  // edit buffer, whole, or the settle bound has passed; a problem when it
  // never is.
  void CheckEditCopy(const char* when);
  // Empty when the edit copy is the unit's edit buffer; else what differs.
  std::string EditCopyMismatch();
  // Names the preset a part of the edit copy comes from.
  std::string PartSource(const PresetRecord& edit, int part);
  // The knob turned on the unit during the step is still in its edit
  // buffer, unless the step's chain wrote over it there.
  void CheckKnob(const char* when, int chain);
  // The switch the user turned in the editor during the step, and the
  // MERGE cell the user edited, reached the unit's edit buffer, unless the
  // unit loaded a preset after them.
  void CheckUserEdit(const char* when);
  // Once the edit copy is the unit's edit buffer: where that buffer's
  // record or MERGE data differ from the unit's slot of its current
  // preset, and no slot holds them (a save into another slot), the preset
  // is marked modified (a press on another preset asks "save it?").
  void CheckModifiedMark(const char* when);
  // The editor marks each capture slot with the kind of the capture the
  // unit holds there (none where it holds none); the kinds, -1 none, as
  // the unit holds them.
  void CheckCaptureKinds(const char* when, const int* editorKinds, const int* unitKinds);
  // The unit's capture kind of capture slot c (0 .. 49), -1 none.
  int UnitCaptureKind(int c) const;
  // Empty when the editor's current MERGE rows are the unit's edit
  // buffer's; else whose they are.
  std::string MergeMismatch();
  // Whether chain wrote over the knob turned on the unit in its edit
  // buffer: the unit acknowledged, after the knob's report, a one-preset
  // import's chunk that carries the knob's word, or the fourth chunk of a
  // several-preset import's preset of the unit's current slot.
  bool KnobWrittenOver(int chain);
  // The preset a one-preset import that succeeded leaves in the unit's edit
  // buffer: the import, and a knob turned on the unit that it did not
  // write over.
  PresetRecord ImportAsTheUnitHoldsIt();
  // Whether the link read the unit's preset change (0x0E) before the
  // answer to the export's read's last part, in this step.
  bool LoadReadBeforeTheLastPart() const;
  // What is wrong with the exported file of slot s at path; empty when it
  // holds the unit's preset of the slot, its MERGE data and its capture.
  std::string ExportedFileMismatch(int s, const std::string& path);
  void NoteExportRead();
  // A chain left the unit's slot s as it now is: a preset it has held.
  void NoteUnitSlot(int s, const std::string& how);
  // The edit copy and the unit's edit buffer are alike again (the unit
  // loaded a whole preset).
  void Settle();

  // The unit's edit buffer, a slot, its current preset now.
  PresetRecord UnitEdit() const {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    return writes_->Memory().edit;
  }
  PresetRecord UnitSlot(int s) const {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    return writes_->Memory().presets[s];
  }
  int UnitCurrent() const {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    return writes_->Memory().current;
  }
  SimBytes UnitEditMerge() const {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    return SimBytes(writes_->Memory().editMerge, writes_->Memory().editMerge + kSimMergeBytes);
  }
  SimBytes UnitSlotMerge(int s) const {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    return SimBytes(writes_->Memory().merge[s], writes_->Memory().merge[s] + kSimMergeBytes);
  }

  uint64_t seed_;
  std::mt19937_64 rng_;
  std::string folder_;
  int tag_ = 0;

  std::shared_ptr<hid::MemoryPort> port_;
  std::shared_ptr<TapPort> tap_;
  std::unique_ptr<SimUnit> unit_;
  std::unique_ptr<SimDevice> device_;
  std::unique_ptr<SimWrites> writes_;
  std::atomic<bool> vanished_{false};
  // The frames the link had read from the unit when the step began.
  size_t tapMark_ = 0;
  // Slots a failed save or several-preset import left unlike the unit's
  // (by design: the bank keeps the preset as before, or as imported).
  std::set<int> unsettled_;

  // Set while the unit's edit buffer holds what a transfer the unit stopped
  // answering left in it: the edit copy is then the whole preset it was
  // (unsettledCopy_, once seen whole), with the module records the unit
  // reported since, until the two are alike again.
  std::atomic<bool> editUnsettled_{false};
  // The same for the edit buffer's MERGE data, which a store leaves as it is.
  std::atomic<bool> mergeUnsettled_{false};
  std::optional<PresetRecord> unsettledCopy_;  // under knownMu_

  // The knob turned on the unit during the step (under knownMu_): its
  // module record and word, the value it turned it to, and the unit's
  // current preset then.
  struct Knob {
    bool turned = false;
    int module = 0;
    int word = 0;
    uint16_t value = 0;
    int current = -1;
  } knob_;
  // What changed in the edit copy since a footswitch onto a slot a chain
  // left unlike the unit's, which the edit copy takes over that slot's
  // whole preset (under knownMu_): a module record the unit reported (edit
  // form), or the switch of a module the user turned in the editor (its
  // switch only).
  enum ChangeKind { kWholeRecord, kSwitchOnly, kVolumeReport };
  struct ModuleChange {
    int module = 0;
    ChangeKind kind = kWholeRecord;
    ModuleRecord record{};
  };
  std::vector<ModuleChange> changedSince_;
  // Applies to a module record of the edit copy what changed in it.
  static void ApplyChange(const ModuleChange& c, ModuleRecord* m) {
    switch (c.kind) {
      case kSwitchOnly: m->enabled = c.record.enabled; break;
      case kVolumeReport:
        m->enabled = c.record.enabled;
        std::copy(c.record.words, c.record.words + 4, m->words);
        break;
      default: *m = c.record; break;
    }
  }
  // The switch the user turned in the editor during the step (under
  // knownMu_): its module record and the value it turned it to.
  struct UserEdit {
    bool made = false;
    int module = 0;
    uint8_t enabled = 0;
  } userEdit_;
  // The MERGE cell the user edited in the editor during the step (under
  // knownMu_): its row, column and what it became.
  struct UserCell {
    bool made = false;
    int row = 0;
    int column = 0;
    MergeCell cell{};
  } userCell_;
  // The nested loop: asked for by the unit's act, running on the window's
  // thread; the reads of the link's own the window began, and after the
  // loop whether a read was wanted as it ended and the reads begun then.
  std::atomic<bool> nestedLoopAsked_{false};
  bool inNestedLoop_ = false;
  bool nestedReadNamed_ = false;
  int readsBegunByWindow_ = 0;
  bool loopLeftAReadWanted_ = false;
  int readsAtLoopEnd_ = 0;
  // Bank slots a chain or the unit changed, whose MERGE rows must be the
  // unit's once the link rests (under knownMu_).
  std::set<int> touched_;
  // Capture slots a failed import left with another kind on the unit than
  // before it (the unit took some of its capture's chunks): the kind the
  // editor may still mark there, as before the import.
  std::map<int, int> captureUnsettled_;
  int captureKindBefore_ = -1;  // of the import's capture slot, as it began
  // The unit's edit buffer the last problem of the modified mark named.
  std::string markNamedFor_;
  // The save's slot as it was before the unit stored into it during the
  // step (the list's road: after the save's last part).
  struct SlotBefore {
    bool taken = false;
    PresetRecord preset{};
    SimBytes merge;
  } savedSlotBefore_;
  // When the link stopped after the unit vanished, as a wait of the window
  // first saw it; whether a wait too long after it was named.
  std::optional<Clock::time_point> linkStoppedAt_;
  bool vanishWaitNamed_ = false;

  // Every preset a slot has held (unit form), and all of them.
  std::vector<std::vector<PresetRecord>> known_;
  std::vector<PresetRecord> all_;
  std::vector<std::string> allNames_;
  std::mutex knownMu_;
  // Presets the unit stored into slots during the running chain.
  std::vector<std::pair<int, PresetRecord>> storedDuring_;
  // The name typed for the last save, once a save has been started.
  bool saveTyped_ = false;
  uint8_t typedName_[kPresetNameSize] = {};

  // The messages the window handled during the running chain, and what it
  // showed.
  std::vector<PostedMessage> handled_;
  std::vector<platform::ShownMessage> chainShown_;
  std::vector<std::u16string> chainTitles_;
  std::vector<platform::SaveDialogRun> chainDialogs_;
  // The chooser answers the running chain's window road takes.
  std::vector<std::vector<std::u16string>> chainChooser_;
  // The click the unit's fault asked for (-1 none), and whether it is made.
  std::mutex clickMu_;
  std::condition_variable clickMade_;
  int clickAsked_ = -1;
  int clickChain_ = -1;
  bool clickDone_ = false;
  // The busy lock: the link chains found running with the wait cursor down
  // in this step (named once each), and for the read of the edit buffer
  // the unit's reads counted when its cursor was first seen down (-1 up).
  std::set<int> busyDownNamed_;
  int busyDownReads_ = -1;
  // The fault of the running chain: whether it happened, the chain frames
  // the unit had then received, the chain running then, whether that chain
  // ended while the unit held its reply, and whether the unit is still
  // acting.
  std::atomic<bool> faultHappened_{false};
  std::atomic<int> framesAtFault_{0};
  std::atomic<int> activeAtFault_{0};
  std::atomic<bool> endedInHold_{false};
  std::atomic<int> acting_{0};
  int framesAtEnd_ = 0;

  // Chain inputs: the chain that runs, the frames a fault may happen at and
  // the slot the unit's "own slot" stores go to.
  int chain_ = -1;
  std::vector<Target> targets_;
  int ownSlot_ = 0;
  int slot_ = 0;
  std::u16string savedName_;
  PresetRecord userPreset_;  // the unit's edit buffer when the user saved
  SimBytes userMerge_;       // ... and its MERGE data
  int listTarget_ = -1;      // the preset the list's road picks after its save
  int selectionsBefore_ = 0; // the selections the unit had received then
  size_t payloadMark_ = 0;   // the unit's received frames then
  bool savedUnsettled_ = false;  // the edit copy was not that buffer then
  std::vector<int> importSlots_;
  std::vector<PresetRecord> imported_;
  std::vector<SimBytes> importedMerge_;
  int captureSlot_ = 0;  // 1 .. 50 when the import sends a capture
  SimBytes captureData_;
  std::vector<SimBytes> uploadData_;  // per slot from uploadSlot_
  int uploadSlot_ = 0;
  int uploadKind_ = 0;
  int clearModule_ = 0;
  int clearsBefore_ = 0;
  int resetsBefore_ = 0;
  int unreadableFile_ = -1;  // index of the batch's file that cannot be read
  bool resetDeclined_ = false;
  SimBytes looperAudio_;
  // The export: the selected slots (ascending), the file each goes to, and
  // the unit's presets, MERGE data and captures as the export's read ended.
  std::vector<int> exportSlots_;
  std::vector<std::string> exportPaths_;
  struct ExportRead {
    bool taken = false;
    std::vector<PresetRecord> presets;
    std::vector<std::vector<uint8_t>> merge;
    std::vector<std::vector<uint8_t>> capture;
    std::vector<uint8_t> kinds;
  } exportRead_;
};

// The chains, in the order of enum Chain.
const ChainRules ExploreRun::kChains[kChainCount] = {
    {"export", {0x87, 0x8A}, 0, &ExploreRun::PrepareExport, &ExploreRun::StartExport,
     &ExploreRun::ExportActExplains, &ExploreRun::CheckExport},
    {"export n", {0x87, 0x8A}, 0, &ExploreRun::PrepareExport, &ExploreRun::StartExport,
     &ExploreRun::ExportActExplains, &ExploreRun::CheckExport},
    {"save", {0xA5}, kSaveFlag, &ExploreRun::PrepareSave, &ExploreRun::StartSave, &ExploreRun::SaveActExplains,
     &ExploreRun::CheckSave},
    {"import 1", {0xB0}, 0, &ExploreRun::PrepareImport, &ExploreRun::StartImport, &ExploreRun::NoActExplains,
     &ExploreRun::CheckImportOne},
    {"import n", {0xB0}, 0, &ExploreRun::PrepareImport, &ExploreRun::StartImport, &ExploreRun::NoActExplains,
     &ExploreRun::CheckImportSeveral},
    {"DS upload", {0xB1}, 0, &ExploreRun::PrepareUpload, &ExploreRun::StartUploadByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckUpload},
    {"NR upload", {0xB1}, 0, &ExploreRun::PrepareUpload, &ExploreRun::StartUploadByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckUpload},
    {"IR upload", {0xB1}, 0, &ExploreRun::PrepareUpload, &ExploreRun::StartFromCabList,
     &ExploreRun::NoActExplains, &ExploreRun::CheckUpload},
    {"DS/OD clear", {0xC1}, kClearSlotFlag, &ExploreRun::PrepareClear, &ExploreRun::StartClearByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckClear},
    {"AMP clear", {0xC1}, kClearSlotFlag, &ExploreRun::PrepareClear, &ExploreRun::StartClearByLink,
     &ExploreRun::NoActExplains, &ExploreRun::CheckClear},
    {"CAB clear", {0xC1}, kClearSlotFlag, &ExploreRun::PrepareClear, &ExploreRun::StartFromCabList,
     &ExploreRun::NoActExplains, &ExploreRun::CheckClear},
    {"reset", {0xAF}, kFactoryResetFlag, &ExploreRun::PrepareReset, &ExploreRun::StartReset,
     &ExploreRun::NoActExplains, &ExploreRun::CheckReset},
    {"looper up", {0xFD, kLooperUploadDataCode}, 0, &ExploreRun::PrepareLooperUp, &ExploreRun::StartLooperUp,
     &ExploreRun::LooperUpActExplains, &ExploreRun::CheckLooperUp},
    {"looper down", {0xFE, kLooperDownloadDataCode}, 0, &ExploreRun::PrepareLooperDown,
     &ExploreRun::StartLooperDown, &ExploreRun::NoActExplains, &ExploreRun::CheckLooperDown},
    {"read", {0x87}, kCurrentPresetReadFlag, &ExploreRun::PrepareRead, &ExploreRun::StartRead,
     &ExploreRun::NoActExplains, &ExploreRun::CheckRead},
    {"list save", {0xA5, 0x8E}, kSaveFlag, &ExploreRun::PrepareListSave, &ExploreRun::StartListSave,
     &ExploreRun::SaveActExplains, &ExploreRun::CheckListSave, true},
};

void PumpWindowFor(uint32_t ms) {
  if (g_PumpingRun != nullptr) {
    g_PumpingRun->PumpFor(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void ExploreRun::PumpFor(uint32_t ms) {
  // A wait of the window's (the export's capture fetch) ends soon once the
  // link has stopped: the unit is gone, nothing it waits for comes.
  if (g_LinkRunning.load() == 0) {
    const auto now = Clock::now();
    if (!linkStoppedAt_) linkStoppedAt_ = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - *linkStoppedAt_).count();
    if (waited > kAfterVanishWaitMs && !vanishWaitNamed_) {
      vanishWaitNamed_ = true;
      Problem("a wait of the window went on " + std::to_string(waited) + " ms after the link stopped");
    }
  }
  WindowTurn();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

PresetRecord ExploreRun::NewPreset(const char* name) {
  PresetRecord r = UnitSlot(Pick(kSimPresetCount));
  ++tag_;
  std::memset(r.name, 0, sizeof r.name);
  std::snprintf(reinterpret_cast<char*>(r.name), sizeof r.name, "%s %d", name, tag_);
  // Distinct bytes in every part: the spare byte of each module and the
  // reserved tail.
  for (ModuleRecord& m : r.modules) m.spare = static_cast<uint8_t>(0x80 | (tag_ & 0x7F));
  for (size_t i = 0; i < sizeof r.reserved; ++i) {
    r.reserved[i] = static_cast<uint8_t>(tag_ * 7 + i);
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  all_.push_back(r);
  allNames_.push_back(std::string("the new preset \"") + reinterpret_cast<const char*>(r.name) + "\"");
  return r;
}

void ExploreRun::SetUpLink() {
  port_ = std::make_shared<hid::MemoryPort>();
  tap_ = std::make_shared<TapPort>(port_);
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
  g_CtrlHeld = false;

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
  g_InputHooks.importCaptureSource = ImportCaptureSource;
  g_InputHooks.showSavePresetDialog = [] { ShowSavePresetDialog(); };
  g_InputHooks.keyHeld = [](int key) { return key == kVirtualKeyControl && g_CtrlHeld.load(); };
  ResetListHooks();
  g_ListHooks.chooseIrFile = [](std::u16string* names) {
    return ChooseIrFile(*reinterpret_cast<std::u16string(*)[kUserFileTexts]>(names));
  };
  // The impulse responses are read as the upload batch reads them.
  g_ListHooks.loadIrWavFile = [](int32_t* dst, const std::u16string& path, char* title) {
    return g_UserFileServices.loadIrWavFile(dst, path, title) != 0 ? 1 : 0;
  };
  g_ListHooks.showWarning = [](const std::u16string& text, const std::u16string& caption) {
    platform::ShowMessage(text, caption, platform::MessageOk | platform::MessageIconWarning);
  };
  platform::ScriptMessageAnswers({});
  platform::ScriptChooserAnswers({});
  platform::ScriptSavePresetDialogs({});
  platform::TakeShownMessages();
  platform::TakeChooserTitles();
  platform::TakeSavePresetDialogRuns();
  g_PumpingRun = this;
  g_CaptureFetchPump = PumpWindowFor;

  InstallFakeUserFiles();
  // The link's own reply waits and chain limits.
  g_ReplyWaitMs.store(kReplyWaitMs);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_LooperChunkAckMs.store(1000);
  g_DeviceLink.Attach(tap_);
  // One unit with its own edit buffer, loaded from its current preset: its
  // read side answers the start-up and the reads of that buffer, its write
  // side every write, store and transfer.
  device_->InstallStartupReplies();
  writes_->Install();
  writes_->Join(*device_);
  known_.assign(kSimPresetCount, {});
  all_.clear();
  allNames_.clear();
  for (int s = 0; s < kSimPresetCount; ++s) {
    known_[s].push_back(device_->Data().presets[s]);
    all_.push_back(device_->Data().presets[s]);
    allNames_.push_back("the unit's preset " + std::to_string(s));
  }
}

void ExploreRun::TearDownLink() {
  StopLink();
  const auto stopped = Clock::now();
  auto joined = std::async(std::launch::async, [] { JoinLinkThreads(); });
  if (joined.wait_for(std::chrono::milliseconds(kLinkThreadsEndMs)) != std::future_status::ready) {
    Problem("the link threads did not end within " + std::to_string(kLinkThreadsEndMs) + " ms of the stop");
  }
  if (joined.wait_for(std::chrono::seconds(30) - (Clock::now() - stopped)) != std::future_status::ready) {
    Problem("the link threads did not end");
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
}

// ---- the unit's own acts ----------------------------------------------------------

void ExploreRun::Settle() {
  editUnsettled_ = false;
  std::lock_guard<std::mutex> lock(knownMu_);
  unsettledCopy_.reset();
  changedSince_.clear();
}

void ExploreRun::Footswitch(SimUnit& u, int index) {
  writes_->ChangePreset(u, index);
  // The editor loads its bank's copy of that preset whole, as the unit
  // loads its slot: where a chain left the slot unlike the unit's, that is
  // a whole preset unlike the unit's edit buffer. What was edited before
  // (a knob on the unit, a switch in the editor) is gone with the load.
  std::lock_guard<std::mutex> lock(knownMu_);
  editUnsettled_ = unsettled_.count(index) != 0;
  mergeUnsettled_ = editUnsettled_.load();
  unsettledCopy_.reset();
  changedSince_.clear();
  knob_ = Knob{};
  userEdit_ = UserEdit{};
  userCell_ = UserCell{};
}

void ExploreRun::TurnKnob(SimUnit& u, const Planned& p) {
  uint16_t value;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    value = static_cast<uint16_t>(writes_->Memory().edit.modules[p.knobModule].words[p.knobWord] + p.knobStep);
  }
  writes_->TurnKnob(u, p.knobModule, p.knobWord, value);
  ModuleRecord record;
  int current;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    record = writes_->Memory().edit.modules[p.knobModule];
    current = writes_->Memory().current;
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  knob_ = Knob{true, p.knobModule, p.knobWord, value, current};
  // The editor takes the module record the unit reported, model and page
  // counted from 0.
  if (record.model != 0) --record.model;
  if (record.page != 0) --record.page;
  if (unsettledCopy_) unsettledCopy_->modules[p.knobModule] = record;
  if (editUnsettled_) changedSince_.push_back({p.knobModule, kWholeRecord, record});
}

void ExploreRun::MoveVolume(SimUnit& u, const Planned& p) {
  const int vol = ModuleVol - 1;
  ModuleRecord record = UnitEdit().modules[vol];
  // The report carries the switch and one byte of each of words 0 .. 3.
  record.enabled = record.enabled != 0 ? 0 : 1;
  for (int w = 0; w < 4; ++w) record.words[w] = static_cast<uint8_t>((record.words[w] + p.knobStep + w) % 101);
  writes_->SetVolume(u, record.enabled, static_cast<uint8_t>(record.words[0]), static_cast<uint8_t>(record.words[1]),
                     static_cast<uint8_t>(record.words[2]), static_cast<uint8_t>(record.words[3]));
  int current;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    current = writes_->Memory().current;
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  // Looked at as a knob: its position stays in the unit's edit buffer.
  knob_ = Knob{true, vol, 0, record.words[0], current};
  const ModuleChange change{vol, kVolumeReport, record};
  if (unsettledCopy_) ApplyChange(change, &unsettledCopy_->modules[vol]);
  if (editUnsettled_) changedSince_.push_back(change);
}

void ExploreRun::BufferEdit(SimUnit& u, const Planned& p) {
  const PresetRecord edit = UnitEdit();
  switch (p.editKind) {
    case kEditTempo: {
      const uint16_t tempo = static_cast<uint16_t>(400 + (edit.tempo + 10 * p.knobStep) % 2000);
      writes_->SetPresetTempo(u, tempo);
      break;
    }
    case kEditAssignment: {
      const int pedal = p.knobWord % 2;
      const ExpAssignment& a = edit.expAssign;
      writes_->SetAssignment(u, pedal, a.target[pedal], a.param[pedal], a.listRow[pedal], a.mode[pedal] != 0 ? 0 : 1);
      break;
    }
    case kEditCtrl: {
      const int sw = p.knobWord % kCtrlSwitchCount;
      writes_->SetCtrlSwitch(u, sw, edit.ctrl.switchOption[sw] != 0 ? 0 : 1, static_cast<uint8_t>(p.knobStep % 8),
                             static_cast<uint8_t>(p.knobStep % (kMaxSwitchFunction + 1)));
      break;
    }
    default: {
      const int row = p.knobModule % kMergeRowCount;
      const int column = p.knobWord % g_MergeRowCells[row];
      const SimBytes merge = UnitEditMerge();
      MergeCell cell;
      std::memcpy(&cell, merge.data() + g_MergeRowOffsets[row] + column * kMergeCellSize, sizeof cell);
      cell.value[0] = static_cast<uint16_t>(cell.value[0] + p.knobStep);
      writes_->EditMergeCell(u, row, column, cell);
      break;
    }
  }
}

void ExploreRun::UserTurnsSwitch(const Planned& p) {
  uint8_t enabled;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ModuleRecord& r = g_EditPreset.modules[p.knobModule];
    r.enabled = r.enabled != 0 ? 0 : 1;
    enabled = r.enabled;
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  userEdit_ = UserEdit{true, p.knobModule, enabled};
  // Where a transfer the unit stopped answering left the edit copy unlike
  // the unit's edit buffer, the edit copy is what it was, with this switch.
  if (unsettledCopy_) unsettledCopy_->modules[p.knobModule].enabled = enabled;
  if (editUnsettled_) {
    ModuleChange change{p.knobModule, kSwitchOnly, {}};
    change.record.enabled = enabled;
    changedSince_.push_back(change);
  }
}

void ExploreRun::UserEditsMergeCell(const Planned& p) {
  const int row = p.knobModule % kMergeRowCount;
  const int column = p.knobWord % g_MergeRowCells[row];
  MergeCell cell;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    MergeCell* c = g_MergeStore.current.Cell(row, column);
    c->value[0] = static_cast<uint16_t>(c->value[0] + p.knobStep);
    cell = *c;
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  userCell_ = UserCell{true, row, column, cell};
}

void ExploreRun::StoreInto(SimUnit& u, int slot, bool newPreset) {
  if (IsSave(chain_) && slot == slot_) {
    SlotBefore before{true, UnitSlot(slot), UnitSlotMerge(slot)};
    std::lock_guard<std::mutex> lock(knownMu_);
    savedSlotBefore_ = std::move(before);
  }
  if (newPreset) {
    writes_->StorePreset(u, slot, NewPreset("Stored"));
  } else {
    writes_->StoreEditBuffer(u, slot);
  }
  const PresetRecord stored = UnitSlot(slot);
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    unsettled_.erase(slot);
    touched_.insert(slot);
    known_[slot].push_back(stored);
    storedDuring_.push_back({slot, stored});
    all_.push_back(stored);
    allNames_.push_back("the unit's store into slot " + std::to_string(slot));
  }
  // Its report makes the stored preset the edit copy, as it is the unit's
  // edit buffer.
  Settle();
}

void ExploreRun::UnitSelects(int index) {
  const uint32_t loads = g_EditPresetLoads.load();
  unit_->Later(0, [this, index](SimUnit& u) { Footswitch(u, index); });
  unit_->WaitForLaterActs(kEndBoundMs);
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end && (g_EditPresetLoads.load() == loads || g_CurrentPresetIndex.load() != index)) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (g_CurrentPresetIndex.load() != index) Problem("the unit's preset change to " + std::to_string(index) + " was not taken");
}

// ---- what the editor and the unit hold ------------------------------------------------

void ExploreRun::NoteUnitSlot(int s, const std::string& how) {
  const PresetRecord now = UnitSlot(s);
  std::lock_guard<std::mutex> k(knownMu_);
  touched_.insert(s);
  known_[s].push_back(now);
  all_.push_back(now);
  allNames_.push_back("the unit's slot " + std::to_string(s) + " as " + how);
}

std::string ExploreRun::PartSource(const PresetRecord& edit, int part) {
  std::lock_guard<std::mutex> lock(knownMu_);
  for (size_t k = all_.size(); k-- > 0;) {
    if (SamePart(EditFormOf(all_[k], edit), edit, part)) return allNames_[k];
  }
  return "no preset the unit held";
}

std::string ExploreRun::EditCopyMismatch() {
  PresetRecord edit;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    edit = g_EditPreset;
  }
  const int index = g_CurrentPresetIndex.load();
  const int cur = UnitCurrent();
  const PresetRecord unitEdit = UnitEdit();
  PresetRecord expect = EditFormOf(unitEdit, edit);
  // The name: the unit's own, or the one typed for the last save while the
  // unit's preset is still the one the user saved (the editor names its
  // edit copy as the save starts and keeps the name however it ends).
  if (saveTyped_ && SameStored(unitEdit, userPreset_) && Same(edit.name, typedName_, sizeof edit.name)) {
    std::memcpy(expect.name, typedName_, sizeof expect.name);
  }
  std::ostringstream m;
  if (index != cur) m << "the editor's current preset is " << index << ", the unit's " << cur << "; ";
  if (Same(&edit, &expect, sizeof edit)) {
    if (editUnsettled_) Settle();
    // The current MERGE rows: the unit's edit buffer's, but where a
    // transfer the unit stopped answering left its MERGE data half written
    // (then until the two are alike again).
    const std::string merge = MergeMismatch();
    if (!mergeUnsettled_) {
      m << merge;
    } else if (merge.empty()) {
      mergeUnsettled_ = false;
    }
    return m.str();
  }
  if (editUnsettled_) {
    // The whole preset the edit copy was when the unit stopped answering,
    // with the module records the unit reported since.
    std::lock_guard<std::mutex> lock(knownMu_);
    if (unsettledCopy_) {
      if (!SameBesidesName(edit, *unsettledCopy_)) m << "the edit copy is not the preset it was when the unit stopped answering";
      return m.str();
    }
    // A whole preset, with the module records the unit reported since the
    // footswitch that loaded it (a knob turned right after it) and the
    // switches the user turned in the editor since.
    bool whole = false;
    for (const PresetRecord& k : all_) {
      PresetRecord candidate = EditFormOf(k, edit);
      for (const ModuleChange& c : changedSince_) ApplyChange(c, &candidate.modules[c.module]);
      whole = whole || SameBesidesName(candidate, edit);
    }
    if (whole) {
      unsettledCopy_ = edit;
    } else {
      m << "the edit copy is no whole preset";
    }
    return m.str();
  }
  m << "the edit copy is not the unit's edit buffer, preset " << cur << " (";
  // Its differing parts, by the preset each comes from.
  std::vector<std::pair<std::string, std::string>> sources;
  for (int p = 0; p < kPresetPartCount; ++p) {
    if (SamePart(edit, expect, p)) continue;
    const std::string source = PartSource(edit, p);
    if (!sources.empty() && sources.back().second == source) {
      sources.back().first += " " + std::to_string(p + 1);
    } else {
      sources.push_back({std::to_string(p + 1), source});
    }
  }
  for (size_t k = 0; k < sources.size(); ++k) {
    m << (k == 0 ? "" : ", ") << "part " << sources[k].first << " from " << sources[k].second;
  }
  m << ")";
  if (!Same(edit.name, expect.name, sizeof edit.name)) {
    m << ", named \"" << Utf16ToUtf8(ReadFixedName(edit.name, kPresetNameSize)) << "\", not \""
      << Utf16ToUtf8(ReadFixedName(expect.name, kPresetNameSize)) << "\"";
  }
  std::lock_guard<std::mutex> lock(knownMu_);
  if (knob_.turned) {
    const uint16_t shown = edit.modules[knob_.module].words[knob_.word];
    const uint16_t held = unitEdit.modules[knob_.module].words[knob_.word];
    if (shown != held) {
      m << "; the knob turned on the unit (module " << knob_.module << " word " << knob_.word << ") shows " << shown
        << ", the unit holds " << held;
    }
  }
  return m.str();
}

std::string ExploreRun::MergeMismatch() {
  MergeRecord current;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    current = g_MergeStore.current;
  }
  const SimBytes unit = UnitEditMerge();
  if (Same(current.Bytes(), unit.data(), kMergeDataSize)) return "";
  // Whose rows they are: a slot's of the unit, or none.
  std::string whose = "no slot's";
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    const SimWriteMemory& mem = writes_->Memory();
    for (int s = 0; s < kSimBulkSlots; ++s) {
      if (Same(current.Bytes(), mem.merge[s], kMergeDataSize)) {
        whose = "slot " + std::to_string(s) + "'s" + (s == mem.current ? " as stored" : "");
        break;
      }
    }
  }
  return "the current MERGE rows are not the unit's edit buffer's (they are " + whose + ")";
}

void ExploreRun::CheckEditCopy(const char* when) {
  static const int settleMs = EnvInt("KV_EXPLORE_SETTLE_MS", 30000);
  // The link ends what it does first: a read of its own that a chain handed
  // on to, or that it wanted (the window begins those once it runs no job
  // of the user's).
  const auto idle = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while ((g_ActiveChain.load() != ChainNone || OwnReadWanted()) && Clock::now() < idle) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (g_ActiveChain.load() != ChainNone) {
    Problem(std::string(when) + ": " + LinkChainName(g_ActiveChain.load()) + " did not end");
  } else if (OwnReadWanted()) {
    Problem(std::string(when) + ": a read the link wanted never began");
  } else if (loopLeftAReadWanted_ && readsBegunByWindow_ == readsAtLoopEnd_) {
    Problem(std::string(when) + ": the read the link wanted as the window's nested loop ended did not begin after it");
  }
  loopLeftAReadWanted_ = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(settleMs);
  std::string wrong = EditCopyMismatch();
  while (!wrong.empty() && Clock::now() < deadline) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    wrong = EditCopyMismatch();
  }
  if (!wrong.empty()) {
    Problem(std::string(when) + ": " + wrong);
  } else {
    CheckModifiedMark(when);
  }
}

// The chunk of a one-preset import that carries word w of module record m.
int ChunkOfWord(int m, int w) {
  const PresetRecord r;
  const size_t offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&r.modules[m].words[w]) -
                                            reinterpret_cast<const uint8_t*>(&r));
  return static_cast<int>(offset / kPresetPartSize) + 1;
}

bool ExploreRun::KnobWrittenOver(int chain) {
  Knob k;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    k = knob_;
  }
  if (!k.turned || !IsImport(chain)) return false;
  // The unit's reports since the step began, in the order it made them:
  // the knob's own (its module record), then the chunks it acknowledged.
  const std::vector<SimBytes> frames = tap_->Since(tapMark_);
  size_t at = frames.size();
  for (size_t i = 0; i < frames.size() && at == frames.size(); ++i) {
    if (frames[i][0] == 0x10 + k.module) at = i;
  }
  const int slot = chain == kImportOne ? 0 : k.current;
  const int chunk = chain == kImportOne ? ChunkOfWord(k.module, k.word) : 4;
  for (size_t i = at; i < frames.size(); ++i) {
    const SimBytes& f = frames[i];
    if (f.size() >= 5 && f[0] == 0xB0 && f[1] == StatusAck && f[2] == slot && f[4] == chunk) return true;
  }
  return false;
}

PresetRecord ExploreRun::ImportAsTheUnitHoldsIt() {
  PresetRecord r = imported_[0];
  if (!KnobWrittenOver(kImportOne)) {
    std::lock_guard<std::mutex> lock(knownMu_);
    if (knob_.turned) r.modules[knob_.module].words[knob_.word] = knob_.value;
  }
  return r;
}

void ExploreRun::CheckKnob(const char* when, int chain) {
  Knob k;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    k = knob_;
  }
  if (!k.turned || KnobWrittenOver(chain)) return;
  const uint16_t held = UnitEdit().modules[k.module].words[k.word];
  if (held != k.value) {
    std::ostringstream m;
    m << when << ": the knob turned on the unit (module " << k.module << " word " << k.word << " to " << k.value
      << ") is gone from its edit buffer, which holds " << held;
    Problem(m.str());
  }
}

void ExploreRun::CheckCopies(const char* when) {
  std::vector<PresetRecord> bank(kSimPresetCount);
  int editorKinds[kToneCaptureSlots];
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s = 0; s < kSimPresetCount; ++s) bank[s] = g_PresetBank[s];
    for (int c = 0; c < kToneCaptureSlots; ++c) editorKinds[c] = ToneCapSlotKind(c);
  }
  std::vector<PresetRecord> unit(kSimPresetCount);
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    for (int s = 0; s < kSimPresetCount; ++s) unit[s] = writes_->Memory().presets[s];
  }
  int kinds[kToneCaptureSlots];
  for (int c = 0; c < kToneCaptureSlots; ++c) kinds[c] = UnitCaptureKind(c);
  CheckCaptureKinds(when, editorKinds, kinds);
  // A bank preset's kind word the editor fixed up by its marks: the unit's
  // kinds, or where a failed import left a capture slot unsettled the
  // editor's.
  auto bankHolds = [&](const PresetRecord& b, const PresetRecord& u) {
    const int c = CaptureSlotOf(u);
    return BankHolds(b, u, kinds) || (c >= 0 && captureUnsettled_.count(c) != 0 && BankHolds(b, u, editorKinds));
  };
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
      for (const PresetRecord& k : known_[s]) whole = whole || bankHolds(bank[s], k);
      if (!whole) Problem(std::string(when) + ": bank slot " + std::to_string(s) + " is no whole preset");
      continue;
    }
    if (!bankHolds(bank[s], unit[s])) {
      std::ostringstream m;
      m << when << ": bank slot " << s << " differs from the unit's (parts";
      for (int p = 0; p < kPresetPartCount; ++p) {
        if (!SamePart(unit[s], bank[s], p)) m << " " << p + 1;
      }
      m << ")";
      Problem(m.str());
    }
  }
  // The MERGE rows of every slot a chain or the unit changed are the unit's.
  std::set<int> touched;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    for (int s : touched_) {
      if (unsettled_.count(s) == 0) touched.insert(s);
    }
  }
  for (int s : touched) {
    MergeRecord stored;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      stored = g_MergeStore.stored[s];
    }
    if (!Same(stored.Bytes(), UnitSlotMerge(s).data(), kMergeDataSize)) {
      Problem(std::string(when) + ": the MERGE rows of bank slot " + std::to_string(s) + " are not the unit's");
    }
  }
}

void ExploreRun::CheckUserEdit(const char* when) {
  UserEdit e;
  UserCell c;
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    e = userEdit_;
    c = userCell_;
  }
  const uint8_t held = UnitEdit().modules[e.module].enabled;
  if (e.made && held != e.enabled) {
    std::ostringstream m;
    m << when << ": the switch the user turned in the editor (module " << e.module << " to " << int(e.enabled)
      << ") never reached the unit's edit buffer, which holds " << int(held);
    Problem(m.str());
  }
  const SimBytes merge = UnitEditMerge();
  if (c.made && !Same(merge.data() + g_MergeRowOffsets[c.row] + c.column * kMergeCellSize, &c.cell, sizeof c.cell)) {
    std::ostringstream m;
    m << when << ": the MERGE cell the user edited in the editor (row " << c.row << " column " << c.column
      << ") never reached the unit's edit buffer";
    Problem(m.str());
  }
}

void ExploreRun::CheckModifiedMark(const char* when) {
  // Where a transfer the unit stopped answering left its edit buffer, the
  // editor cannot know it.
  if (editUnsettled_ || mergeUnsettled_) return;
  PresetRecord edit;
  PresetRecord slot;
  int current;
  bool sameMerge;
  bool stored = false;
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    const SimWriteMemory& mem = writes_->Memory();
    current = mem.current;
    if (current < 0) return;
    edit = mem.edit;
    slot = mem.presets[current];
    // The MERGE data count where a pedal is in MERGE mode, as they travel
    // with a preset only then (the start-up reads them only then, a file
    // carries them only then).
    const bool mergeCounts = edit.expAssign.mode[0] != 0 || edit.expAssign.mode[1] != 0;
    sameMerge = !mergeCounts || Same(mem.editMerge, mem.merge[current], kMergeDataSize);
    // What a save put into another slot is kept there.
    for (int s = 0; s < kSimBulkSlots && !stored; ++s) {
      stored = SameStored(edit, mem.presets[s]) && (!mergeCounts || Same(mem.editMerge, mem.merge[s], kMergeDataSize));
    }
  }
  const bool sameRecord = SameStored(edit, slot);
  if (stored || g_PresetModified.load() != 0) return;
  std::ostringstream m;
  m << "the preset is not marked modified, but the unit's edit buffer differs from its slot " << current << " in";
  if (!sameRecord) {
    m << " part";
    for (int q = 0; q < kPresetPartCount; ++q) {
      if (!SamePart(edit, slot, q)) m << " " << q + 1;
    }
  }
  if (!sameMerge) m << (sameRecord ? "" : " and") << " its MERGE data";
  m << " (a press on another preset drops that without asking)";
  // Named once while the unit's edit buffer stays as it is.
  const SimBytes merge = UnitEditMerge();
  std::string state(reinterpret_cast<const char*>(&edit), sizeof edit);
  state.append(merge.begin(), merge.end());
  if (state == markNamedFor_) return;
  markNamedFor_ = state;
  Problem(std::string(when) + ": " + m.str());
}

int ExploreRun::UnitCaptureKind(int c) const {
  std::unique_lock<std::mutex> lock = writes_->Lock();
  const uint8_t kind = device_->Data().toneCapKinds[c];
  return kind <= 2 ? kind : -1;
}

void ExploreRun::CheckCaptureKinds(const char* when, const int* editorKinds, const int* unitKinds) {
  for (int c = 0; c < kToneCaptureSlots; ++c) {
    if (editorKinds[c] == unitKinds[c]) {
      captureUnsettled_.erase(c);
      continue;
    }
    const auto before = captureUnsettled_.find(c);
    if (before != captureUnsettled_.end() && before->second == editorKinds[c]) continue;
    std::ostringstream m;
    m << when << ": capture slot " << c + 1 << " is marked with kind " << editorKinds[c] << ", the unit holds kind "
      << unitKinds[c];
    Problem(m.str());
  }
}

void ExploreRun::NoteExportRead() {
  const SimDeviceData& d = device_->Data();
  exportRead_ = ExportRead{};
  exportRead_.taken = true;
  std::unique_lock<std::mutex> lock = writes_->Lock();
  const SimWriteMemory& mem = writes_->Memory();
  for (int s : exportSlots_) {
    exportRead_.presets.push_back(mem.presets[s]);
    exportRead_.merge.emplace_back(mem.merge[s], mem.merge[s] + kSimMergeFlatSize);
    const int c = mem.presets[s].modules[ModuleToneCap - 1].model - 1;
    if (c >= 0 && c < kSimToneCapSlots) {
      exportRead_.capture.emplace_back(d.toneCapData[c], d.toneCapData[c] + kSimToneCapDataSize);
      exportRead_.kinds.push_back(d.toneCapKinds[c]);
    } else {
      exportRead_.capture.emplace_back();
      exportRead_.kinds.push_back(0xFF);
    }
  }
}

bool ExploreRun::LoadReadBeforeTheLastPart() const {
  // From the read's first part on (a footswitch before the chain selected
  // the exported preset).
  bool reading = false;
  for (const SimBytes& f : tap_->Since(tapMark_)) {
    const bool part = f.size() > 4 && f[0] == 0x87 && f[1] == StatusAck;
    if (part && f[4] == 1) reading = true;
    if (!reading) continue;
    if (f[0] == 0x0E) return true;
    if (part && f[4] == kPresetPartCount) return false;
  }
  return false;
}

std::string ExploreRun::ExportedFileMismatch(int s, const std::string& path) {
  MoFile file;
  if (!exportRead_.taken) return "no read of the unit's current preset came before the file";
  if (!file.Load(path)) return "the exported file cannot be read back";
  const size_t k = static_cast<size_t>(std::find(exportSlots_.begin(), exportSlots_.end(), s) - exportSlots_.begin());
  // The unit's preset of the slot, with the capture kind the export takes
  // from the slot the preset's capture lies in; or a preset the unit stored
  // in the slot during the export; or, of a slot a chain left unfinished,
  // the bank's whole preset.
  std::vector<PresetRecord> accepted = {exportRead_.presets[k]};
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    for (const auto& st : storedDuring_) {
      if (st.first == s) accepted.push_back(st.second);
    }
    if (unsettled_.count(s) != 0) accepted.insert(accepted.end(), known_[s].begin(), known_[s].end());
  }
  const int c = exportRead_.presets[k].modules[ModuleToneCap - 1].model - 1;
  const bool hasCapture = c >= 0 && c < kSimToneCapSlots && exportRead_.kinds[k] < 3;
  for (PresetRecord& e : accepted) {
    if (hasCapture && e.modules[ModuleToneCap - 1].model - 1 == c) e.modules[ModuleToneCap - 1].words[5] = exportRead_.kinds[k];
  }
  const PresetRecord& expect = accepted.front();
  const bool hasMerge = expect.expAssign.mode[0] == 1 || expect.expAssign.mode[1] == 1;
  std::ostringstream out;
  const PresetFileEntries entries = FindPresetFileEntries(file);
  const int merge = entries.merge, capture = entries.capture;
  PresetRecord got{};
  if (!ReadFilePreset(file, entries, &got)) {
    out << "no preset in the exported file; ";
  } else {
    bool any = false;
    for (const PresetRecord& e : accepted) any = any || Same(&got, &e, sizeof got);
    if (!any) {
      out << "the exported preset \"" << Utf16ToUtf8(ReadFixedName(got.name, kPresetNameSize))
          << "\" is not the unit's preset " << s << " (parts";
      for (int p = 0; p < kPresetPartCount; ++p) {
        if (!SamePart(got, expect, p)) out << " " << p + 1;
      }
      out << "); ";
    }
  }
  // A stored preset brings its own MERGE data and capture, as does a preset
  // the bank holds unlike the unit.
  if (accepted.size() > 1) return out.str();
  if (hasMerge != (merge >= 0)) {
    out << (hasMerge ? "no MERGE data in the exported file; " : "MERGE data in the exported file of a preset without; ");
  } else if (hasMerge) {
    // Its rows, which the flat form carries in its first kMergeDataSize bytes
    // (the rest carries nothing).
    std::vector<uint8_t> m(kMergeFlatSize);
    if (!file.CopyPayload(static_cast<uint32_t>(merge), m.data(), kMergeFlatSize) ||
        !Same(m.data(), exportRead_.merge[k].data(), kMergeDataSize)) {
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
        !Same(bytes.data(), exportRead_.capture[k].data(), kToneCaptureDataSize)) {
      out << "the exported capture is not the one the unit holds in slot " << c + 1 << "; ";
    }
  }
  return out.str();
}

bool ExploreRun::WriteImportFile(const std::string& path, const PresetRecord& r, const SimBytes& merge,
                                 bool withMerge, const SimBytes& capture) {
  MoFile file;
  file.AddEntry(g_MoEntryNames[0], "KV710_BASEDATA", 1, 4);
  file.AppendPayload(reinterpret_cast<const uint8_t*>(&r), kPresetRecordSize);
  if (withMerge) {
    file.AddEntry(g_MoEntryNames[1], "KV710_MERGE", 5, 8);
    file.AppendPayload(merge.data(), kMergeFlatSize);
  }
  if (!capture.empty()) {
    uint8_t name[512] = {'C', 'a', 'p'};
    file.AddEntry(g_MoEntryNames[2], "Cap", 9, 17);
    file.AppendPayload(capture.data(), kToneCaptureDataSize);
    file.AppendPayload(name, sizeof name);
  }
  return file.Save(path);
}

void ExploreRun::Press(int x, int y) {
  MainWndLButtonDown(x, y);
  MainWndLButtonUp(x, y);
}

void ExploreRun::KeepShown() {
  for (platform::ShownMessage& m : platform::TakeShownMessages()) chainShown_.push_back(std::move(m));
  for (std::u16string& t : platform::TakeChooserTitles()) chainTitles_.push_back(std::move(t));
  for (platform::SaveDialogRun& r : platform::TakeSavePresetDialogRuns()) chainDialogs_.push_back(std::move(r));
}

void ExploreRun::SelectPresets(const std::vector<int>& slots) {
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
    Problem("the loaded preset " + std::to_string(g_LoadedPresetIndex.load()) + " is not the current preset " +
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
    Problem(m.str());
  }
}

// ---- the user's roads into the chains -------------------------------------------------

bool ExploreRun::StartExport() {
  SelectPresets(exportSlots_);
  ScriptChooser(chainChooser_);
  Press(kExportButtonX, kToolbarY);
  return true;
}

bool ExploreRun::StartSave() {
  platform::ScriptSavePresetDialogs({{
      {platform::SaveDialogStep::PickSlot, slot_, u""},
      {platform::SaveDialogStep::PressSave, 0, savedName_},
  }});
  Press(kSaveButtonX, kToolbarY);
  platform::StopSavePresetDialogScript();
  return true;
}

bool ExploreRun::StartImport() {
  // The capture the import carries replaces the unit's, should the import
  // ask.
  ScriptChooser(chainChooser_);
  ScriptBoxes({platform::AnswerYes});
  Press(kImportButtonX, kToolbarY);
  if (g_OpenView.load() == kToneCapOverlayView) Press(kOverlaySendX, kOverlaySendY);
  ScriptBoxes({});
  return true;
}

bool ExploreRun::StartUploadByLink() {
  if (uploadData_.size() > 1 && PickUserFilesForUpload(uploadKind_) != static_cast<int>(uploadData_.size())) {
    Problem("the DS/NR chooser did not take the chosen files");
    return false;
  }
  g_UserSlotNumber.store(uploadSlot_);
  g_TransferPercent.store(0);
  BeginUserFileUpload();
  return true;
}

bool ExploreRun::StartFromCabList() {
  // The CAB model list is open, scrolled to the user slot: its load icon
  // or its clear icon.
  ScriptChooser(chainChooser_);
  const DropDownList& list = g_DropDownLists[kCabModelList];
  const int item = uploadSlot_ - 1;
  const int offset = std::max(0, std::min(item - 2, static_cast<int>(list.scrollRange)));
  const int viewBefore = g_OpenView.load();
  const int moduleBefore = g_SelectedModule.load();
  g_SelectedModule = ModuleCab;
  g_OpenView = 12;
  g_ListScrollMemory[kCabScrollMemory] = offset;
  Press(chain_ == kUploadIr ? list.right - 52 : list.right - 33, list.top + kListRowHeight * (item - offset) + 12);
  g_OpenView = viewBefore;
  g_SelectedModule = moduleBefore;
  return true;
}

bool ExploreRun::StartClearByLink() {
  BeginClearUserSlot(clearModule_, uploadSlot_);
  return true;
}

bool ExploreRun::StartReset() {
  ScriptBoxes({resetDeclined_ ? platform::AnswerNo : platform::AnswerYes});
  g_OpenView = ControlSystemPage;
  g_OpenPopup = 0;
  Press(kResetButtonX, kResetButtonY);
  g_OpenView = 0;
  g_OpenPopup = 0;
  g_ClickedControlId = 0;
  ScriptBoxes({});
  return true;
}

bool ExploreRun::StartLooperUp() {
  BeginLooperUpload();
  return true;
}

bool ExploreRun::StartLooperDown() {
  BeginLooperDownload();
  return true;
}

bool ExploreRun::StartRead() {
  // The link asks for it, as it does after a write the unit took on
  // another preset or a selection the unit acted on around an edit of its
  // own; the window begins it.
  MarkEditBufferUnknown(kPictureWhole);
  return true;
}

bool ExploreRun::StartListSave() {
  // The press of another preset's row while the current one is modified,
  // and Yes to saving it first.
  selectionsBefore_ = unit_->CountFrames(0x8E);
  payloadMark_ = unit_->Payloads().size();
  ScriptBoxes({platform::AnswerYes});
  const int top = std::max(0, std::min(listTarget_ - 3, kPresetSlotCount - kPresetListRows));
  g_PresetListTop = top;
  Press(kPresetListX, kPresetRowTop + kPresetRowPitch * (listTarget_ - top) + 10);
  ScriptBoxes({});
  return true;
}

bool ExploreRun::StartChain(int chain) {
  const int framesBefore = ChainFrames(chain);
  KeepShown();
  chainShown_.clear();
  chainTitles_.clear();
  chainDialogs_.clear();
  const ChainRules& rules = kChains[chain];
  if (!(this->*rules.start)()) return false;
  // What the user's road showed before the chain ran; the chain's own
  // notices come after it.
  KeepShown();
  const std::vector<platform::ShownMessage> shown = chainShown_;
  chainShown_.clear();
  if (chain == kReset) {
    if (shown.size() != 1 || Utf16ToUtf8(shown[0].text) != kResetQuestion.text ||
        Utf16ToUtf8(shown[0].caption) != kResetQuestion.caption) {
      std::string what = "reset: the reset button asked";
      for (const platform::ShownMessage& s : shown) what += " " + Quoted(s.text);
      Problem(what + ", not " + Quoted(kResetQuestion.text));
    }
  } else if (chain == kSaveFromList) {
    if (shown.size() != 1 || Utf16ToUtf8(shown[0].text) != kSaveItQuestion.text ||
        Utf16ToUtf8(shown[0].caption) != kSaveItQuestion.caption) {
      std::string what = "list save: the press of another preset asked";
      for (const platform::ShownMessage& s : shown) what += " " + Quoted(s.text);
      Problem(what + ", not " + Quoted(kSaveItQuestion.text));
    }
  } else if (!shown.empty() && !IsImport(chain)) {
    std::string what = std::string(kChains[chain].name) + ": the user's road showed";
    for (const platform::ShownMessage& s : shown) what += " " + Quoted(s.text);
    Problem(what);
  }
  // The chain runs, or has already ended: then its request reached the unit,
  // or it ended before it sent one (an upload whose first file cannot be
  // read) and its end message waits for the window.
  bool posted = false;
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    posted = !g_Window.queue.empty();
  }
  return g_ActiveChain.load() != ChainNone || ChainFrames(chain) > framesBefore || posted;
}

// ---- the faults ---------------------------------------------------------------------

void ExploreRun::PickKnob(Planned* p) {
  // Any module record the unit reports as a knob turns but TONE CAP's.
  do {
    p->knobModule = Pick(ModuleReverb);
  } while (p->knobModule == ModuleToneCap - 1);
  p->knobWord = Pick(kModuleWordCount);
  p->knobStep = 1 + Pick(100);
  p->knobDelayMs = 1 + Pick(20);
}

Planned ExploreRun::Plan(const std::vector<Target>& targets, int ownSlot) {
  static const int onlyFault = EnvInt("KV_EXPLORE_ONLY_FAULT", -1);
  Planned p;
  if ((onlyFault < 0 && Chance(10)) || targets.empty()) return p;
  p.fault = onlyFault > 0 && onlyFault < kFaultCount ? onlyFault : 1 + Pick(kFaultCount - 1);
  // An act of the unit's between its acting on the frame and its answer;
  // the window's nested loop beside a store of the unit's.
  if (p.fault == kAfterActing) {
    p.fault = kActsAfterActing[Pick(static_cast<int>(std::size(kActsAfterActing)))];
    p.afterActing = true;
  } else if (p.fault == kNestedLoop) {
    p.fault = kStoreElsewhere;
    p.nestedLoop = true;
  }
  p.target = targets[static_cast<size_t>(Pick(static_cast<int>(targets.size())))];
  p.delayMs = kDelays[Pick(4)];
  p.reportSlot = p.fault == kReportOwn ? ownSlot : Pick(kSimPresetCount);
  while (p.fault == kStoreElsewhere && p.reportSlot == ownSlot) p.reportSlot = Pick(kSimPresetCount);
  p.newPreset = Pick(kSimPresetCount);
  p.click = Pick(kClickCount);
  PickKnob(&p);
  p.editKind = Pick(kBufferEditKinds);
  if (p.fault == kLateThenChange && !SentAgain(p.target.code)) p.fault = kPresetChange;
  // The unit's edits of its part-4 fields and MERGE data are made during
  // saves, whose verdict they decide; a switch turned in the editor during
  // the chains that do not write the unit's edit buffer themselves.
  if (p.fault == kBufferEdit && !IsSave(chain_)) p.fault = kKnob;
  const bool userMayEdit = chain_ == kReadBuffer || chain_ == kExportOne || chain_ == kExportSeveral || IsSave(chain_);
  if ((p.fault == kUserEdit || p.fault == kUserMergeEdit || p.fault == kUserEditUnsent) && !userMayEdit) {
    p.fault = kKnob;
  }
  // The switch turned while the sender waits for the answer to a read's
  // part 4, which takes the record: the edit not yet sent is kept there.
  if (p.fault == kUserEditUnsent) {
    const auto part4 = std::find_if(targets.begin(), targets.end(), [](const Target& t) {
      return t.code == 0x87 && t.match.size() == 1 && t.match[0] == std::make_pair(1, kPresetPartCount);
    });
    if (part4 != targets.end()) {
      p.target = *part4;
    } else {
      p.fault = kUserEdit;
    }
  }
  // An import writes the knob's or the VOL's word over in the unit's edit
  // buffer or not by the order of the unit's reports (KnobWrittenOver),
  // which an act after the unit acted on a chunk does not follow; the VOL
  // report carries more words than that one.
  if (IsImport(chain_) && p.afterActing && (p.fault == kKnob || p.fault == kVolume)) p.fault = kPresetChange;
  if (IsImport(chain_) && p.fault == kVolume) p.fault = kKnob;
  // A knob, then a footswitch some milliseconds later, within a read of
  // the unit's current preset: in the chains that read it (the footswitch
  // may come once such a chain has ended, which others' checks do not
  // model).
  if (p.fault == kKnobThenReload && !userMayEdit) p.fault = kKnob;
  return p;
}

std::string ExploreRun::Label(const Planned& p) const {
  std::ostringstream s;
  s << kFaultNames[p.fault];
  if (p.fault == kNoFault) return s.str();
  if (p.fault == kDelay) {
    if (p.delayMs == kHoldPastLimit) {
      s << " until the chain has ended";
    } else {
      s << " " << p.delayMs << "ms";
    }
  }
  if (p.fault == kReportOwn || p.fault == kReportOther || p.fault == kStoreElsewhere) s << " into slot " << p.reportSlot;
  if (p.fault == kPresetChange || p.fault == kLateThenChange || p.fault == kChangeThenKnob) s << " to " << p.newPreset;
  if (p.fault == kKnob || p.fault == kKnobThenReload) {
    s << " (module " << p.knobModule << " word " << p.knobWord << ")";
  }
  if (p.fault == kKnobThenReload) s << " " << p.knobDelayMs << " ms apart";
  if (p.fault == kBufferEdit) s << " (" << kBufferEditNames[p.editKind] << ")";
  if (p.fault == kUserEdit || p.fault == kUserEditUnsent) s << " (module " << p.knobModule << ")";
  if (p.fault == kChangeThenKnob) {
    s << ", a knob (module " << p.knobModule << " word " << p.knobWord << ") " << p.knobDelayMs << " ms later,";
  }
  if (p.fault == kSecondClick) s << " of " << kClickNames[p.click];
  if (p.fault == kUserMergeEdit) {
    const int row = p.knobModule % kMergeRowCount;
    s << " (row " << row << " column " << p.knobWord % g_MergeRowCells[row] << ")";
  }
  if (p.nestedLoop) s << ", the window in a nested loop from then until the chain's end,";
  if (p.fault == kUserEditUnsent) {
    s << " while the sender waits for the answer to " << p.target.label;
  } else if (p.afterActing) {
    s << " after the unit acted on " << p.target.label << ", before its answer";
  } else {
    s << " before " << (p.fault == kLateThenChange ? "the repeat of " : "") << p.target.label;
  }
  if (p.send > 1) s << " (its send " << p.send << ")";
  return s.str();
}

int ExploreRun::ChainFrames(int chain) const {
  if (chain < 0) return 0;
  const std::vector<int>& codes = kChains[chain].codes;
  int n = 0;
  for (const SimBytes& p : unit_->Payloads()) {
    if (p.empty() || std::find(codes.begin(), codes.end(), p[0]) == codes.end()) continue;
    // The editor's answer to a reply it could not take is no request.
    const bool status = p.size() == 2 && (p[1] == StatusAck || p[1] == StatusCrcError ||
                                          p[1] == StatusUnknownCode || p[1] == StatusBadLength);
    if (!status) ++n;
  }
  return n;
}

bool ExploreRun::StoppedAnswering(const Planned& p) const {
  if (!faultHappened_.load()) return false;
  switch (p.fault) {
    case kSilent:
    case kVanish: return true;
    case kDrop:
    case kCorrupt:
    case kStaleReply: return !SentAgain(p.target.code) && framesAtEnd_ == framesAtFault_.load();
    case kDelay: return endedInHold_.load();
    default: return false;
  }
}

bool ExploreRun::FailureExplained(int chain, const Planned& p) {
  return StoppedAnswering(p) || (this->*kChains[chain].actExplains)(p);
}

void ExploreRun::Act(const Planned& p, int chain, SimUnit& u) {
  acting_.fetch_add(1);
  framesAtFault_ = ChainFrames(chain);
  activeAtFault_ = g_ActiveChain.load();
  endedInHold_ = false;
  faultHappened_ = true;
  switch (p.fault) {
    case kReportOwn:
    case kReportOther: StoreInto(u, p.reportSlot, true); break;
    case kStoreElsewhere:
      StoreInto(u, p.reportSlot, false);
      // The window's nested loop begins at its next turn; the unit goes on.
      if (p.nestedLoop) nestedLoopAsked_ = true;
      break;
    case kPresetChange: Footswitch(u, p.newPreset); break;
    case kReload: Footswitch(u, UnitCurrent()); break;
    case kKnob: TurnKnob(u, p); break;
    case kVolume: MoveVolume(u, p); break;
    case kBufferEdit: BufferEdit(u, p); break;
    case kUserEdit:
    case kUserEditUnsent: UserTurnsSwitch(p); break;
    case kUserMergeEdit: UserEditsMergeCell(p); break;
    case kKnobThenReload:
      // Both within one read of the unit's current preset, when one runs:
      // the footswitch loads the slot again, dropping the knob.
      TurnKnob(u, p);
      u.Later(p.knobDelayMs, [this](SimUnit& later) { Footswitch(later, UnitCurrent()); });
      break;
    case kChangeThenKnob:
      // The unit's reports paced as on the wire from now until the step has
      // ended, so that the knob lands among its frames as on the unit.
      u.SetPaced(true);
      Footswitch(u, p.newPreset);
      u.Later(p.knobDelayMs, [this, p](SimUnit& later) { TurnKnob(later, p); });
      break;
    case kPageChange: u.Notify(SimPageChanged(ModuleAmp + 1)); break;
    case kDrop: u.DropReplies(1); break;
    case kDuplicate: u.DuplicateReplies(1); break;
    case kDelay: {
      const int active = activeAtFault_.load();
      if (p.delayMs == kHoldPastLimit) {
        const auto end = Clock::now() + std::chrono::milliseconds(kHoldBoundMs);
        while (g_ActiveChain.load() == active && Clock::now() < end) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(p.delayMs));
      }
      endedInHold_ = active != ChainNone && g_ActiveChain.load() != active;
      break;
    }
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
    case kLateThenChange: {
      // The answer comes late, after the sender sent the request again; the
      // unit changes its preset before it answers the repeat.
      const Target t = p.target;
      auto seen = std::make_shared<int>(0);
      const int index = p.newPreset;
      u.BeforeReply(
          t.code, [seen, t](const SimBytes& payload) { return Matches(payload, t) && ++*seen == 1; },
          [this, index](SimUnit& unit) { Footswitch(unit, index); });
      std::this_thread::sleep_for(std::chrono::milliseconds(kReplyWaitMs + 200));
      break;
    }
    default: break;
  }
  acting_.fetch_sub(1);
}

void ExploreRun::Arm(const Planned& p, int chain) {
  faultHappened_ = false;
  endedInHold_ = false;
  if (p.fault == kNoFault) return;
  auto seen = std::make_shared<int>(0);
  const Target t = p.target;
  const int send = p.send;
  auto when = [seen, t, send](const SimBytes& payload) { return Matches(payload, t) && ++*seen == send; };
  auto act = [this, p, chain](SimUnit& u) { Act(p, chain, u); };
  // The sender stays in its write of the request until the link has taken
  // the answer: the switch turned meanwhile cannot go out before it.
  if (p.fault == kUserEditUnsent) tap_->HoldSenderAfter(t.code, t.match[0].second);
  if (p.afterActing) {
    unit_->AfterActing(t.code, when, act);
  } else {
    unit_->BeforeReply(t.code, when, act);
  }
}

void ExploreRun::EndUnitActs() {
  unit_->ClearBeforeReply();
  tap_->ForgetHold();
  // A held reply goes out once the chain has ended; a click the unit asked
  // for is made by the window.
  const auto end = Clock::now() + std::chrono::milliseconds(kHoldBoundMs + kClickBoundMs);
  while (acting_.load() != 0 && Clock::now() < end) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!unit_->WaitForLaterActs(kEndBoundMs)) Problem("the unit's later acts did not end");
  unit_->SetPaced(false);
  // A fault the chain's frames gave no reply to take (the looper download's
  // acknowledgements get none) ends with the chain, not in the next one.
  unit_->SetSilent(false);
  unit_->DropReplies(0);
  unit_->CorruptReplies(0);
  unit_->DuplicateReplies(0);
}

void ExploreRun::RequestClick(int click, int chain) {
  std::unique_lock<std::mutex> lock(clickMu_);
  clickAsked_ = click;
  clickChain_ = chain;
  clickDone_ = false;
  clickMade_.wait_for(lock, std::chrono::milliseconds(kClickBoundMs), [this] { return clickDone_; });
  clickAsked_ = -1;
}

// ---- the main window ----------------------------------------------------------------

void ExploreRun::CheckBusyLock() {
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
    const int reads = unit_->CountFrames(0x87);
    if (busyDownReads_ < 0) {
      busyDownReads_ = reads;
      return;
    }
    if (reads == busyDownReads_) return;
  }
  if (busyDownNamed_.insert(running).second) {
    Problem(std::string("the wait cursor is down while ") + LinkChainName(running) + " runs (link chain " +
            std::to_string(running) + "): a press gets past the busy lock");
  }
}

void ExploreRun::WindowTurn() {
  CheckBusyLock();
  // A dialog the user opened runs its loop here: the window's turns go on
  // in it.
  if (nestedLoopAsked_.load() && !inNestedLoop_) RunNestedLoop();
  // Timer 1's tick begins a read the link wants once the window runs no
  // job of the user's.
  AsTheWindow(BeginOwnReadWhenIdle);
  // The watchdog of the main window's timer, first.
  if (g_Window.downloadActive.load() != 0 &&
      MsFrom(g_Window.downloadStart.load(), TickCountMs()) > kLooperDownloadLimitMs) {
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
    // The link's request for its read of the unit's edit buffer is no end
    // of a chain: the window begins the read, and the read's end is looked
    // at as the link's idle state.
    if (m.message != LinkMsgOwnReadWanted) handled_.push_back(m);
    if (m.message == LinkMsgExportPresets && m.l == 0) NoteExportRead();
    AsTheWindow([&m] { OnMainMessage(m.message, m.w, m.l); });
  }
}

void ExploreRun::AsTheWindow(const std::function<void()>& call) {
  // Only the window begins a read of the link's own on a free link: one
  // that runs after a call that found no chain running began in it.
  const int before = g_ActiveChain.load();
  call();
  const int after = g_ActiveChain.load();
  if (before != ChainNone || (after != ChainEditRead && after != ChainSlotRead)) return;
  ++readsBegunByWindow_;
  if (inNestedLoop_ && !nestedReadNamed_) {
    nestedReadNamed_ = true;
    Problem(std::string(chain_ >= 0 ? kChains[chain_].name : "start-up") + ": " + LinkChainName(after) +
            " began inside a nested loop of the window (a dialog of the user's open)");
  }
}

void ExploreRun::RunNestedLoop() {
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
      WindowTurn();
      // The chain has ended once the link is free: no chain of the user's
      // begins in the loop, and a read of the link's own after it only the
      // window begins. An ask the window took before the loop began comes
      // no more: the loop then lasts some turns of its own.
      ended = ended || g_ActiveChain.load() == ChainNone;
      if (ended && (askTaken || !OwnReadWanted() || ++turnsSinceTheEnd > 50)) break;
      if (vanished_ || Clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  inNestedLoop_ = false;
  loopLeftAReadWanted_ = OwnReadWanted();
  readsAtLoopEnd_ = readsBegunByWindow_;
  steps << " -a nested loop-";
}

void ExploreRun::Click(int click, int chain) {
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
    case kClickExport: x = kExportButtonX; break;
    case kClickSave: x = kSaveButtonX; break;
    case kClickImport: x = kImportButtonX; break;
    default: {
      // The CAB model list is open, scrolled to a user slot.
      UploadKindInfo info{};
      GetUploadKindInfo(UploadIr, &info);
      const int slot = info.firstSlot + Pick(info.lastSlot - info.firstSlot + 1);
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
  const char* running = kChains[chain].name;
  const int chainBefore = g_ActiveChain.load();
  if (chainBefore == ChainNone) {
    // The chain ended before the unit's last answer (a looper download's
    // last acknowledgement): no chain runs to click beside.
    g_OpenView = viewBefore;
    g_SelectedModule = moduleBefore;
    platform::StopSavePresetDialogScript();
    platform::ScriptChooserAnswers(chainChooser_);
    steps << " -no click, the chain had ended-";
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
  platform::ScriptChooserAnswers(chainChooser_);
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
  if (!busy) Problem(what + " found the wait cursor down" + (did.empty() ? "" : " and " + did));
  if (busy && !did.empty()) Problem(what + " got past the busy lock with the wait cursor up: it " + did);
  steps << (did.empty() ? " -click dropped-" : " -click taken-");
}

// ---- the chains: their inputs and the frames a fault may happen at ------------------------

void ExploreRun::PrepareExport() {
  const SimDeviceData& d = device_->Data();
  // The capture slot of a preset, when the unit marks a capture there.
  auto captureOf = [&](int s) {
    const int c = UnitSlot(s).modules[ModuleToneCap - 1].model - 1;
    return c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3 ? c : -1;
  };
  // A footswitch on the unit selects a preset whose capture slot holds a
  // capture (the export fetches it), or one whose slot is empty.
  const bool withCapture = Chance(50);
  int index = -1;
  for (int tries = 0; tries < 1000 && index < 0; ++tries) {
    const int s = Pick(kSimPresetCount);
    if ((captureOf(s) >= 0) == withCapture) index = s;
  }
  if (index >= 0 && index != UnitCurrent()) UnitSelects(index);
  const int current = UnitCurrent();
  ownSlot_ = current;
  exportSlots_ = {current};
  if (chain_ == kExportSeveral) {
    const int more = 1 + Pick(2);
    while (static_cast<int>(exportSlots_.size()) < 1 + more) {
      const int s = Pick(kSimPresetCount);
      if (std::find(exportSlots_.begin(), exportSlots_.end(), s) == exportSlots_.end()) exportSlots_.push_back(s);
    }
    std::sort(exportSlots_.begin(), exportSlots_.end());
  }
  exportRead_.taken = false;
  for (int part = 1; part <= 4; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the export's read part " + std::to_string(part)});
  }
  // The capture fetch of each preset's capture slot.
  for (int s : exportSlots_) {
    const int c = captureOf(s);
    if (c < 0) continue;
    for (int part = 1; part <= 8; ++part) {
      targets_.push_back({0x8A, {{1, 8}, {2, c + 1}, {3, part}},
                          "the capture fetch of slot " + std::to_string(c + 1) + " part " + std::to_string(part)});
    }
  }
  ++tag_;
  exportPaths_.clear();
  const std::string base = folder_ + "/export-" + std::to_string(seed_) + "-" + std::to_string(tag_);
  if (chain_ == kExportOne) {
    exportPaths_.push_back(base + ".mo");
    chainChooser_ = {{Utf8ToUtf16(exportPaths_[0])}};
  } else {
    std::filesystem::create_directories(base);
    for (int s : exportSlots_) exportPaths_.push_back(base + "/" + Utf16ToUtf8(PresetFileName(s, UnitSlot(s))));
    chainChooser_ = {{Utf8ToUtf16(base)}};
  }
  for (const std::string& path : exportPaths_) std::filesystem::remove(path);
}

void ExploreRun::PrepareSave() {
  slot_ = Pick(kSimPresetCount);
  ownSlot_ = slot_;
  for (int part = 1; part <= 4; ++part) {
    targets_.push_back({0xA5, {{1, slot_}, {3, part}}, "save part " + std::to_string(part)});
  }
  ++tag_;
  savedName_ = u"Saved " + Utf8ToUtf16(std::to_string(tag_));
  userPreset_ = UnitEdit();
  userMerge_ = UnitEditMerge();
  savedUnsettled_ = editUnsettled_ || mergeUnsettled_;
}

void ExploreRun::PrepareImport() {
  const int n = chain_ == kImportOne ? 1 : 2 + Pick(2);
  while (static_cast<int>(importSlots_.size()) < n) {
    const int s = Pick(kSimPresetCount);
    if (std::find(importSlots_.begin(), importSlots_.end(), s) == importSlots_.end()) importSlots_.push_back(s);
  }
  ownSlot_ = chain_ == kImportOne ? UnitCurrent() : importSlots_[Pick(n)];
  ++tag_;
  const std::string dir = folder_ + "/import-" + std::to_string(seed_) + "-" + std::to_string(tag_);
  std::filesystem::create_directories(dir);
  std::vector<std::u16string> paths;
  for (int l = 0; l < n; ++l) {
    PresetRecord r = NewPreset("Imported");
    SimBytes merge(kMergeFlatSize, 0);
    for (int i = kSynthMergeRowBytes; i < kMergeDataSize; ++i) merge[i] = static_cast<uint8_t>((i * 5 + tag_) % 251);
    SimBytes capture;
    if (l == 0 && Chance(30)) {
      captureSlot_ = 1 + Pick(kToneCaptureSlots);
      captureKindBefore_ = UnitCaptureKind(captureSlot_ - 1);
      r.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(captureSlot_);
      r.modules[ModuleToneCap - 1].words[5] = static_cast<uint16_t>(Pick(3));
      capture.resize(kToneCaptureDataSize);
      for (int i = 0; i < kToneCaptureDataSize; ++i) capture[i] = static_cast<uint8_t>((i * 3 + tag_) % 253);
      captureData_ = capture;
    }
    // A preset as the import leaves it (its normalisation and the kind
    // fix-up of a preset without a capture of its own change nothing
    // more), so that the unit must receive it byte for byte. A preset on
    // the capture slot the import's own capture goes to takes that
    // capture's kind.
    if (capture.empty() && captureSlot_ != 0 && r.modules[ModuleToneCap - 1].model == captureSlot_) {
      r.modules[ModuleToneCap - 1].words[5] = imported_[0].modules[ModuleToneCap - 1].words[5];
    } else if (capture.empty()) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      CaptureKindFixUp(&r);
    }
    const bool withMerge = r.expAssign.mode[0] == 1 || r.expAssign.mode[1] == 1;
    NormalizeImportedPreset(&r, withMerge ? merge.data() : nullptr, false);
    PresetRecord again = r;
    SimBytes mergeAgain = merge;
    NormalizeImportedPreset(&again, withMerge ? mergeAgain.data() : nullptr, false);
    if (!Same(&again, &r, sizeof r) || mergeAgain != merge) Problem("import: a normalised preset is not normal");
    const std::string path = dir + "/" + Utf16ToUtf8(PresetFileName(importSlots_[l], r));
    if (!WriteImportFile(path, r, merge, withMerge, capture)) Problem("import: the file " + path + " was not written");
    paths.push_back(Utf8ToUtf16(path));
    imported_.push_back(r);
    importedMerge_.push_back(StoredMergeForm(withMerge ? merge : SimBytes(kMergeFlatSize, 0)));
    {
      std::lock_guard<std::mutex> k(knownMu_);
      known_[importSlots_[l]].push_back(r);
      all_.push_back(r);
      allNames_.push_back("the imported preset \"" + std::string(reinterpret_cast<const char*>(r.name)) + "\"");
    }
  }
  chainChooser_ = {paths};
  // One preset goes to the unit's edit buffer, its chunks named by slot 0.
  for (int l = 0; l < n; ++l) {
    const int s = chain_ == kImportOne ? 0 : importSlots_[l];
    const int chunks = 8 + (l == 0 && captureSlot_ != 0 ? 9 : 0);
    for (int c = 1; c <= chunks; ++c) {
      targets_.push_back({0xB0, {{1, s}, {3, c}},
                          (chain_ == kImportOne ? std::string("import chunk ")
                                                : "import of slot " + std::to_string(s) + " chunk ") +
                              std::to_string(c)});
    }
  }
}

void ExploreRun::PrepareUpload() {
  uploadKind_ = chain_ == kUploadDs ? UploadDs : chain_ == kUploadNr ? UploadNr : UploadIr;
  UploadKindInfo info{};
  GetUploadKindInfo(uploadKind_, &info);
  // One file, or a batch of two or three the upload loads itself (the
  // fake loaders: byte k of a file is (k + its first letter) mod 251;
  // an impulse response the same samples whatever its name).
  const int files = Chance(60) ? 1 : 2 + Pick(2);
  uploadSlot_ = info.firstSlot + Pick(info.lastSlot - info.firstSlot - files + 2);
  uploadData_.clear();
  std::vector<std::u16string> paths;
  for (int i = 0; i < files; ++i) {
    const std::u16string file = std::u16string(1, static_cast<char16_t>(u'A' + Pick(26))) + u"file";
    paths.push_back(u"/batch/" + file);
    const uint8_t letter = static_cast<uint8_t>(file[0]);
    SimBytes data;
    if (uploadKind_ == UploadIr) {
      for (int k = 0; k < kIrSampleCount; ++k) {
        const uint32_t v = static_cast<uint32_t>((k * 977) % 0x1000000 - 0x800000);
        for (int b = 0; b < 3; ++b) data.push_back(static_cast<uint8_t>((v >> (8 * b)) & 0xFF));
      }
    } else if (files > 1) {
      const int n = uploadKind_ == UploadDs ? kDsUploadBytes : kNrUploadBytes;
      for (int k = 0; k < n; ++k) data.push_back(static_cast<uint8_t>((k + letter) % 251));
    }
    uploadData_.push_back(data);
  }
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.failingName.clear();
    if (files > 1 && Chance(20)) {
      // Sometimes the batch's last file cannot be read; a name the batch
      // has twice fails at its first.
      g_FakeFiles.failingName = paths.back().substr(7);
      for (int i = 0; i < files && unreadableFile_ < 0; ++i) {
        if (paths[i].substr(7) == g_FakeFiles.failingName) unreadableFile_ = i;
      }
    }
  }
  chainChooser_ = {paths};
  ScriptChooser(chainChooser_);
  if (files == 1 && uploadKind_ != UploadIr) {
    // A single DS or NR file, as the user slot list leaves it loaded.
    for (int k = 0; k < kDsUploadBytes; ++k) g_DsUploadData[k] = static_cast<uint8_t>(k * 7 + tag_);
    for (int k = 0; k < kNrUploadBytes / 2; ++k) g_NrUploadWords[k] = static_cast<uint16_t>(k * 9 + tag_);
    SimBytes& one = uploadData_[0];
    if (uploadKind_ == UploadDs) one.assign(g_DsUploadData, g_DsUploadData + kDsUploadBytes);
    if (uploadKind_ == UploadNr) {
      const uint8_t* b = reinterpret_cast<const uint8_t*>(g_NrUploadWords);
      one.assign(b, b + kNrUploadBytes);
    }
    std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
    std::memcpy(g_UploadFileTitle, "File", 4);
    g_UploadKind.store(static_cast<uint8_t>(uploadKind_));
    g_UploadFileCount.store(1);
  }
  for (int i = 0; i < files; ++i) {
    for (int part = 1; part <= info.parts; ++part) {
      targets_.push_back({0xB1, {{3, uploadSlot_ + i}, {5, part}},
                          "the upload into slot " + std::to_string(uploadSlot_ + i) + " part " + std::to_string(part)});
    }
  }
}

void ExploreRun::PrepareClear() {
  const int kind = chain_ == kClearDs ? UploadDs : chain_ == kClearAmp ? UploadNr : UploadIr;
  UploadKindInfo info{};
  GetUploadKindInfo(kind, &info);
  clearModule_ = info.moduleId;
  uploadSlot_ = info.firstSlot + Pick(info.lastSlot - info.firstSlot + 1);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    SetUserSlotLabel(clearModule_, uploadSlot_ - 1, u"My Room");
  }
  clearsBefore_ = writes_->ClearsOf(clearModule_ - 1, uploadSlot_);
  targets_.push_back({0xC1, {{1, clearModule_ - 1}, {2, uploadSlot_}}, "the clear"});
}

void ExploreRun::PrepareReset() {
  resetsBefore_ = unit_->CountFrames(0xAF);
  resetDeclined_ = Chance(10);
  targets_.push_back({0xAF, {}, "the reset"});
}

void ExploreRun::PrepareLooperUp() {
  looperAudio_.resize(kLooperChunkBytes * 2 + 3000);
  for (size_t i = 0; i < looperAudio_.size(); ++i) looperAudio_[i] = static_cast<uint8_t>((i * 11 + tag_) % 253);
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.source = looperAudio_;
    g_FakeFiles.readPos = 0;
  }
  g_LooperUploadSize.store(static_cast<uint32_t>(looperAudio_.size()));
  targets_.push_back({0xFD, {}, "the looper upload's announcement"});
  for (int k = 1; k <= 3; ++k) {
    for (int f = 0; f < (k < 3 ? 48 : 6); ++f) {
      targets_.push_back({kLooperUploadDataCode, {{1, k}, {2, 0}, {3, f}},
                          "looper chunk " + std::to_string(k) + " frame " + std::to_string(f)});
    }
  }
}

void ExploreRun::PrepareRead() {
  ownSlot_ = UnitCurrent();
  for (int part = 1; part <= 8; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ExploreRun::PrepareListSave() {
  slot_ = UnitCurrent();  // the loaded preset, saved into its own slot
  ownSlot_ = slot_;
  do {
    listTarget_ = Pick(kSimPresetCount);
  } while (listTarget_ == slot_);
  // The user turns a switch of the current preset, which the unit takes:
  // the preset is modified.
  Planned edit;
  PickKnob(&edit);
  UserTurnsSwitch(edit);
  const uint8_t enabled = userEdit_.enabled;
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end &&
         (UnitEdit().modules[edit.knobModule].enabled != enabled || g_PresetModified.load() != 1)) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (g_PresetModified.load() != 1) Problem("list save: a switch turned did not mark the preset modified");
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    userEdit_ = UserEdit{};
  }
  userPreset_ = UnitEdit();
  userMerge_ = UnitEditMerge();
  savedUnsettled_ = editUnsettled_ || mergeUnsettled_;
  for (int part = 1; part <= 4; ++part) {
    targets_.push_back({0xA5, {{1, slot_}, {3, part}}, "the list's save part " + std::to_string(part)});
  }
  targets_.push_back({0x8E, {{1, listTarget_}}, "the selection of preset " + std::to_string(listTarget_)});
  for (int part = 1; part <= 8; ++part) {
    targets_.push_back({0x87, {{1, part}}, "the read of the unit's edit buffer part " + std::to_string(part)});
  }
}

void ExploreRun::PrepareLooperDown() {
  looperAudio_.resize(kLooperChunkBytes * 2 + 5000);
  for (size_t i = 0; i < looperAudio_.size(); ++i) looperAudio_[i] = static_cast<uint8_t>((i * 13 + tag_) % 251);
  writes_->SetLooperDownload(looperAudio_);
  {
    std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
    g_FakeFiles.written.clear();
    g_FakeFiles.headers = 0;
    g_FakeFiles.finishes = 0;
    g_FakeFiles.headerSize = 0xFFFFFFFF;
  }
  targets_.push_back({0xFE, {}, "the looper download's request"});
  for (int k = 1; k <= 3; ++k) {
    targets_.push_back({kLooperDownloadDataCode, {{2, k}}, "the acknowledgement of looper chunk " + std::to_string(k)});
  }
}

// ---- the chains: what the unit's acts explain ---------------------------------------------

bool ExploreRun::ExportActExplains(const Planned& p) {
  // A preset loaded or stored on the unit while the export reads its
  // current preset: the read takes no parts of two loads.
  return faultHappened_.load() && LoadsAPreset(p.fault) && p.target.code == 0x87;
}

bool ExploreRun::SaveActExplains(const Planned& p) {
  // The edit copy the user saved was not the unit's edit buffer (a transfer
  // the unit stopped answering left them apart), which the unit stores.
  if (savedUnsettled_) return true;
  // A store into another slot leaves the saved preset in the edit buffer,
  // which the unit then stores: it never explains a failure. Any other act
  // on what the unit holds does when the save's slot does not hold the
  // preset the user saved.
  if (!faultHappened_.load() || !IsUnitAct(p.fault) || p.fault == kStoreElsewhere) return false;
  const SavedSlot saved = SlotTheSaveLeft(p);
  return !SameStored(saved.preset, userPreset_) || !Same(saved.merge.data(), userMerge_.data(), kMergeDataSize);
}

ExploreRun::SavedSlot ExploreRun::SlotTheSaveLeft(const Planned& p) {
  // After the last part: at a frame after the save's parts, or after the
  // unit acted on its part 4.
  const bool afterTheSave =
      p.target.code != 0xA5 || (p.afterActing && p.target.match[1].second == kPresetPartCount);
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    if (faultHappened_.load() && afterTheSave && savedSlotBefore_.taken) {
      return {savedSlotBefore_.preset, savedSlotBefore_.merge};
    }
  }
  return {UnitSlot(slot_), UnitSlotMerge(slot_)};
}

bool ExploreRun::LooperUpActExplains(const Planned& p) {
  return faultHappened_.load() && p.fault == kLooperAbort;
}

// ---- the chains: their ends -------------------------------------------------------------

int ExploreRun::Posted(uint32_t message, uintptr_t w, intptr_t l) const {
  return static_cast<int>(std::count(handled_.begin(), handled_.end(), PostedMessage{message, w, l}));
}

bool ExploreRun::ChainFailedPosted(uintptr_t kind) const {
  return std::count_if(handled_.begin(), handled_.end(), [kind](const PostedMessage& m) {
           return m.message == LinkMsgChainFailed && m.w == kind;
         }) >= 1;
}

void ExploreRun::CheckEndMessages(int expected) {
  const int got = static_cast<int>(handled_.size());
  if (got != expected) Problem(std::string(kChains[chain_].name) + ": " + std::to_string(got) + " end messages");
}

void ExploreRun::CheckNotices(const Outcome& outcome) {
  const std::vector<platform::ShownMessage>& shown = chainShown_;
  bool same = shown.size() == outcome.notices.size();
  for (size_t i = 0; same && i < shown.size(); ++i) {
    same = Utf16ToUtf8(shown[i].text) == outcome.notices[i].text &&
           Utf16ToUtf8(shown[i].caption) == outcome.notices[i].caption;
  }
  if (same) return;
  std::ostringstream m;
  m << kChains[chain_].name << ": " << (outcome.success ? "succeeded" : "failed") << " and showed";
  if (shown.empty()) m << " no notice";
  for (const platform::ShownMessage& s : shown) m << " " << Quoted(s.text) << " (" << Utf16ToUtf8(s.caption) << ")";
  m << ", not";
  if (outcome.notices.empty()) m << " none";
  for (const Notice& n : outcome.notices) m << " " << Quoted(n.text) << " (" << n.caption << ")";
  Problem(m.str());
}

Outcome ExploreRun::CheckExport(const Planned& p) {
  const char* name = kChains[chain_].name;
  Outcome o;
  const bool read = Posted(LinkMsgExportPresets, 0, 0) == 1;
  bool all = true;
  bool gap = false;
  for (size_t k = 0; k < exportSlots_.size(); ++k) {
    if (chain_ == kExportSeveral && !std::filesystem::exists(exportPaths_[k])) {
      // A preset the unit stored in the slot meanwhile names its file.
      std::lock_guard<std::mutex> lock(knownMu_);
      for (const auto& st : storedDuring_) {
        if (st.first != exportSlots_[k]) continue;
        const std::string other = std::filesystem::path(exportPaths_[k]).parent_path().string() + "/" +
                                  Utf16ToUtf8(PresetFileName(st.first, st.second));
        if (std::filesystem::exists(other)) exportPaths_[k] = other;
      }
    }
    const bool written = std::filesystem::exists(exportPaths_[k]);
    if (written && gap) {
      Problem(std::string(name) + ": the file of slot " + std::to_string(exportSlots_[k]) +
              " was written after one before it was not");
    }
    gap = gap || !written;
    all = all && written;
    if (written) {
      const std::string wrong = ExportedFileMismatch(exportSlots_[k], exportPaths_[k]);
      if (!wrong.empty()) Problem(std::string(name) + ": the file of slot " + std::to_string(exportSlots_[k]) + ": " + wrong);
    }
  }
  o.success = read && all && chainShown_.empty();
  // A read another preset interrupted says so; a read the unit did not
  // answer, a capture that did not come or a file not saved say that the
  // export failed.
  if (!o.success) o.notices = {!read && ExportActExplains(p) ? kExportPresetChanged : kExportFailed};
  // A preset loaded on the unit while the read takes its parts ends the
  // read (a preset stored into the current slot before its first part is
  // read whole). A footswitch some milliseconds after a knob may come once
  // the read has ended: only one the link had read before the read's last
  // part counts then.
  const bool storedFirst = p.fault == kReportOwn && p.target.match[0].second == 1;
  const bool loadInTheRead = p.fault != kKnobThenReload || LoadReadBeforeTheLastPart();
  if (read && ExportActExplains(p) && !storedFirst && loadInTheRead) {
    Problem(std::string(name) + ": its read of the unit's current preset went on across a preset loaded on the unit (" +
            Label(p) + ")");
  }
  CheckEndMessages(1);
  if (!o.success && all) Problem(std::string(name) + ": failed, but it wrote every file");
  const std::vector<std::u16string> chooser = {chain_ == kExportOne ? u"Save as" : u"Select Dir"};
  if (read && chainTitles_ != chooser) {
    Problem(std::string(name) + ": " + std::to_string(chainTitles_.size()) + " choosers opened, not its own " +
            Quoted(chooser[0]));
  }
  return o;
}

Outcome ExploreRun::SaveOutcome(const Planned& p) {
  Outcome o;
  const bool failed = ChainFailedPosted(ChainSave);
  o.success = !failed;
  // A save whose slot holds another preset says that a preset changed on
  // the unit; one the unit stopped answering says that.
  if (failed) o.notices = {StoppedAnswering(p) ? kSaveFailed : kSavePresetChanged};
  CheckEndMessages(failed ? 1 : 0);
  return o;
}

Outcome ExploreRun::CheckSave(const Planned& p) {
  Outcome o = SaveOutcome(p);
  if (chainDialogs_.size() != 1) Problem("save: " + std::to_string(chainDialogs_.size()) + " save dialogs, not one");
  saveTyped_ = true;
  std::memset(typedName_, 0, sizeof typedName_);
  const std::string typed = WideToAnsi(savedName_);
  std::memcpy(typedName_, typed.data(), std::min(typed.size(), sizeof typedName_));
  const SavedSlot saved = SlotTheSaveLeft(p);
  const PresetRecord& unitSlot = saved.preset;
  if (o.success) {
    // The unit's slot holds the preset the user saved (the unit's edit
    // buffer then) under the typed name.
    if (!Same(unitSlot.name, typedName_, sizeof typedName_)) {
      Problem("save: success, but the unit's slot " + std::to_string(slot_) + " is named \"" +
              Utf16ToUtf8(ReadFixedName(unitSlot.name, kPresetNameSize)) + "\", not \"" + Utf16ToUtf8(savedName_) +
              "\"");
    } else if (!SameStored(unitSlot, userPreset_)) {
      std::ostringstream m;
      m << "save: success, but the unit's slot " << slot_ << " does not hold the preset the user saved (parts";
      for (int q = 0; q < kPresetPartCount; ++q) {
        if (!SamePart(unitSlot, userPreset_, q)) m << " " << q + 1;
      }
      m << " differ)";
      Problem(m.str());
    } else if (!Same(saved.merge.data(), userMerge_.data(), kMergeDataSize)) {
      Problem("save: success, but the unit's slot " + std::to_string(slot_) +
              " does not hold the MERGE data the user saved");
    }
  }
  NoteUnitSlot(slot_, "a save left it");
  // A save the unit stopped answering leaves the bank slot as it was; any
  // other end leaves it as the unit holds it.
  (Posted(LinkMsgChainFailed, ChainSave, kChainTimedOut) != 0 ? o.unsettled : o.settled).push_back(slot_);
  return o;
}

void ExploreRun::CheckImportedCapture(bool success) {
  if (!success || captureSlot_ == 0) return;
  const int c = captureSlot_ - 1;
  std::unique_lock<std::mutex> lock = writes_->Lock();
  const SimWriteMemory& mem = writes_->Memory();
  if (!Same(mem.captureData[c], captureData_.data(), kToneCaptureDataSize)) {
    Problem(std::string(kChains[chain_].name) + ": success, the unit's capture slot " + std::to_string(captureSlot_) +
            " differs");
  }
  // The editor marks the slot with the kind of the capture the unit now
  // holds there.
  const int kind = mem.captureKind[c] <= 2 ? mem.captureKind[c] : -1;
  lock.unlock();
  std::lock_guard<StateMutex> state(g_StateMutex);
  if (ToneCapSlotKind(c) != kind) {
    Problem(std::string(kChains[chain_].name) + ": success, the capture slot " + std::to_string(captureSlot_) +
            " is marked with kind " + std::to_string(ToneCapSlotKind(c)) + ", the unit holds kind " +
            std::to_string(kind));
  }
}

void ExploreRun::NoteUnsettledCapture() {
  if (captureSlot_ == 0) return;
  const int c = captureSlot_ - 1;
  if (UnitCaptureKind(c) != captureKindBefore_) captureUnsettled_[c] = captureKindBefore_;
}

Outcome ExploreRun::CheckImportOne(const Planned&) {
  Outcome o;
  o.success = Posted(LinkMsgBulkDone, 1, 0) == 1;
  o.notices = {o.success ? kImportDone : kImportFailed};
  CheckEndMessages(1);
  if (o.success) {
    // The import is in the unit's edit buffer with its MERGE data, on
    // whatever chunk the unit loaded another preset there (the import is
    // written again from its first chunk then), with a knob turned on the
    // unit where the import did not write over it.
    const PresetRecord expect = ImportAsTheUnitHoldsIt();
    PresetRecord edit;
    SimBytes merge;
    {
      std::unique_lock<std::mutex> lock = writes_->Lock();
      edit = writes_->Memory().edit;
      merge.assign(writes_->Memory().editMerge, writes_->Memory().editMerge + kSimMergeBytes);
    }
    if (!Same(&edit, &expect, sizeof edit)) {
      std::ostringstream m;
      m << "import 1: success, but the unit's edit buffer does not hold the import (parts";
      for (int q = 0; q < kPresetPartCount; ++q) {
        if (!SamePart(edit, expect, q)) m << " " << q + 1;
      }
      m << ")";
      Problem(m.str());
    } else if (merge != importedMerge_[0]) {
      Problem("import 1: success, but the unit's edit buffer does not hold the import's MERGE data");
    }
  }
  CheckImportedCapture(o.success);
  // An import that failed may leave the unit's edit buffer half written.
  if (!o.success) {
    NoteUnsettledCapture();
    editUnsettled_ = true;
    mergeUnsettled_ = true;
  }
  return o;
}

Outcome ExploreRun::CheckImportSeveral(const Planned& p) {
  Outcome o;
  o.success = Posted(LinkMsgBulkDone, 1, 0) == 1;
  o.notices = {o.success ? kImportDone : kImportFailed};
  CheckEndMessages(1);
  // A slot the unit stored a preset in after the transfer had written it
  // whole holds that preset (the later store wins).
  int storedAfter = -1;
  PresetRecord stored;
  const bool store = p.fault == kReportOwn || p.fault == kReportOther || p.fault == kStoreElsewhere;
  if (faultHappened_ && store && p.target.code == 0xB0) {
    const int atSlot = p.target.match[0].second;
    const int atChunk = p.target.match[1].second;
    for (size_t l = 0; l < importSlots_.size(); ++l) {
      if (importSlots_[l] != p.reportSlot) continue;
      const size_t at = static_cast<size_t>(std::find(importSlots_.begin(), importSlots_.end(), atSlot) - importSlots_.begin());
      const int chunks = 8 + (l == 0 && captureSlot_ != 0 ? 9 : 0);
      if (at > l || (at == l && atChunk > chunks)) storedAfter = static_cast<int>(l);
    }
    std::lock_guard<std::mutex> lock(knownMu_);
    for (const auto& st : storedDuring_) {
      if (st.first == p.reportSlot) stored = st.second;
    }
  }
  {
    std::unique_lock<std::mutex> lock = writes_->Lock();
    const SimWriteMemory& mem = writes_->Memory();
    for (size_t l = 0; l < importSlots_.size(); ++l) {
      const int s = importSlots_[l];
      const PresetRecord& u = mem.presets[s];
      const bool holds = static_cast<int>(l) == storedAfter
                             ? Same(&u, &stored, sizeof u)
                             : Same(&u, &imported_[l], sizeof u) && Same(mem.merge[s], importedMerge_[l].data(), kMergeFlatSize);
      if (o.success && !holds) {
        std::ostringstream m;
        m << "import n: success, unit slot " << s << " does not hold the import (parts";
        for (int q = 0; q < kPresetPartCount; ++q) {
          if (!SamePart(u, imported_[l], q)) m << " " << q + 1;
        }
        m << (Same(mem.merge[s], importedMerge_[l].data(), kMergeFlatSize) ? ")" : ", MERGE)");
        Problem(m.str());
      }
      (o.success ? o.settled : o.unsettled).push_back(s);
    }
  }
  CheckImportedCapture(o.success);
  if (!o.success) NoteUnsettledCapture();
  for (int s : importSlots_) NoteUnitSlot(s, "an import left it");
  // An import that failed may leave the unit's current preset half written.
  const int current = UnitCurrent();
  if (!o.success && std::find(importSlots_.begin(), importSlots_.end(), current) != importSlots_.end()) {
    editUnsettled_ = true;
    mergeUnsettled_ = true;
  }
  return o;
}

Outcome ExploreRun::CheckUpload(const Planned&) {
  const char* name = kChains[chain_].name;
  Outcome o;
  UploadKindInfo info{};
  GetUploadKindInfo(uploadKind_, &info);
  const uintptr_t w = static_cast<uintptr_t>(info.resultCode);
  o.success = Posted(LinkMsgUserFileResult, w, 0) == 1;
  const bool timedOut = Posted(LinkMsgUserFileResult, w, kChainTimedOut) == 1;
  int unreadable = -1;
  for (const PostedMessage& m : handled_) {
    if (m.message == LinkMsgUserFileResult && m.w == w && m.l >= 2) unreadable = static_cast<int>(m.l - 2);
  }
  if (timedOut) {
    o.notices = {kUploadFailed};
  } else if (unreadable >= 0) {
    if (uploadKind_ == UploadIr) o.notices = {kIrUnreadable};
    if (uploadKind_ == UploadNr) o.notices = {kNrUnreadable};
  } else if (o.success) {
    if (uploadKind_ == UploadIr) o.notices = {kIrDone};
    if (uploadKind_ == UploadNr) o.notices = {kNrDone};
  }
  CheckEndMessages(1);
  if (o.success && unreadableFile_ >= 0) {
    Problem("upload: success, though file " + std::to_string(unreadableFile_ + 1) + " cannot be read");
  }
  if (unreadable >= 0) {
    if (unreadable != unreadableFile_) {
      Problem("upload: file " + std::to_string(unreadable + 1) + " did not load, not the unreadable one");
    }
    // The files before it are in the unit; the batch is explained.
    o.explained = unreadable == unreadableFile_;
  }
  const size_t whole = o.success ? uploadData_.size() : unreadable >= 0 ? static_cast<size_t>(unreadable) : 0;
  for (size_t i = 0; i < whole; ++i) {
    if (writes_->UploadedFile(uploadKind_, uploadSlot_ + static_cast<int>(i)) != uploadData_[i]) {
      Problem(std::string("upload: ") + (o.success ? "success" : "a file that cannot be read") + ", the unit's slot " +
              std::to_string(uploadSlot_ + static_cast<int>(i)) + " differs");
    }
  }
  const std::vector<std::u16string> chooser = {u"Open"};
  if (chain_ == kUploadIr || uploadData_.size() > 1) {
    if (chainTitles_ != chooser) Problem(std::string(name) + ": " + std::to_string(chainTitles_.size()) + " choosers, not its own");
  }
  return o;
}

Outcome ExploreRun::CheckClear(const Planned&) {
  const char* name = kChains[chain_].name;
  Outcome o;
  const bool failed = ChainFailedPosted(ChainClearSlot);
  o.success = !failed;
  if (failed) o.notices = {kClearFailed};
  CheckEndMessages(failed ? 1 : 0);
  std::u16string label;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    label = clearModule_ == ModuleDsOd ? g_DriveModelNames[uploadSlot_ - 1]
            : clearModule_ == ModuleAmp ? g_AmpModelNames[uploadSlot_ - 1]
                                        : g_CabModelNames[uploadSlot_ - 1];
  }
  const std::u16string empty = Utf8ToUtf16(std::to_string(uploadSlot_) + ":Empty");
  if (o.success && writes_->ClearsOf(clearModule_ - 1, uploadSlot_) <= clearsBefore_) {
    Problem(std::string(name) + ": success, but the unit did not clear slot " + std::to_string(uploadSlot_));
  }
  if (o.success && label != empty) Problem(std::string(name) + ": success, the label is " + Quoted(label) + ", not the cleared slot's");
  return o;
}

Outcome ExploreRun::CheckReset(const Planned&) {
  Outcome o;
  const bool failed = ChainFailedPosted(ChainFactoryReset);
  o.success = !failed;
  if (failed) o.notices = {kResetFailed};
  CheckEndMessages(failed ? 1 : 0);
  if (o.success && unit_->CountFrames(0xAF) <= resetsBefore_) Problem("reset: success, but the unit received no reset");
  return o;
}

Outcome ExploreRun::CheckLooperUp(const Planned&) {
  Outcome o;
  o.success = Posted(LinkMsgLooperNotice, 1, kLooperImportDone) == 1;
  o.notices = {o.success ? kLooperUpDone : kLooperUpFailed};
  CheckEndMessages(1);
  if (o.success && writes_->LooperUploaded() != looperAudio_) Problem("looper up: success, the unit's audio differs");
  return o;
}

Outcome ExploreRun::CheckRead(const Planned&) {
  // The link's own read says nothing, however it ends; what it leaves is
  // looked at as every chain's (the edit copy, the knob, the bank).
  Outcome o;
  o.success = true;
  CheckEndMessages(0);
  return o;
}

Outcome ExploreRun::CheckListSave(const Planned& p) {
  Outcome o = SaveOutcome(p);
  if (!chainDialogs_.empty()) Problem("list save: the save dialog opened");
  const SavedSlot saved = SlotTheSaveLeft(p);
  if (o.success && !SameStored(saved.preset, userPreset_)) {
    Problem("list save: success, but the unit's slot " + std::to_string(slot_) + " does not hold the modified preset");
  } else if (o.success && !Same(saved.merge.data(), userMerge_.data(), kMergeDataSize)) {
    Problem("list save: success, but the unit's slot " + std::to_string(slot_) + " does not hold its MERGE data");
  }
  // The selection goes on after the save happened, and only then; a preset
  // the unit loaded of its own meanwhile is the current one instead. It is
  // a request, no chain: the link has sent it and had its answer once its
  // flag is down and nothing waits for that answer.
  const auto end = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < end && (GetPendingRequest(kSelectPresetFlag) != 0 || g_AwaitingReply.load() == 0x8E ||
                                g_ActiveChain.load() != ChainNone || OwnReadWanted())) {
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::vector<SimBytes> frames = unit_->Payloads();
  bool stored = false;
  int selected = 0;
  for (size_t i = payloadMark_; i < frames.size(); ++i) {
    const SimBytes& f = frames[i];
    if (f.size() > 3 && f[0] == 0xA5 && f[1] == slot_ && f[3] == kPresetPartCount) stored = true;
    if (!f.empty() && f[0] == 0x8E) {
      ++selected;
      if (!stored) Problem("list save: the selection of preset " + std::to_string(listTarget_) + " went out before the save");
    }
  }
  const std::string target = std::to_string(listTarget_);
  const bool unitLoaded = faultHappened_.load() && LoadsAPreset(p.fault);
  if (selected != 0) {
    // The selection loaded another preset on the unit: what was edited in
    // its edit buffer before is gone with it (a knob the unit turned after
    // it acted on the selection is not).
    std::lock_guard<std::mutex> lock(knownMu_);
    if (!(p.afterActing && p.target.code == 0x8E)) knob_ = Knob{};
    userEdit_ = UserEdit{};
    userCell_ = UserCell{};
  }
  if (!o.success && selected != 0) Problem("list save: failed, but the selection of preset " + target + " went on");
  if (selected != 0 && p.target.code == 0x8E && StoppedAnswering(p)) {
    // The unit acted on the selection or not, and did not say: the editor
    // cannot know its edit buffer until it answers again, and then reads it.
    editUnsettled_ = true;
    mergeUnsettled_ = true;
  }
  if (o.success && !unitLoaded && !StoppedAnswering(p)) {
    if (selected == 0) {
      Problem("list save: saved, but preset " + target + " was never selected");
    } else if (UnitCurrent() != listTarget_) {
      Problem("list save: saved and selected, but the unit is on preset " + std::to_string(UnitCurrent()) + ", not " +
              target);
    }
  }
  NoteUnitSlot(slot_, "the list's save left it");
  (Posted(LinkMsgChainFailed, ChainSave, kChainTimedOut) != 0 ? o.unsettled : o.settled).push_back(slot_);
  return o;
}

Outcome ExploreRun::CheckLooperDown(const Planned&) {
  Outcome o;
  o.success = Posted(LinkMsgLooperNotice, 0, kLooperExportDone) == 1;
  o.notices = {o.success ? kLooperDownDone : kLooperDownFailed};
  CheckEndMessages(1);
  std::lock_guard<std::mutex> lock(g_FakeFiles.mu);
  if (o.success && (g_FakeFiles.written != looperAudio_ || g_FakeFiles.headerSize != looperAudio_.size() ||
                    g_FakeFiles.finishes != 1)) {
    Problem("looper down: success, the file differs");
  }
  return o;
}

// ---- the steps ------------------------------------------------------------------------

void ExploreRun::BeginStep() {
  tapMark_ = tap_->Count();
  busyDownNamed_.clear();
  busyDownReads_ = -1;
  // The unit's edit buffer as the step begins, which the edit copy is: a
  // whole preset, also where knobs turned on the unit made it unlike its
  // slot.
  const PresetRecord edit = UnitEdit();
  std::lock_guard<std::mutex> lock(knownMu_);
  knob_ = Knob{};
  userEdit_ = UserEdit{};
  userCell_ = UserCell{};
  savedSlotBefore_ = SlotBefore{};
  nestedReadNamed_ = false;
  loopLeftAReadWanted_ = false;
  storedDuring_.clear();
  all_.push_back(edit);
  allNames_.push_back("the unit's edit buffer as the step began");
}

bool ExploreRun::Startup() {
  BeginStep();
  // A fault at a random frame of the start-up: not the ones that stop it
  // for good (its time-out is the main window's, two minutes).
  Planned p;
  const std::pair<int, int> codes[] = {{0x80, 1}, {0x81, 1}, {0x86, 1}, {0x87, 4}, {0x88, 1200}, {0x89, 5}};
  if (!Chance(30)) {
    const int faults[] = {kReportOwn, kReportOther, kPresetChange, kPageChange,     kDuplicate, kDelay,
                          kCorrupt,   kVanish,      kKnob,         kChangeThenKnob, kReload,    kStoreElsewhere};
    p.fault = faults[Pick(12)];
    const auto& c = codes[Pick(6)];
    p.target.code = c.first;
    std::ostringstream label;
    label << "0x" << std::hex << c.first;
    p.target.label = label.str();
    p.send = 1 + Pick(c.second);
    p.delayMs = 40 + Pick(300);
    p.newPreset = Pick(kSimPresetCount);
    const int current = UnitCurrent();
    p.reportSlot = p.fault == kReportOwn ? (p.target.code == 0x88 ? p.send / 5 : current) : Pick(kSimPresetCount);
    while (p.fault == kStoreElsewhere && p.reportSlot == current) p.reportSlot = Pick(kSimPresetCount);
    PickKnob(&p);
    if (p.fault == kVanish && !Chance(30)) p.fault = kDelay;
    Arm(p, -1);
  }
  steps << "startup(" << Label(p) << ")";
  Progress();
  unit_->Start();
  StartLinkThreads();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    if (g_SyncComplete.load() == 1 && unit_->CountFrames(0x8B) >= 1 && g_AwaitingReply.load() == 0) break;
    if (vanished_ && g_Window.gone.load() > 0) break;
    WindowTurn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EndUnitActs();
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
  CheckEditCopy("start-up");
  CheckKnob("start-up", -1);
  CheckCopies("start-up");
  return true;
}

bool ExploreRun::WaitForChainEnd(const ChainRules& rules) {
  // The main window's part until the chain has ended: its messages, the
  // choosers of the export, the busy lock as the window has it.
  bool ended = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < deadline && !ended) {
    if (vanished_ && g_Window.gone.load() > 0) break;
    WindowTurn();
    const bool linkIdle = g_ActiveChain.load() == ChainNone && !LooperUploadRunning() && !LooperDownloadRunning();
    const bool busy = platform::IsBusy();
    ended = linkIdle && !busy && (rules.endFlag != 0 ? GetPendingRequest(rules.endFlag) == 0 : !handled_.empty());
    // The selection has gone out and had its answer, and the read after
    // it has begun and ended.
    if (rules.selects) {
      ended = ended && GetPendingRequest(kSelectPresetFlag) == 0 && g_AwaitingReply.load() != 0x8E && !OwnReadWanted();
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ended;
}

void ExploreRun::WaitForTheWindowToBeFree(const char* before) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  for (;;) {
    WindowTurn();
    if (g_ActiveChain.load() == ChainNone && !OwnReadWanted() && !platform::IsBusy()) return;
    if (vanished_) return;  // the unit has gone: no job of the user's follows
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::ostringstream m;
  m << "before " << before << ": the window stayed busy (chain " << int(g_ActiveChain.load()) << ", busy "
    << platform::IsBusy() << ", a read wanted " << OwnReadWanted() << ")";
  Problem(m.str());
}

void ExploreRun::RunChain(int chain) {
  const ChainRules& rules = kChains[chain];
  // A read of the link's own that became wanted after the last step's
  // checks (a footswitch the unit sent late) runs first; a press while it
  // runs would be dropped, as the user's is.
  WaitForTheWindowToBeFree(rules.name);
  BeginStep();
  chain_ = chain;
  targets_.clear();
  ownSlot_ = UnitCurrent();
  imported_.clear();
  importedMerge_.clear();
  importSlots_.clear();
  captureSlot_ = 0;
  unreadableFile_ = -1;
  resetDeclined_ = false;
  chainChooser_.clear();
  (this->*rules.prepare)();
  const Planned p = Plan(targets_, ownSlot_);
  steps << " " << rules.name << "(" << Label(p);
  if (unreadableFile_ >= 0) steps << ", file " << unreadableFile_ + 1 << " unreadable";
  if (resetDeclined_) steps << ", declined";
  steps << ")";
  Progress();
  Arm(p, chain);
  WindowTurn();
  handled_.clear();
  if (!StartChain(chain)) {
    unit_->ClearBeforeReply();
    if (resetDeclined_) {
      if (unit_->CountFrames(0xAF) != resetsBefore_) Problem("reset: declined, but the unit received a reset");
      steps << "not started";
      return;
    }
    Problem(std::string(rules.name) + " did not start on an idle link");
    return;
  }
  if (resetDeclined_) Problem("reset: declined, but it started");

  const bool ended = WaitForChainEnd(rules);
  EndUnitActs();
  if (vanished_) return;
  framesAtEnd_ = ChainFrames(chain);
  WindowTurn();
  KeepShown();
  if (!ended) {
    std::ostringstream m;
    m << rules.name << " did not end (chain " << int(g_ActiveChain.load()) << ", busy " << platform::IsBusy() << ", "
      << handled_.size() << " messages)";
    Problem(m.str());
    return;
  }
  const Outcome outcome = (this->*rules.check)(p);
  steps << (outcome.success ? "ok" : "failed");
  if (!outcome.success && !outcome.explained && !FailureExplained(chain, p)) {
    Problem(std::string(rules.name) + ": failed " +
            (faultHappened_ ? std::string("under a fault that does not explain it (") + Label(p) + ")"
                            : std::string("with no fault")));
  }
  CheckNotices(outcome);
  {
    std::lock_guard<std::mutex> lock(knownMu_);
    for (int s : outcome.settled) unsettled_.erase(s);
    for (int s : outcome.unsettled) unsettled_.insert(s);
  }
  CheckEditCopy(rules.name);
  CheckKnob(rules.name, chain);
  CheckUserEdit(rules.name);
  CheckCopies(rules.name);
}

void ExploreRun::Probe() {
  // A later chain works: a factory reset with no fault.
  BeginStep();
  steps << " probe";
  Progress();
  WindowTurn();
  handled_.clear();
  platform::TakeShownMessages();
  const int before = unit_->CountFrames(0xAF);
  if (!BeginFactoryReset()) {
    Problem("probe: the factory reset was refused (a chain is stuck)");
    return;
  }
  bool ended = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (!ended && Clock::now() < deadline) {
    WindowTurn();
    ended = g_ActiveChain.load() == ChainNone && GetPendingRequest(kFactoryResetFlag) == 0 && !platform::IsBusy();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!ended || unit_->CountFrames(0xAF) <= before) Problem("probe: the factory reset did not end at the unit");
  WindowTurn();
  for (const PostedMessage& m : handled_) {
    if (m.message == LinkMsgChainFailed) Problem("probe: the factory reset failed");
  }
  if (!platform::TakeShownMessages().empty()) Problem("probe: the factory reset showed a notice");
  CheckEditCopy("probe");
}

void ExploreRun::Go(int chains) {
  SetUpLink();
  if (Startup()) {
    static const int onlyChain = EnvInt("KV_EXPLORE_ONLY_CHAIN", -1);
    for (int i = 0; i < chains && !vanished_; ++i) {
      RunChain(onlyChain >= 0 && onlyChain < kChainCount ? onlyChain : Pick(kChainCount));
    }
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
  // The exported and imported files go into a folder of this run's own.
  char folder[] = "/tmp/kv-explore-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  int failedRuns = 0;
  int problems = 0;
  for (int seed = first; seed < first + seeds; ++seed) {
    ExploreRun run(static_cast<uint64_t>(seed), folder);
    run.Go(chains);
    if (verbose) std::printf("seed %d: ran %s\n", seed, run.steps.str().c_str());
    problems += static_cast<int>(run.problems.size());
    failedRuns += run.problems.empty() ? 0 : 1;
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  std::printf("explored seeds %d to %d: %d runs, %d with problems\n", first, first + seeds - 1, seeds, failedRuns);
  EXPECT_EQ(problems, 0) << "problems, each printed above as \"seed N: ...\"";
}

}  // namespace
