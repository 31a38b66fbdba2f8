#pragma once
// The fault exploration's terms (fault_explore_sim_test.cpp says what it
// drives and checks): the kinds of chain and of fault a step runs, the
// frame of a chain a fault happens at, the fault as planned, the notices
// the main window shows and what a chain's end showed and left.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "link/transfer_chain.h"
#include "link/link_state.h"
#include "link/sender.h"
#include "sim/sim_unit.h"

namespace fault_explore {

using Clock = std::chrono::steady_clock;

inline int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != 0 ? std::atoi(v) : fallback;
}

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
  kEdit,
  kSelect,
  kInDoubt,
  kChainCount,
};

inline bool IsImport(int chain) { return chain == kImportOne || chain == kImportSeveral; }
inline bool IsSave(int chain) { return chain == kSave || chain == kSaveFromList; }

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
  kUserEditThenStore,
  kAfterActing,
  kNestedLoop,
  kUserEditThenFootswitch,
  kLateThenEdit,
  kStoreFilesRecord,
  kWriteFault,
  kFaultCount,
};

inline constexpr const char* kFaultNames[] = {
    "none",
    "report own slot",
    "report other slot",
    "preset change",
    "page change",
    "drop",
    "duplicate",
    "delay",
    "corrupt",
    "silent",
    "vanish",
    "second click",
    "looper abort",
    "lost, a stale reply instead",
    "late past the resend, then a preset change",
    "a knob turned on the unit",
    "preset change",
    "footswitch of the current preset",
    "store of the edit buffer",
    "an edit on the unit",
    "a knob, then a footswitch of the current preset",
    "a switch turned in the editor",
    "a switch turned in the editor",
    "the VOL pedal moved on the unit",
    "a MERGE cell edited in the editor",
    "a switch turned in the editor, then a store of the edit buffer",
    "an act of the unit after it acted on the frame",
    "the window in a nested loop",
    "a switch turned in the editor, then a footswitch",
    "the answer",
    "a store of the imported file's own record",
    "the port's write of a report",
};
static_assert(std::size(kFaultNames) == kFaultCount);

// The unit loads a preset into its edit buffer: a footswitch (also of the
// preset already current), or a preset it stores, which becomes current.
inline bool LoadsAPreset(int fault) {
  return fault == kPresetChange || fault == kReportOwn || fault == kReportOther || fault == kLateThenChange ||
         fault == kChangeThenKnob || fault == kReload || fault == kStoreElsewhere || fault == kKnobThenReload ||
         fault == kUserEditThenStore || fault == kUserEditThenFootswitch || fault == kStoreFilesRecord;
}

// The unit's own acts on what it holds: those, and a knob turned, the VOL
// pedal moved or another edit made on it (the preset tempo, a pedal's
// assignment, a CTRL switch, a MERGE cell), which change its edit buffer
// alone.
inline bool IsUnitAct(int fault) {
  return LoadsAPreset(fault) || fault == kKnob || fault == kVolume || fault == kBufferEdit;
}

// The unit's faults in answering: a reply lost, repeated, late or corrupt,
// a stale one in its place, the unit silent or gone. In a step with none of
// them the unit answered every request.
inline bool IsAnswerFault(int fault) {
  return fault == kDrop || fault == kDuplicate || fault == kDelay || fault == kCorrupt || fault == kSilent ||
         fault == kVanish || fault == kStaleReply || fault == kLateThenChange || fault == kLateThenEdit;
}

// The acts of kAfterActing: the unit makes them after it acted on the
// frame and before its answer to it goes out.
inline constexpr int kActsAfterActing[] = {kKnob, kVolume, kPresetChange, kReload, kBufferEdit};

// The edits on the unit of kBufferEdit.
enum BufferEditKind { kEditTempo, kEditAssignment, kEditCtrl, kEditMergeCell, kBufferEditKinds };
inline constexpr const char* kBufferEditNames[] = {"the preset tempo", "a pedal's assignment", "a CTRL switch",
                                                   "a MERGE cell"};

// The link's chains, as the problems name them.
inline const char* LinkChainName(int kind) {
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
    case ChainCaptureListRead: return "the read of the capture list";
    default: return "no chain";
  }
}

// What the second click presses: the toolbar's buttons and the icons of a
// CAB user slot in the open CAB model list.
enum Click { kClickExport, kClickSave, kClickImport, kClickCabUpload, kClickCabClear, kClickCount };

inline constexpr const char* kClickNames[] = {"Export", "Save", "Import", "CAB slot upload", "CAB slot clear"};

// Toolbar buttons (design points, which are the client points at scale 1).
constexpr int kToolbarY = 56;
constexpr int kSaveButtonX = 570;
constexpr int kImportButtonX = 760;
constexpr int kExportButtonX = 940;
// The FX LOOP switch, with the FX LOOP module open.
constexpr int kFxLoopX = 100;
constexpr int kFxLoopY = 130;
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

