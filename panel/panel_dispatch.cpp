/*
 * Connects the frame composition and the pointer input to the per-module panel handlers.
 * Installing fills the page hooks; a press or drag is then forwarded with the selected module and
 * its current model byte.
 */
#include "panel/panel_dispatch.h"

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "panel/paint_tone_cap.h"
#include "panel/panel_tables.h"
#include "ui/page_hooks.h"

void InstallPanelHandlers() {
  RegisterPanelPainters();
  g_PageHooks.frameStep = AdvanceToneCaptureSteps;
  g_PageHooks.panelSyncHandlers = g_PanelSyncHandlers;
  g_PageHooks.panelPaintHandlers = g_PanelPaintHandlers;
}

uint8_t SelectedPanelModel() {
  // FX LOOP is answered before the record lookup because its model byte sits in the spare field.
  if (g_SelectedModule == ModuleFxLoop) return g_EditPreset.fxLoop.spare;
  const ModuleRecord* record = ModuleRecordOf(&g_EditPreset, g_SelectedModule);
  return record ? record->model : 0;
}

bool PressSelectedPanel(uint16_t x, uint16_t y) {
  if (!InsidePanelArea(x, y)) return false;
  CallPanelPress(g_SelectedModule, x, y, SelectedPanelModel());
  return true;
}

void DragSelectedPanel(uint16_t x, uint16_t y) {
  // No area check, so a drag may run past the panel edge.
  CallPanelDrag(g_SelectedModule, x, y, SelectedPanelModel());
}
