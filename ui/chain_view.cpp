/*
 * Draws the chain of module blocks with its gap markers, and reorders it. A slot is a control id,
 * a position an index from 0; they differ by kChainSlotFirst. UpdateDelayReverbSwitchState reads
 * the trail settings of DELAY and REVERB into g_DelayReverbSwitchState, which decides the drags
 * MoveRefused turns down and, through ApplyChainRouteMode, the blocks sent to the end when a trail
 * comes on. Those moves go through MoveChainBlock too. g_ChainRouteState holds the state last
 * handled, so a change is acted on once.
 */
#include "ui/chain_view.h"

#include "catalogue/module_ids.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/pointer_state.h"
#include "ui/ui_state.h"

// Which trails are on: 0 none, 1 DELAY's, 2 REVERB's, 3 both.
int g_DelayReverbSwitchState = 0;
// The trail state the chain was last routed for; -1 until one has been taken.
int g_ChainRouteState = -1;

namespace {

// g_EditPresetLoads when the route state was last taken from a whole preset.
uint32_t g_ChainRouteLoads = 0;

constexpr int kFrameHover = 48;
constexpr int kFrameSelected = 49;
constexpr int kIconOffBase = 19;  // icon of module k switched off: k + 19
constexpr int kIconOnBase = 33;   // switched on: k + 33

// Marker images, normal and dragged, and their height in the gap, by marker.
constexpr int kMarkerImage[kChainMarkers] = {56, 58, 50, 53};
constexpr int kMarkerDraggedImage[kChainMarkers] = {57, 59, 52, 55};
constexpr int kMarkerY[kChainMarkers] = {11, 25, 45, 60};

bool IsChainSlot(int id) { return id >= kChainSlotFirst && id <= kChainSlotLast; }

const LayoutRect& BlockRect(int slot) { return g_ButtonRects[slot - kChainSlotFirst]; }

// -1 when the position holds no module from ModuleSynth to ModuleVol; callers then draw nothing. A
// state other than 1 counts as off: module 5 gives icon 38 when on, 24 when off.
int IconOf(const ChainOrder& chain, int position) {
  int module = chain.moduleAt[position];
  if (module < ModuleSynth || module > ModuleVol) return -1;
  return chain.positionState[position] == 1 ? module + kIconOnBase : module + kIconOffBase;
}

// A pressed block that a trail holds in place.
bool IsLockedSlot(const ChainOrder& chain, int slot) {
  int delay = ChainSlotOf(chain, ModuleDelay);
  int reverb = ChainSlotOf(chain, ModuleReverb);
  switch (g_DelayReverbSwitchState) {
    case 1: return slot == delay;
    case 2: return slot == reverb;
    case 3: return slot == delay || slot == reverb;
    default: return false;
  }
}

// Whether the trails forbid this move. It refuses only while a chain block is the clicked control;
// otherwise ApplyChainRouteMode could not move the very blocks that are locked here.
bool MoveRefused(const ChainOrder& chain, int target, int source) {
  int state = g_DelayReverbSwitchState;
  if (state <= 0 || source == target || !IsChainSlot(g_ClickedControlId)) return false;
  int cab = ChainSlotOf(chain, ModuleCab);
  int vol = ChainSlotOf(chain, ModuleVol);
  int delay = ChainSlotOf(chain, ModuleDelay);
  int reverb = ChainSlotOf(chain, ModuleReverb);
  bool ordinary = source != cab && source != vol && source != delay && source != reverb;
  bool movedCab = source == cab;
  switch (state) {
    case 1:
      // The trail block itself stays put. Once it stands in slot 24 or later, an ordinary block
      // may not land on it or behind it: with DELAY in 25, targets 25 and 26 are refused and 24 is
      // allowed.
      return source == delay || (ordinary && delay >= 24 && delay <= target);
    case 2:
      return source == reverb || (ordinary && reverb >= 24 && reverb <= target);
    case 3:
      // With both trails on, only CAB may enter slots 25 and 26. While CAB stands in one of them,
      // 24 is closed to the other blocks as well.
      if ((target == 25 || target == 26) && !movedCab) return true;
      if (target == 24 && (cab == 25 || cab == 26) && !movedCab) return true;
      if (source == reverb && reverb == 26) return true;
      if (source == delay && (delay == 25 || delay == 26)) return true;
      return false;
    default:
      return false;
  }
}

// The word DELAY's model keeps its "Trail" in; -1 for a model without one.
int DelayTrailWord(int model) {
  switch (model) {
    case 0: case 1: case 3: return 5;
    case 2: case 9: return 6;
    case 4: case 5: return 7;
    default: return -1;
  }
}

int ReverbTrailWord(int model) {
  switch (model) {
    case 0: case 1: case 2: return 8;
    case 4: return 12;
    case 6: return 9;
    case 7: return 10;
    case 8: return 11;
    default: return -1;
  }
}

void RouteToEnd(int slot) { MoveChainBlock(&g_EditPreset.chain, kChainSlotLast, slot, false); }

}  // namespace

