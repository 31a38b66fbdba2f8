#pragma once
// What the fault exploration checks of each chain's end: its end messages
// and notices, word for word; a success only where the unit holds it (the
// saved slot, the exported files read back, the imported presets and
// capture, the uploaded files, the cleared slot, the reset, the looper
// audio); a failure only where the unit's act explains it (beside the unit
// stopping to answer); what a failure leaves unsettled.

#include <string>
#include <vector>

#include "catalogue/preset_record.h"
#include "sim/fault_explore_chains.h"
#include "sim/fault_explore_faults.h"
#include "sim/fault_explore_notes.h"
#include "sim/fault_explore_picture_checks.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/fault_explore_window.h"

namespace fault_explore {

class ChainEnds {
 public:
  ChainEnds(Rig& rig, Notes& notes, ExploreWindow& window, Faults& faults, PictureChecks& checks, ChainInputs& in,
            SelectionLooks& looks)
      : rig_(rig), notes_(notes), window_(window), faults_(faults), checks_(checks), in_(in), looks_(looks) {}

  // The window handled the export's "presets read": the unit's presets,
  // MERGE data and captures of the export's slots as its read ended.
  void NoteExportRead();
  // A step begins with no read of the export's taken.
  void ForgetExportRead() { exportRead_.taken = false; }
  // The notices shown for the running chain are outcome's, word for word.
  void CheckNotices(const Outcome& outcome);

  bool NoActExplains(const Planned&) { return false; }
  bool ExportActExplains(const Planned& p);
  bool SaveActExplains(const Planned& p);
  bool LooperUpActExplains(const Planned& p);

  Outcome CheckExport(const Planned& p);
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
  // The press or save made while the unit's preset was in doubt (kInDoubt):
  // a press is refused and leaves the unit's edit buffer untouched; a save
  // stores only where the unit plays the preset the window named and holds
  // what it showed (else nothing, with its notice); and the doubt ends
  // within the silence and one read of the edit buffer once the unit
  // answers again.
  Outcome CheckDoubt(const Planned& p);

 private:
  // The save's slot as the save left it: as the unit holds it, or where
  // the unit stored into it after the save's last part (the list's road
  // goes on with the selection and a read), as it was before that store.
  struct SavedSlot {
    PresetRecord preset;
    SimBytes merge;
  };
  SavedSlot SlotTheSaveLeft(const Planned& p);
  // The save's road: the unit loaded or stored a preset while the save
  // waited to send its part 1.
  bool UnitActedBeforePartOne() const;
  // A save's end messages and notices (the dialog's and the list's).
  Outcome SaveOutcome(const Planned& p);
  // The notice of a save that failed, by what ended it: the unit stopped
  // answering the save's own frames before its verdict; else the verdict:
  // a preset changed on the unit during the save, or nothing did and the
  // unit's edit buffer was not the edit copy the user saved.
  Notice SaveFailureNotice(const Planned& p);
  // The unit stopped answering the list's selection of target, which went
  // out (selected), or the read of its edit buffer that follows it: the
  // edit copy (its MERGE rows) is unknown to the editor until the unit
  // answers again, which then takes one read (CheckDoubtEnded).
  void NoteSelectionUnanswered(const Planned& p, bool selected, const std::string& target);
  // A problem when the chain did not end with `expected` end messages.
  void CheckEndMessages(int expected);
  // An import's capture, on a success, is in the unit's capture slot.
  void CheckImportedCapture(bool success);
  // A failed import's capture: where the unit took some of its chunks, the
  // unit's kind of its slot changed, which the editor cannot know.
  void NoteUnsettledCapture();
  // The preset (the MERGE data) a one-preset import that succeeded leaves
  // in the unit's edit buffer: the import, with a knob turned on the unit
  // that it did not write over and an edit of the user's made on the
  // imported preset.
  PresetRecord ImportAsTheUnitHoldsIt();
  SimBytes ImportMergeAsTheUnitHoldsIt();
  // Whether the link read the unit's preset change (0x0E) before the
  // answer to the export's read's last part, in this step.
  bool LoadReadBeforeTheLastPart() const;
  // What is wrong with the exported file of slot s at path; empty when it
  // holds the unit's preset of the slot, its MERGE data and its capture.
  std::string ExportedFileMismatch(int s, const std::string& path);
  // A chain left the unit's slot s as it now is: a preset it has held.
  void NoteUnitSlot(int s, const std::string& how) { notes_.NoteHeld(s, rig_.UnitSlot(s), how); }
  const char* Name() const { return kChains[in_.chain].name; }

  Rig& rig_;
  Notes& notes_;
  ExploreWindow& window_;
  Faults& faults_;
  PictureChecks& checks_;
  ChainInputs& in_;
  SelectionLooks& looks_;
  // The unit's presets, MERGE data and captures of the export's slots as
  // the export's read ended.
  struct ExportRead {
    bool taken = false;
    std::vector<PresetRecord> presets;
    std::vector<std::vector<uint8_t>> merge;
    std::vector<std::vector<uint8_t>> capture;
    std::vector<uint8_t> kinds;
    // The unit's kind of every capture slot (3 or more: no capture there).
    std::vector<uint8_t> unitKinds;
  } exportRead_;
};

}  // namespace fault_explore
