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

// Where a switch or MERGE cell the user edits is noted: as the step's edit
// (Notes::userEdit, userCell), as the edit chain's own (editSwitch,
// editCell), or by the caller.
enum class EditNote { kStep, kChainsOwn, kCaller };

class UnitActs {
 public:
  UnitActs(Rig& rig, Notes& notes, ExploreWindow& window) : rig_(rig), notes_(notes), window_(window) {}

  // The save's slot, whose content before a store of the unit's into it
  // the step keeps (Notes::savedSlotBefore); -1 while no save runs.
  int saveSlot = -1;

  // A footswitch selects preset index, also the one already current.
  void Footswitch(SimUnit& u, int index);
  // A knob turned on the unit (p's module, word and step); frameAtHand:
  // from a BeforeReply act, the unit acts on the frame at hand after it;
  // userWriteOnItsWay: a write of the user's of that module's record is on
  // its way, which the editor keeps over the unit's report (and the unit
  // then takes).
  void TurnKnob(SimUnit& u, const Planned& p, bool frameAtHand, bool userWriteOnItsWay = false);
  // The VOL pedal moved on the unit: its switch turned, its position and
  // words 1 .. 3 changed by p's step.
  void MoveVolume(SimUnit& u, const Planned& p);
  // An edit on the unit of p's kind: the preset tempo, a pedal's
  // assignment, a CTRL switch or a MERGE cell.
  void BufferEdit(SimUnit& u, const Planned& p);
  // The unit stores into slot: its edit buffer as it is, or a new preset
  // its edits made of it (record, where given: that record), with its edit
  // buffer's MERGE data.
  void StoreInto(SimUnit& u, int slot, bool newPreset, const PresetRecord* record = nullptr);
  // The user turns a switch in the editor while the sender waits for the
  // frame's answer (not yet sent), then the unit stores its edit buffer
  // into p's slot: its report comes while the edit is unsent.
  void UserEditThenStore(SimUnit& u, const Planned& p);
  // The same with a footswitch to p's new preset: the load drops the edit,
  // which must never go out (Notes::dropped).
  void UserEditThenFootswitch(SimUnit& u, const Planned& p);

  // The user turns p's module's switch in the editor while the chain runs
  // (a drag goes on under the busy lock), on the unit's thread, or on the
  // test's or the window's thread for a road of the user's. It is noted as
  // note says before the edit copy has it; returns it. dropped: the editor
  // drops it with the preset it was made on before the step's checks (made
  // before a transfer writing the unit's edit buffer took the record, or
  // unsent at a pick answered No), so the model of an edit copy the editor
  // cannot know yet (Notes::unsettledCopy) does not take it.
  UserEdit UserTurnsSwitch(const Planned& p, EditNote note = EditNote::kStep, bool dropped = false);
  // The user edits a MERGE cell in the editor as the MERGE panel does: a
  // value of a cell of the current MERGE rows (p's), changed under the
  // state lock, which the sender writes (0xA9); noted as the switch above.
  UserCell UserEditsMergeCell(const Planned& p, EditNote note = EditNote::kStep);
  // Notes that edit (a switch, or cell) must never reach the unit from now
  // on, as what says; byALoad: from the moment the link takes the report of
  // the load the unit makes next (DroppedEdit).
  void NoteDropped(const UserEdit* edit, const UserCell* cell, const std::string& what, bool byALoad = false);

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
