#pragma once
// One run of the fault exploration (fault_explore_sim_test.cpp says what it
// drives and checks): the main window it runs on the test's thread, each
// kind of chain's rules, and the run itself. Its parts are defined by what
// they drive or check:
//   fault_explore_sim_test.cpp       the run: the link set up, the start-up,
//                                    the steps, the probe at the end
//   fault_explore_window.cpp         the main window: its turns, the busy
//                                    lock, the nested loop, the user's presses
//   fault_explore_chains.cpp         the chains' table: each chain's inputs,
//                                    frames, road and what explains its failure
//   fault_explore_faults.cpp         the fault of a step: planned, armed at
//                                    its frame, made there, ended
//   fault_explore_unit_acts.cpp      the unit's own acts and the user's edits
//                                    in the editor, and what the run notes of them
//   fault_explore_picture_checks.cpp what the editor shows of the unit against
//                                    what the unit holds
//   fault_explore_chain_ends.cpp     each chain's end: its messages, notices,
//                                    files and what the unit holds

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "platform/hid/memory_port.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/fault_explore_tap_port.h"
#include "sim/fault_explore_terms.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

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
extern Window g_Window;

void Post(uint32_t message, uintptr_t w, intptr_t l);
bool TakeOnePost(PostedMessage* m);

// Ctrl as the pointer input asks for it (a selection in the preset list).
extern std::atomic<bool> g_CtrlHeld;

class ExploreRun;
// The run whose window the export's capture-fetch wait keeps turning.
extern ExploreRun* g_PumpingRun;
void PumpWindowFor(uint32_t ms);

