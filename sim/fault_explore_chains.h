#pragma once
// The fault exploration's chains, each kind's rules in one table (kChains):
// its inputs and the frames a fault may happen at (ChainRoads::Prepare...),
// the user's road into it (ChainRoads::Start...), which of the unit's own
// acts explain its failure and what its end must show (ChainEnds,
// fault_explore_chain_ends.h).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/preset_record.h"
#include "sim/fault_explore_notes.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/fault_explore_unit_acts.h"
#include "sim/fault_explore_window.h"
#include "sim/sim_unit.h"

namespace fault_explore {

class ChainRoads;
class ChainEnds;

// One kind of chain, its rules in one place: its frames, the user's road
// into it, what the unit's own acts mean for it and what its end must show.
struct ChainRules {
  const char* name;
  // The request codes of its frames.
  std::vector<int> codes;
  // The pending-request flag that is down once it has ended; 0 for a chain
  // that ends with a message to the window.
  int endFlag;
  // Its inputs, and the frames a fault may happen at (ChainInputs).
  void (ChainRoads::*prepare)();
  // The user's road into it; false when the road itself went wrong (named).
  bool (ChainRoads::*start)();
  // Whether the unit's own act (a preset loaded or stored, a knob, a
  // looper import aborted) explains its failure. The unit stopping to
  // answer explains any chain's failure (Faults::StoppedAnswering).
  bool (ChainEnds::*actExplains)(const Planned& p);
  // Its end: the end messages, what the unit holds and the files on disk,
  // and whether it succeeded with the notices that says.
  Outcome (ChainEnds::*check)(const Planned& p);
  // Whether it goes on with a selection of the preset the user picked, and
  // the read of the unit's edit buffer that may follow, which its end
  // waits for (so that its frames are the chain's, where a fault may
  // happen).
  bool selects = false;
  // Its end where neither a flag nor a message to the window marks it (a
  // write or a selection the sender sends on its own, no chain of the
  // link's): once this holds. Such a step frees no chain of the link's as
  // answered.
  bool (ChainRoads::*ended)() = nullptr;
};

// The chains, in the order of enum Chain.
extern const ChainRules kChains[kChainCount];

// The requests of chain's codes the unit has received (0 for -1).
int ChainFrames(const Rig& rig, int chain);

// The save's roads: the plain one; pressed while the unit's edit buffer is
// another preset than the editor shows (the unit loaded it without a report
// the editor took; the link wants it read, and the user is first); pressed
// while the sender waits for the answer to the user's write, the unit
// loading or storing a preset before the save's part 1 can go out.
enum SaveRoad { kSavePlain, kSaveBufferUnknown, kSaveWhileWaiting };
// The roads of a pick in the list: the plain press; pressed while the
// sender waits for the answer to the user's write, with another edit not
// yet sent; pressed while the sender waits, a read of the link's own begun
// right after it; the plain press, the selection's answers to its first
// two sends lost and the third's taken as the sender gives the request up
// (its last send), a switch turned in the editor right then.
enum PickRoad { kPickPlain, kPickWithAnEditUnsent, kPickThenARead, kPickAnsweredAsGivenUp };
// The roads of a press or a save while the unit's preset is in doubt: the
// unit silent through a pick in the list and the read its give-up asks for,
// then the user presses the FX LOOP switch, or saves through the Save
// button's dialog on the slot it proposes (the preset the list names), or
// presses another row and answers the list's "save it?" Yes.
enum DoubtRoad { kDoubtPress, kDoubtSaveDialog, kDoubtListYes, kDoubtRoads };

// The inputs of the running chain, which its road prepares and its end
// looks at.
struct ChainInputs {
  int chain = -1;
  // The step's fault, once planned; no fault where the road is the step's
  // whole point (quiet); where the unit may stop answering to make the
  // road count.
  Planned plan;
  bool quiet = false;
  StopHint stopHint;
  // The frames a fault may happen at, and the slot the unit's "own slot"
  // stores go to.
  std::vector<Target> targets;
  int ownSlot = 0;
  // The step's inputs, for its line.
  std::string stepNote;
  // The save's slot and name, and whether the edit copy was not the unit's
  // edit buffer when the user saved.
  int slot = 0;
  std::u16string savedName;
  bool savedUnsettled = false;
  int saveRoad = kSavePlain;
  // The edit copy as the user saved it (what the window showed).
  PresetRecord shown{};
  // kSaveWhileWaiting: the unit's act while the save waits to send part 1
  // (kPresetChange to newPreset, kStoreElsewhere into reportSlot, kReportOwn
  // a new preset into the save's slot), with a switch the user turned and
  // the sender has not yet sent (unsentEdit); whether it happened, and the
  // frames the unit had received then.
  Planned waitAct;
  bool unsentEdit = false;
  // The roads while the sender waits: the user's write whose answer the
  // unit holds (waitWrite's module), and the module of the edit the user
  // makes meanwhile (another).
  Planned waitWrite;
  int waitEditModule = 0;
  UserEdit waitWriteMade;
  std::shared_ptr<std::atomic<bool>> waitActDone = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<size_t>> waitActAt = std::make_shared<std::atomic<size_t>>(0);
  // The chain began as the window pressed its button (a road where the unit
  // may end it before any frame of it goes out).
  bool begunOnWindow = false;
  // The messages the user's road showed, counted once its press was made
  // while the sender waited: the road turns the window on until the unit
  // has acted, and what it shows from the press on is the chain's (a save
  // the unit's act ended says so then). SIZE_MAX: all of them.
  size_t roadShown = SIZE_MAX;
  int pickRoad = kPickPlain;
  // kPickAnsweredAsGivenUp: the switch turned once the link had taken the
  // selection's answer (under the notes' lock).
  std::shared_ptr<UserEdit> editAtAnswer = std::make_shared<UserEdit>();
  int listTarget = -1;    // the preset the list's road picks after its save
  int selectTarget = -1;  // the preset the select chain picks
  Planned editPlan;       // the edit chain's edit: its module, or its MERGE cell
  bool editMergeCell = false;
  int selectionsBefore = 0;  // the selections the unit had received then
  size_t payloadMark = 0;    // the unit's received frames then
  std::vector<int> importSlots;
  std::vector<PresetRecord> imported;
  std::vector<SimBytes> importedMerge;
  int captureSlot = 0;  // 1 .. 50 when the import sends a capture
  SimBytes captureData;
  int captureKindBefore = -1;        // of the import's capture slot, as it began
  int currentAtStart = -1;           // the unit's current preset as the road began
  // The user's edit while the import runs, at targets[transferEditAt] (-1
  // none): a MERGE cell or a switch (transferEditPlan's numbers).
  int transferEditAt = -1;
  bool transferEditCell = false;
  Planned transferEditPlan;
  // Where the unit loaded or stored a preset during the import, whether the
  // edit reaches the unit is not decided: the edit made (switch or cell),
  // which the unit's edit buffer may or may not hold.
  bool transferEditFree = false;
  std::shared_ptr<UserEdit> freeEdit = std::make_shared<UserEdit>();
  std::shared_ptr<UserCell> freeCell = std::make_shared<UserCell>();
  // The unit stores its edit buffer into questionSlot while the import's
  // capture question is open (-1: it does not).
  int questionSlot = -1;
  std::vector<SimBytes> uploadData;  // per slot from uploadSlot
  int uploadSlot = 0;
  int uploadKind = 0;
  int clearModule = 0;
  int clearsBefore = 0;
  int resetsBefore = 0;
  int unreadableFile = -1;  // index of the batch's file that cannot be read
  bool resetDeclined = false;
  // The save's press came while the unit's preset was in doubt: the window
  // refused it (savesBefore: the unit's save frames then; slotBefore: the
  // save's slot then).
  bool saveRefused = false;
  int savesBefore = 0;
  PresetRecord slotBefore{};
  // The unit had answered again since its last silence, and the link had
  // come to rest since, when the road began: a doubt of the unit's preset
  // the silence left must have ended by then.
  bool doubtShouldBeOver = false;
  SimBytes looperAudio;
  // kInDoubt: the road; whether the unit took none of the pick's frames
  // (else it acted on them, its answers lost) and the user acts while it
  // is still silent (else once it answers again, having sent nothing);
  // whether the preset picked (named) was made alike to the one the unit
  // played (record and MERGE data), so that the unit holds what the window
  // shows where it took the pick. Then: the preset the unit plays once the
  // pick went out, the window's record and MERGE rows and the unit's edit
  // buffer as the user acted, the unit's FX LOOP writes then, whether the
  // window took the press, and the unit's received frames when it answered
  // again.
  int doubtRoad = kDoubtPress;
  bool framesLost = false;
  bool actWhileSilent = false;
  bool alike = false;
  int doubtPlaying = -1;
  SimBytes shownMerge;
  PresetRecord unitEditAtAct{};
  int fxLoopWritesBefore = 0;
  bool pressTaken = false;
  size_t answeredAgainAt = 0;
  // The export: the selected slots (ascending) and the file each goes to.
  std::vector<int> exportSlots;
  std::vector<std::string> exportPaths;
};

// The selection's request is through: its flag down and no answer to it
// awaited, as seen at two looks with a turn of the sender between them (a
// turn that took the flag ends once its frame went out and was answered or
// given up). Forget begins the looks anew.
struct SelectionLooks {
  int64_t quietTurns = -1;  // the sender's turns at the first quiet look
  bool Settled();
  void Forget() { quietTurns = -1; }
};

class ChainRoads {
 public:
  ChainRoads(Rig& rig, Notes& notes, ExploreWindow& window, UnitActs& acts, ChainInputs& in, SelectionLooks& looks)
      : rig_(rig), notes_(notes), window_(window), acts_(acts), in_(in), looks_(looks) {}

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
  bool StartEdit();
  bool StartSelect();
  bool EditWentOut();
  bool SelectionEnded();
  void PrepareDoubt();
  bool StartDoubt();
  bool DoubtRoadEnded();