// The VOL record's words a preset of the run's unit holds: the four its
// report carries (the switch aside), and beyond them words 4 .. 15, which
// differ from preset to preset.
constexpr int kVolWordsHeld = 16;

// The delays of a reply: within the resend wait, past one resend, past
// every resend but within the chain's limit; kHoldPastLimit holds the reply
// until the chain has ended.
constexpr int kHoldPastLimit = -1;
inline constexpr int kDelays[] = {40, kReplyWaitMs + 100, kReplyWaitMs * kSendsPerRequest + 500, kHoldPastLimit};
// The answers of kLateThenEdit: lost (0), late past one resend (most
// often), late past every resend.
inline constexpr int kLateAnswers[] = {0, kReplyWaitMs + 100, kReplyWaitMs + 100, kReplyWaitMs + 100, kReplyWaitMs + 100,
                                       kReplyWaitMs * kSendsPerRequest + 500};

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
constexpr Notice kSaveEditedOnUnit = {
    "Preset save failed!\r\nThe preset was edited on the unit during the save. Please try again.", "Warning"};
// A save the unit answered to its end whose slot holds other than what the
// window showed, the unit having done nothing meanwhile: the unit's edit
// buffer was not the edit copy (a transfer before it ended unfinished).
constexpr Notice kSaveNotAsShown = {
    "Preset save failed!\r\nThe unit held other preset data than the editor showed. Please try again.", "Warning"};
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
// A job ended because the editor could not send the unit a part of it: the
// notice that says so in place of the one of a unit that did not answer.
inline Notice NotSentNotice(const Notice& n) {
  static constexpr std::pair<Notice, Notice> kNotSent[] = {
      {kImportFailed,
       {"Preset import failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
        "Warning"}},
      {kUploadFailed,
       {"Upload failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
        "Warning"}},
      {kSaveFailed,
       {"Preset save failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
        "Warning"}},
      {kClearFailed,
       {"Clearing the slot failed!\r\nThe editor could not send to the unit. Please check the connection and try "
        "again.",
        "Warning"}},
      {kResetFailed,
       {"Reset failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
        "Warning"}},
  };
  for (const auto& m : kNotSent) {
    if (std::string(m.first.text) == n.text) return m.second;
  }
  return n;
}

// A frame of a chain, named by what it carries: its code and the payload
// bytes (index, value) that tell it from the chain's other frames.
struct Target {
  int code = 0;
  std::vector<std::pair<int, int>> match;
  std::string label;
};

inline bool Matches(const SimBytes& payload, const Target& t) {
  for (const auto& m : t.match) {
    if (payload.size() <= static_cast<size_t>(m.first) || payload[m.first] != m.second) return false;
  }
  return true;
}

// Requests whose answer the sender waits for before it sends anything
// else: the selection, the writes, the save's parts, the reset, a clear.
inline bool SenderWaitsForAnswer(int code) {
  return code == 0x8E || (code >= 0x8F && code <= 0xA9) || code == 0xAF || code == 0xC1;
}

// Requests the sender sends again while their reply is missing: the awaited
// ones up to three times. The looper data phase sends its chunks again on
// its own.
inline bool SentAgain(int code) { return code == 0xA5 || code == 0xC1 || code == 0xAF; }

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
  // kLateThenEdit: the answer to the user's write of the edit chain is lost
  // (delayMs 0) or late (delayMs); the user edits the same field again
  // meanwhile, and before the unit acts on that second write it edits the
  // same module record or MERGE cell itself (a knob, a MERGE cell edit),
  // whose report comes while the second write is on its way; the second
  // write's own answer is lost, so that no late answer of it shows the
  // editor its report came first.
  // The window runs a nested loop (a dialog of the user's open) from the
  // act until the chain has ended (kNestedLoop, whose act is a store of
  // the edit buffer into another slot: the link wants that slot's MERGE
  // data read back once the chain has ended).
  bool nestedLoop = false;
  // kStoreFilesRecord: the record the unit stores into reportSlot, the
  // slot an import of several presets writes (its file's own record, with
  // the unit's edit buffer's MERGE data); set once the chain's inputs are
  // known (ChainInputs::imported).
  std::shared_ptr<const PresetRecord> storedRecord;
  // The edit chain's write of a switch whose answer the unit loses,
  // repeats, delays or corrupts: the user turns that switch again this many
  // times, kDragApartMs apart, as the doubt the answer leaves lasts.
  int dragTurns = 0;
  // kWriteFault: the report of the frame's write (1 = its first) the port
  // fails at once (writeHeldMs 0), or holds writeHeldMs and then lets reach
  // the unit (writeLands) or not.
  int writeReport = 1;
  int writeHeldMs = 0;
  bool writeLands = false;
};
constexpr int kDragApartMs = 120;

// The frames (indices of a chain's targets, from .. to) at which the unit
// may stop answering to make a step's road count (from -1: anywhere).
struct StopHint {
  int from = -1;
  int to = -1;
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
  // What left those unfinished, as a problem names it.
  std::string unsettledWhy;
};

}  // namespace fault_explore
