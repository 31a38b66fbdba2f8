/*
 * Routes press, drag and sync calls to the handlers of a module and answers which page entry a
 * module's model uses. The three tables are constant and indexed by module id less one, and the
 * call functions check the id before they index. The paint table is writable and holds a
 * do-nothing handler in each slot until painters are stored there.
 */
#include "panel/panel_tables.h"

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "panel/panel_delay.h"
#include "panel/panel_fx.h"
#include "panel/panel_ns_tonecap_eq.h"
#include "panel/panel_reverb_vol_fxloop.h"
#include "panel/panel_small.h"
#include "panel/panel_synth.h"

// The position alone binds a handler to its module, and all entries have the same type, so a
// swapped pair would still compile. The drag and sync tables must keep the same order.
const PanelPointerHandler g_PanelPressHandlers[kPanelHandlerCount] = {
    PressSynthPanel, PressCompPanel,    PressWahPanel, PressFxAPanel, PressDsOdPanel,
    PressAmpPanel,   PressCabPanel,     PressNsPanel,  PressToneCapPanel, PressEqPanel,
    PressFxBPanel,   PressDelayPanel,   PressReverbPanel, PressVolPanel, PressFxLoopPanel,
};

const PanelPointerHandler g_PanelDragHandlers[kPanelHandlerCount] = {
    DragSynthPanel, DragCompPanel,  DragWahPanel, DragFxAPanel, DragDsOdPanel,
    DragAmpPanel,   DragCabPanel,   DragNsPanel,  DragToneCapPanel, DragEqPanel,
    DragFxBPanel,   DragDelayPanel, DragReverbPanel, DragVolPanel, DragFxLoopPanel,
};

const PanelModelHandler g_PanelSyncHandlers[kPanelHandlerCount] = {
    SyncSynthPanel, SyncCompPanel,  SyncWahPanel, SyncFxAPanel, SyncDsOdPanel,
    SyncAmpPanel,   SyncCabPanel,   SyncNsPanel,  SyncToneCapPanel, SyncEqPanel,
    SyncFxBPanel,   SyncDelayPanel, SyncReverbPanel, SyncVolPanel, SyncFxLoopPanel,
};

PanelModelHandler g_PanelPaintHandlers[kPanelHandlerCount] = {
    PaintNothing, PaintNothing, PaintNothing, PaintNothing, PaintNothing,
    PaintNothing, PaintNothing, PaintNothing, PaintNothing, PaintNothing,
    PaintNothing, PaintNothing, PaintNothing, PaintNothing, PaintNothing,
};

// Gives an unregistered slot a callable target instead of a null pointer.
void PaintNothing(uint8_t) {}

bool InsidePanelArea(int x, int y) {
  return x >= kPanelLeft && x <= kPanelRight && y >= kPanelTop && y <= kPanelBottom;
}

void CallPanelPress(int moduleId, uint16_t x, uint16_t y, uint8_t model) {
  // Ids start at 1; without this check, id 0 would read entry -1 and id 16 would read past the
  // end.
  if (moduleId < 1 || moduleId > kPanelHandlerCount) return;
  g_PanelPressHandlers[moduleId - 1](x, y, model);
}

void CallPanelDrag(int moduleId, uint16_t x, uint16_t y, uint8_t model) {
  if (moduleId < 1 || moduleId > kPanelHandlerCount) return;
  g_PanelDragHandlers[moduleId - 1](x, y, model);
}

void CallPanelSyncHandler(int moduleId, uint8_t model) {
  if (moduleId < 1 || moduleId > kPanelHandlerCount) return;
  g_PanelSyncHandlers[moduleId - 1](model);
}

// ---- Panel pages -------------------------------------------------------

int PanelPageEntry(int moduleId, uint8_t model) {
  // The result depends on the model for most modules: EQ model 5 and model 7 keep separate pages,
  // and EQ model 6 has none. Callers must test for -1 before indexing g_PanelPages.
  switch (moduleId) {
    case ModuleSynth: return kPageSynth;
    case ModuleFxA: return model == 2 ? kPageFxA : -1;
    case ModuleFxB: return model == 2 ? kPageFxB : -1;
    case ModuleEq: return model == 5 ? kPageEqModel5 : model == 7 ? kPageEqModel7 : -1;
    case ModuleDelay: return model == 7 ? kPageDelayModel7 : model == 8 ? kPageDelayModel8 : -1;
    case ModuleReverb: return ReverbPageEntry(model);
    // Model 42 still has the page entry, 43 is the first without it.
    case ModuleCab: return model < kCabUserModelFirst ? kPageCab : -1;
    default: return -1;
  }
}

void SetCabPanelPage(int page) {
  g_PanelPages[kPageCab] = page;
  // The per-cabinet pages are set along with the shared entry, so the two cannot disagree after
  // this call.
  for (int& p : g_CabPanelPages) p = page;
}

// Only the paint table needs restoring, as the other three are constant.
void ResetPanelTables() {
  for (PanelModelHandler& h : g_PanelPaintHandlers) h = PaintNothing;
}
