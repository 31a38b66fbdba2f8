// The paint table: the fifteen painters in ModuleId order.
#include "panel/paint_panels.h"
#include "panel/panel_tables.h"

// Fills g_PanelPaintHandlers so that module id m finds its painter at entry m - 1; a painter out
// of place in this list would draw another module's panel.
void RegisterPanelPainters() {
  static constexpr PanelModelHandler kPainters[kPanelHandlerCount] = {
      PaintSynthPanel, PaintCompPanel,    PaintWahPanel,   PaintFxAPanel,    PaintDsOdPanel,
      PaintAmpPanel,   PaintCabPanel,     PaintNsPanel,    PaintToneCapPanel, PaintEqPanel,
      PaintFxBPanel,   PaintDelayPanel,   PaintReverbPanel, PaintVolPanel,   PaintFxLoopPanel,
  };
  for (int i = 0; i < kPanelHandlerCount; ++i) g_PanelPaintHandlers[i] = kPainters[i];
}
