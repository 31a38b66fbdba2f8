#pragma once
// The fault of a step of the fault exploration: planned from the frames the
// chain names, labelled as the step's line shows it, armed at its frame
// (before the unit acts on it, or after it acted and before its answer),
// made there on the unit's thread, and ended with the step; and whether the
// unit stopped answering the chain.

#include <atomic>
#include <string>
#include <vector>

#include "sim/fault_explore_notes.h"
#include "sim/fault_explore_rig.h"
#include "sim/fault_explore_terms.h"
#include "sim/fault_explore_unit_acts.h"
#include "sim/fault_explore_window.h"
#include "sim/sim_unit.h"

namespace fault_explore {

// The knob's numbers of p: a module record the unit reports as a knob
// turns (not TONE CAP), a word, a step and a delay after a footswitch.
void PickKnob(Rig& rig, Planned* p);
// The fault as the step's line shows it.
std::string Label(const Planned& p);

class Faults {
 public:
  Faults(Rig& rig, Notes& notes, ExploreWindow& window, UnitActs& acts)
      : rig_(rig), notes_(notes), window_(window), acts_(acts) {}

  // The fault of a step of chain, at one of targets; ownSlot is where the
  // unit's "own slot" stores go; hint where the unit may stop answering to
  // make the step's road count.
  Planned Plan(int chain, const std::vector<Target>& targets, int ownSlot, const StopHint& hint);
  // Arms p at its frame of chain (-1: the start-up).
  void Arm(const Planned& p, int chain);
  // The unit ends what it was doing when a step ends: its acts done (a
  // held reply sent, a knob turned some milliseconds after a footswitch),
  // its reply faults and its pace back to normal.
  void EndUnitActs();
  // The unit stopped answering the chain: silent, gone, a lost reply to the
  // chain's last request (nothing of the chain was sent after it, and the
  // sender does not send that request again), a reply held past its end.
  bool StoppedAnswering(const Planned& p) const;
  // Whether the armed fault happened, and the chain's frames the unit had
  // received then.
  bool Happened() const { return happened_.load(); }
  int FramesAtFault() const { return framesAtFault_.load(); }
  // The chain's frames the unit had received when the chain ended.
  int framesAtEnd = 0;
  // The port's fault in writing a report of p's frame (terms: Planned).
  void PickWriteFault(Planned* p);

 private:
  // Makes the planned fault, more often than chance would, one of the cases
  // the running chain is there for (a store or a load while the user's
  // write is on its way, a selection or a save the unit stops answering, a
  // VOL report while a read takes a preset the editor does not hold).
  void Steer(Planned* p, int chain, const std::vector<Target>& targets, int ownSlot, const StopHint& hint);
  // Makes p at its frame of chain, on the unit's thread.
  void Act(const Planned& p, int chain, SimUnit& u);
  // kLateThenEdit at the edit chain's write (terms: Planned).
  void LateThenEdit(SimUnit& u, const Planned& p);

  Rig& rig_;
  Notes& notes_;
  ExploreWindow& window_;
  UnitActs& acts_;
  // The fault of the running chain: whether it happened, the chain frames
  // the unit had then received, the chain running then, whether that chain
  // ended while the unit held its reply, and whether the unit is still
  // acting.
  std::atomic<bool> happened_{false};
  std::atomic<int> framesAtFault_{0};
  std::atomic<int> activeAtFault_{0};
  std::atomic<bool> endedInHold_{false};
  std::atomic<int> acting_{0};
};

}  // namespace fault_explore
