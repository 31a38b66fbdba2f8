#include "ui/page_hooks.h"

#include "ui/drop_down_list.h"

namespace {

void None() {}

PageHooks Defaults() {
  PageHooks h{};
  h.panelSyncHandlers = nullptr;
  h.panelPaintHandlers = nullptr;
  h.drawExpPage = None;
  h.drawSystemPage = None;
  h.drawCtrlPage = None;
  h.drawGlobalEqPage = None;
  h.drawMidiPage = None;
  h.drawLooperPage = None;
  h.drawList = DrawDropDownList;
  h.colourListState = ColourListState;
  return h;
}

void CallFrom(const PanelModelHandler* table, int moduleId, uint8_t model) {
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
