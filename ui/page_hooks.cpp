/*
 * Builds the starting hook table and passes panel calls through it. The function hooks start
 * non-null, with None where there is nothing to draw, so they can be called unchecked, while the
 * two panel tables start null.
 */
#include "ui/page_hooks.h"

#include "ui/drop_down_list.h"
#include "ui/page_ctrl.h"
#include "ui/page_global_eq.h"
#include "ui/page_looper_midi.h"
#include "ui/page_system.h"

namespace {

void None() {}

PageHooks Defaults() {
  PageHooks h{};
  h.frameStep = None;
  h.panelSyncHandlers = nullptr;
  h.panelPaintHandlers = nullptr;
  h.drawExpPage = None;
  h.drawSystemPage = DrawSystemPage;
  h.drawCtrlPage = DrawCtrlPage;
  h.drawGlobalEqPage = DrawGlobalEqPage;
  h.drawMidiPage = DrawMidiPage;
  h.drawLooperPage = DrawLooperPage;
  h.drawList = DrawDropDownList;
  h.colourListState = ColourListState;
  return h;
}

void CallFrom(const PanelModelHandler* table, int moduleId, uint8_t model) {
  // The id is checked before it is used as an index: 15 reads entry 14, and 0 or 16 does nothing.
  if (!table || moduleId < 1 || moduleId > kPanelHandlerCount) return;
  PanelModelHandler handler = table[moduleId - 1];
  if (handler) handler(model);
}

}  // namespace

PageHooks g_PageHooks = Defaults();

void ResetPageHooks() { g_PageHooks = Defaults(); }

void CallPanelSync(int moduleId, uint8_t model) {
  CallFrom(g_PageHooks.panelSyncHandlers, moduleId, model);
}

void CallPanelPaint(int moduleId, uint8_t model) {
  CallFrom(g_PageHooks.panelPaintHandlers, moduleId, model);
}