int ChainSlotOf(const ChainOrder& chain, int moduleId) {
  for (int p = 0; p < kChainPositions; ++p) {
    if (chain.moduleAt[p] == moduleId) return kChainSlotFirst + p;
  }
  return 0;
}

// Later images cover earlier ones, so the frames come before the icons and the dragged block comes
// last. Drawing also updates g_FocusedChainSlot, which keeps its old value when the selected
// module is not in the chain.
void DrawChain(const ChainOrder& chain, int hoverId) {
  if (IsChainSlot(hoverId)) {
    const LayoutRect& r = BlockRect(hoverId);
    DrawImage(kFrameHover, r.left, r.top);
  }
  int selected = ChainSlotOf(chain, g_SelectedModule);
  if (selected != 0) {
    g_FocusedChainSlot = selected;
    const LayoutRect& r = BlockRect(selected);
    DrawImage(kFrameSelected, r.left, r.top);
  }
  for (int p = 0; p < kChainPositions; ++p) {
    int icon = IconOf(chain, p);
    if (icon >= 0) DrawImage(icon, g_ButtonRects[p].left, g_ButtonRects[p].top);
  }
  if (g_ButtonDown == 1 && IsChainSlot(g_ClickedControlId) &&
      !IsLockedSlot(chain, g_ClickedControlId)) {
    const LayoutRect& r = BlockRect(g_ClickedControlId);
    DrawImage(kFrameSelected, r.left, r.top);
    int icon = IconOf(chain, g_ClickedControlId - kChainSlotFirst);
    if (icon >= 0) {
      // Keeps the grabbed point of the icon under the pointer: pointer x 300 with grab offset 20
      // draws at 280.
      DrawImage(icon, static_cast<int>(g_MouseX) - static_cast<int>(g_ChainGrabOffsetX),
                static_cast<int>(g_MouseY) - static_cast<int>(g_ChainGrabOffsetY));
    }
  }
}

void DrawChainMarkers() {
  // Signed 16-bit distance from the press: pressed at 400 and now at 380 gives -20. Every marker
  // flagged in g_ChainMarkerHover is shifted by it.
  int dx = static_cast<int16_t>(static_cast<int16_t>(g_MouseX) - g_MarkerPressX);
  int dy = static_cast<int16_t>(static_cast<int16_t>(g_MouseY) - g_MarkerPressY);
  for (int k = 0; k < kChainMarkers; ++k) {
    int gap = g_EditPreset.chain.marker[k];
    // A marker byte past the last gap names no place: nothing is drawn.
    if (gap >= kChainGapCount) continue;
    const LayoutRect& r = g_ChainGapRects[gap];
    if (g_ChainMarkerHover[k] == 1) {
      DrawImage(kMarkerDraggedImage[k], r.left + 3 + dx, r.top + kMarkerY[k] + dy);
    } else {
      DrawImage(kMarkerImage[k], r.left + 3, r.top + kMarkerY[k]);
    }
  }
}

void MoveChainBlock(ChainOrder* chain, int target, int source, bool select) {
  if (!chain) return;
  // Targets 27 and 28 stand for slots 25 and 26. They are folded first, so that the range check
  // and MoveRefused see the real slot.
  if (target == 28) target = 26;
  if (target == 27) target = 25;
  if (target < kChainSlotFirst || target > kChainSlotLastDrawn) return;
  if (source < kChainSlotFirst || source > kChainSlotLastDrawn) return;
  if (MoveRefused(*chain, target, source)) return;

  int from = source - kChainSlotFirst;
  int to = target - kChainSlotFirst;
  if (g_ButtonDown != 0 && IsChainSlot(g_ClickedControlId)) {
    // In a drag, the module's own enabled byte is brought in line with its state in the chain.
    // This has to precede the shift, which overwrites the entry at from.
    uint8_t* enabled = ModuleEnabledByte(&g_EditPreset, chain->moduleAt[from]);
    if (enabled && chain->moduleAt[from] <= ModuleVol) {
      *enabled = chain->positionState[from] == 1 ? 1 : 0;
    }
  }

  uint8_t module = chain->moduleAt[from];
  uint8_t state = chain->positionState[from];
  // The blocks in between close the gap by one place, each with its on/off state: from 5 to 2,
  // positions 4, 3, 2 move to 5, 4, 3. The loop starts at the vacated end so that no entry is
  // overwritten before it is copied.
  if (from > to) {
    for (int p = from; p > to; --p) {
      chain->moduleAt[p] = chain->moduleAt[p - 1];
      chain->positionState[p] = chain->positionState[p - 1];
    }
  } else if (from < to) {
    for (int p = from; p < to; ++p) {
      chain->moduleAt[p] = chain->moduleAt[p + 1];
      chain->positionState[p] = chain->positionState[p + 1];
    }
  }
  chain->moduleAt[to] = module;
  chain->positionState[to] = state;

  // Also reached when from equals to, so dropping a block on its own slot still selects it;
  // register 1 is written only if the block moved.
  if (select) {
    g_SelectedModule = chain->moduleAt[to];
    SetPageRegister(g_SelectedModule + 1, 0);
    if (from != to) SetPageRegister(1, 0);
  }
}