// ---- the run --------------------------------------------------------------------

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
  // Its end where neither a flag nor a message to the window marks it (a
  // write or a selection the sender sends on its own, no chain of the
  // link's): once this holds. Such a step frees no chain of the link's as
  // answered.
  bool (ExploreRun::*ended)() = nullptr;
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
  // Makes the planned fault, more often than chance would, one of the cases
  // the running chain is there for (a store or a load while the user's
  // write is on its way, a selection or a save the unit stops answering, a
  // VOL report while a read takes a preset the editor does not hold).
  void Steer(Planned* p, const std::vector<Target>& targets, int ownSlot);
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
  // drag goes on under the busy lock), on the unit's thread; chainsOwn:
  // the edit chain's own edit, on the test's thread. Either is noted before
  // the edit copy has it.
  void UserTurnsSwitch(const Planned& p, bool chainsOwn = false);
  // The user edits a MERGE cell in the editor as the MERGE panel does: a
  // value of a cell of the current MERGE rows, changed under the state
  // lock, which the sender writes (0xA9); on the unit's thread, or the
  // edit chain's own (chainsOwn), noted as the switch above.
  void UserEditsMergeCell(const Planned& p, bool chainsOwn = false);
  // The user turns a switch in the editor while the sender waits for the
  // frame's answer (not yet sent), then the unit stores its edit buffer
  // into p's slot: its report comes while the edit is unsent.
  void UserEditThenStore(SimUnit& u, const Planned& p);
  // The unit's edit buffer becomes slot index (its current preset) without
  // a report the editor takes, as where the unit acted on a request whose
  // answer was lost: the editor does not hold that preset as its edit copy.
  void UnitLoadsUnreported(int index);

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
  // A preset of the unit's with a pedal in MERGE mode.
  int PickMergeModePreset();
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
  void PrepareEdit();
  void PrepareSelect();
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
  // The press of the list's row, the list scrolled to show it, with answer
  // to a "save it?" question it asks.
  void PressListRow(int row, int answer);
  bool StartEdit();
  bool StartSelect();
  bool EditWentOut();
  bool SelectionEnded();
  // The selection's request is through: its flag down and no answer to it
  // awaited, as seen at two looks with a turn of the sender between them
  // (a turn that took the flag ends once its frame went out and was
  // answered or given up). ForgetSelectionLooks begins the looks anew.
  bool SelectionSettled();
  void ForgetSelectionLooks() { selectionQuietTurns_ = -1; }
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
  // The notice of a save that failed, by what ended it: the unit stopped
  // answering the save's own frames before its verdict; else the verdict:
  // a preset changed on the unit during the save, or nothing did and the
  // unit's edit buffer was not the edit copy the user saved.
  Notice SaveFailureNotice(const Planned& p);
  Outcome CheckSave(const Planned& p);
  Outcome CheckImportOne(const Planned& p);
  Outcome CheckImportSeveral(const Planned& p);
  Outcome CheckUpload(const Planned& p);
  Outcome CheckClear(const Planned& p);
  Outcome CheckReset(const Planned& p);
  Outcome CheckLooperUp(const Planned& p);
  Outcome CheckLooperDown(const Planned& p);
  Outcome CheckSaysNothing(const Planned& p);  // the read, the edit
  Outcome CheckListSave(const Planned& p);
  Outcome CheckSelect(const Planned& p);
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

  // The step's checks are over and the unit answered it whole: what was
  // unsettled is forgotten.
  void ForgetUnsettled();
  // Notes that what chain left of slots is unsettled, for why.
  void NoteUnsettledSlots(const std::vector<int>& slots, const std::string& why);
  // The edit buffer is unsettled for why.
  void NoteEditUnsettled(const std::string& why);
  // What a problem adds where a check finds the edit buffer (slot s) still
  // unlike the unit's in a strict step.
  std::string StillUnsettled(const std::string& why) const;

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
  // (the bank keeps the preset as before, or as imported, until the link
  // has read the slot), and what left each so (under knownMu_).
  std::set<int> unsettled_;
  std::map<int, std::string> unsettledWhy_;

  // Set while the unit's edit buffer holds what the editor cannot know yet
  // (a transfer the unit stopped answering left it so, or a load the unit
  // did not report): the edit copy is then the whole preset it was
  // (unsettledCopy_, once seen whole), with the module records the unit
  // reported since, until the two are alike again; and what left it so
  // (under knownMu_).
  std::atomic<bool> editUnsettled_{false};
  // The same for the edit buffer's MERGE data, which a store leaves as it is.
  std::atomic<bool> mergeUnsettled_{false};
  std::optional<PresetRecord> unsettledCopy_;  // under knownMu_
  std::string editUnsettledWhy_;
  // Set for the checks of a step in which the unit answered a chain of the
  // link's to its end, and every request of the step: the link has been
  // free to read whatever it did not know, so nothing is unsettled any
  // more (the excuses above are void, and forgotten after the checks).
  bool strict_ = false;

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
  // whole preset (under knownMu_), each as it writes the edit copy: what
  // the unit reported (a module record, the VOL switch and words, the
  // tempo, the pedal assignment, the CTRL switches), or the switch of a
  // module the user turned in the editor.
  using Change = std::function<void(PresetRecord&)>;
  std::vector<Change> changedSince_;
  // The edit copy takes change: the model of an unsettled edit copy with it.
  // Caller holds knownMu_.
  void NoteEditCopyChange(const Change& change);
  // The switch the user turned in the editor during the step (under
  // knownMu_): its module record and the value it turned it to.
  struct UserEdit {
    bool made = false;
    int module = 0;
    uint8_t enabled = 0;
    // What the unit did while the edit was not yet sent (empty: nothing).
    std::string whileUnsent;
  } userEdit_;
  // The MERGE cell the user edited in the editor during the step (under
  // knownMu_): its row, column and what it became.
  struct UserCell {
    bool made = false;
    int row = 0;
    int column = 0;
    MergeCell cell{};
  } userCell_;
  // The edit chain's own edit, its switch or its MERGE cell, whose write
  // the step's fault happens at (under knownMu_), and what the unit did
  // while that write was on its way, before it acted on it (empty:
  // nothing): the unit takes the write after that act.
  UserEdit editSwitch_;
  UserCell editCell_;
  std::string onItsWay_;
  // The unit's VOL pedal moved during the step.
  std::atomic<bool> volumeMoved_{false};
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
  // An export's frames the unit had received when the window began a read
  // of the link's own after it (-1: no such read began).
  int exportFrames_ = -1;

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
  int selectTarget_ = -1;    // the preset the select chain picks
  Planned editPlan_;         // the edit chain's edit: its module, or its MERGE cell
  bool editMergeCell_ = false;
  std::string stepNote_;     // the step's inputs, for its line
  int selectionsBefore_ = 0; // the selections the unit had received then
  int64_t selectionQuietTurns_ = -1;  // the sender's turns at the first quiet look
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

}  // namespace fault_explore