 private:
  // The press of the list's row, the list scrolled to show it, with answer
  // to a "save it?" question it asks.
  void PressListRow(int row, int answer);
  // The user turns write's switch; once the unit has acted on its write, and
  // before its answer goes out (the sender waits for it), the window makes
  // onWindow (the user's presses) and then the unit makes unitAfter (null:
  // nothing). The test's thread turns the window until both are done; false
  // (named, for road) when they were not. The switch is the step's edit.
  bool WhileTheSenderWaits(const char* road, const Planned& write, const std::function<void()>& onWindow,
                           const std::function<void(SimUnit&)>& unitAfter);
  // Picks the modules of the roads while the sender waits (ChainInputs).
  void PickWaitEdits();
  // Plans the user's edit while the import runs (transferEditAt), and
  // where the unit may stop answering to leave it on a part the transfer
  // did not take; arms it at its frame, noted by what must become of it.
  void PlanTransferEdit();
  void ArmTransferEdit();
  // The press of Save with the save dialog's answers.
  void PressSave();
  // A preset of the unit's with a pedal in MERGE mode.
  int PickMergeModePreset();
  // Turns the window until done holds, at most the end bound; false (named,
  // for what) when it never did.
  bool TurnUntil(const std::function<bool()>& done, const std::string& what);
  // kInDoubt: the unit answers again (it sends nothing by itself).
  void UnitAnswersAgain();
  // Writes the preset container of an imported preset.
  bool WriteImportFile(const std::string& path, const PresetRecord& r, const SimBytes& merge, bool withMerge,
                       const SimBytes& capture);

  Rig& rig_;
  Notes& notes_;
  ExploreWindow& window_;
  UnitActs& acts_;
  ChainInputs& in_;
  SelectionLooks& looks_;
};

}  // namespace fault_explore