void UpdateDelayReverbSwitchState() {
  const ModuleRecord& delay = g_EditPreset.modules[ModuleDelay - 1];
  int word = DelayTrailWord(delay.model);
  if (word < 0) {
    g_DelayReverbSwitchState = 0;
  } else if (delay.words[word] == 0) {
    g_DelayReverbSwitchState = 0;
  } else if (delay.words[word] == 1) {
    g_DelayReverbSwitchState = 1;
  }

  const ModuleRecord& reverb = g_EditPreset.modules[ModuleReverb - 1];
  word = ReverbTrailWord(reverb.model);
  // REVERB's trail is added to what DELAY gave, 0 becoming 2 and 1 becoming 3, so DELAY has to be
  // read first.
  if (word >= 0 && reverb.words[word] == 1) {
    if (g_DelayReverbSwitchState == 0) g_DelayReverbSwitchState = 2;
    else if (g_DelayReverbSwitchState == 1) g_DelayReverbSwitchState = 3;
  }

  uint16_t& points = g_EditPreset.modules[ModuleCab - 1].words[10];
  // CAB's word 10 may not stay at 2 while a trail is on; it is lowered in the edit copy itself and
  // not raised again here when the trails go off.
  if (g_DelayReverbSwitchState > 0 && points == 2) points = 1;

  // A preset that replaced the edit copy brings its own chain: its trail
  // state is where the route stands, and nothing is moved for it.
  const uint32_t loads = g_EditPresetLoads.load();
  if (loads != g_ChainRouteLoads) {
    g_ChainRouteLoads = loads;
    g_ChainRouteState = g_DelayReverbSwitchState;
  }
  // While control 11 is the clicked one the route waits: g_ChainRouteState keeps the old state, so
  // a later call still sees the change.
  if (g_ClickedControlId != 11) ApplyChainRouteMode();
}

// Moves blocks only when a trail comes on. Other changes, such as 3 to 1 or 1 to 2, are just
// recorded and leave the chain as it is.
void ApplyChainRouteMode() {
  int s = g_DelayReverbSwitchState;
  if (g_ChainRouteState < 0) g_ChainRouteState = s;
  int prev = g_ChainRouteState;
  const ChainOrder& chain = g_EditPreset.chain;
  int d = ChainSlotOf(chain, ModuleDelay);
  if (prev == 0 && s == 1) {
    RouteToEnd(d);
  } else if (prev == 0 && s == 2) {
    RouteToEnd(ChainSlotOf(chain, ModuleReverb));
  } else if (prev == 0 && s == 3) {
    if (d != kChainSlotLast) RouteToEnd(d);
    // DELAY goes first and REVERB after it, which leaves REVERB last and DELAY just before it.
    // REVERB's slot is looked up only now because moving DELAY may have shifted it.
    int r = ChainSlotOf(chain, ModuleReverb);
    if (r != kChainSlotLast) RouteToEnd(r);
  } else if (prev == 1 && s == 3) {
    RouteToEnd(d);
    RouteToEnd(ChainSlotOf(chain, ModuleReverb));
  } else if (prev == 2 && s == 3) {
    RouteToEnd(d);
    int r = ChainSlotOf(chain, ModuleReverb);
    if (r != kChainSlotLast) RouteToEnd(r);
  }
  g_ChainRouteState = s;
}

// The -1 makes the next ApplyChainRouteMode adopt the state it finds without moving a block.
// Taking over the load count keeps earlier preset loads from counting as new.
void ResetChainState() {
  g_DelayReverbSwitchState = 0;
  g_ChainRouteState = -1;
  g_ChainRouteLoads = g_EditPresetLoads.load();
}
