#pragma once
// The fault exploration's chains, each kind's rules in one table (kChains):
// its inputs and the frames a fault may happen at (ChainRoads::Prepare...),
// the user's road into it (ChainRoads::Start...), which of the unit's own
// acts explain its failure and what its end must show (ChainEnds,
// fault_explore_chain_ends.h).

#include <cstddef>
#include <cstdint>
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

// The inputs of the running chain, which its road prepares and its end
// looks at.
struct ChainInputs {
  int chain = -1;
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
  std::vector<SimBytes> uploadData;  // per slot from uploadSlot
  int uploadSlot = 0;
  int uploadKind = 0;
  int clearModule = 0;
  int clearsBefore = 0;
  int resetsBefore = 0;
  int unreadableFile = -1;  // index of the batch's file that cannot be read
  bool resetDeclined = false;
  SimBytes looperAudio;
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

 private:
  // The press of the list's row, the list scrolled to show it, with answer
  // to a "save it?" question it asks.
  void PressListRow(int row, int answer);
  // A preset of the unit's with a pedal in MERGE mode.
  int PickMergeModePreset();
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
