#include "panel/panel_tables.h"

#include "catalogue/preset_record.h"

PanelModelHandler g_PanelPaintHandlers[kPanelHandlerCount] = {
    PaintNothing, PaintNothing, PaintNothing, PaintNothing, PaintNothing,
    PaintNothing, PaintNothing, PaintNothing, PaintNothing, PaintNothing,
    PaintNothing, PaintNothing, PaintNothing, PaintNothing, PaintNothing,
};

uint8_t g_SyncedModule = kNoSyncedModule;
uint8_t g_SyncedModel = kNoSyncedModule;

void PaintNothing(uint8_t) {}

bool InsidePanelArea(int x, int y) {
  return x >= kPanelLeft && x <= kPanelRight && y >= kPanelTop && y <= kPanelBottom;
}

void ResetPanelTables() {
  g_SyncedModule = kNoSyncedModule;
  g_SyncedModel = kNoSyncedModule;
  for (PanelModelHandler& h : g_PanelPaintHandlers) h = PaintNothing;
}
