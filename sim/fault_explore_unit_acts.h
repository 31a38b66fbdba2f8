#pragma once
// The unit's own acts in the fault exploration (a footswitch, a knob, the
// VOL pedal, an edit on the unit, a store), the user's edits in the editor
// while a chain runs, and what the run notes of each for its checks
// (Notes): the knob or edit to look for, the edit copy a transfer the unit
// stopped answering left unlike the unit's edit buffer. They run on the
// unit's thread, or a later act's, unless said otherwise.

#include <string>

#include "catalogue/preset_record.h"
#include "sim/fault_explore_notes.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/fault_explore_window.h"
#include "sim/sim_unit.h"

namespace fault_explore {

class UnitActs {
 public:
  UnitActs(Rig& rig, Notes& notes, ExploreWindow& window) : rig_(rig), notes_(notes), window_(window) {}

  // The save's slot, whose content before a store of the unit's into it
  // the step keeps (Notes::savedSlotBefore); -1 while no save runs.
  int saveSlot = -1;

  // A footswitch selects preset index, also the one already current.
  void Footswitch(SimUnit& u, int index);
  // A knob turned on the unit (p's module, word and step).
  void TurnKnob(SimUnit& u, const Planned& p);
  // The VOL pedal moved on the unit: its switch turned, its position and
  // words 1 .. 3 changed by p's step.
  void MoveVolume(SimUnit& u, const Planned& p);
  // An edit on the unit of p's kind: the preset tempo, a pedal's
  // assignment, a CTRL switch or a MERGE cell.
  void BufferEdit(SimUnit& u, const Planned& p);
  // The unit stores into slot: its edit buffer as it is, or a new preset
  // its edits made of it.
  void StoreInto(SimUnit& u, int slot, bool newPreset);
  // The user turns a switch in the editor while the sender waits for the
  // frame's answer (not yet sent), then the unit stores its edit buffer
  // into p's slot: its report comes while the edit is unsent.
  void UserEditThenStore(SimUnit& u, const Planned& p);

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

  // On the test's thread: the unit's edit buffer becomes slot index (its
  // current preset) without a report the editor takes, as where the unit
  // acted on a request whose answer was lost: the editor does not hold that
  // preset as its edit copy.
  void UnitLoadsUnreported(int index);
  // On the test's thread: a footswitch on the unit selects preset index;
  // waits until the editor has taken it.
  void UnitSelects(int index);

  // A preset of the unit's with distinct bytes in every part, named name
  // and the run's next tag.
  PresetRecord NewPreset(const char* name);

 private:
  Rig& rig_;
  Notes& notes_;
  ExploreWindow& window_;
};

}  // namespace fault_explore
