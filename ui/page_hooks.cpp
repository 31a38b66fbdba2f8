#include "ui/page_hooks.h"

namespace {

void None() {}
void NoList(int, const std::u16string*, uint8_t) {}
int NoState(int) { return 0; }

PageHooks Empty() {
  PageHooks h{};
  h.panelSyncHandlers = nullptr;
  h.panelPaintHandlers = nullptr;
  h.drawExpPage = None;
  h.drawSystemPage = None;
  h.drawCtrlPage = None;
  h.drawGlobalEqPage = None;
  h.drawMidiPage = None;
  h.drawLooperPage = None;
  h.drawList = NoList;
  h.colourListState = NoState;
  return h;
}

void CallFrom(const PanelModelHandler* table, int moduleId, uint8_t model) {
  if (!table || moduleId < 1 || moduleId > kPanelHandlerCount) return;
  PanelModelHandler handler = table[moduleId - 1];
  if (handler) handler(model);
}

}  // namespace

PageHooks g_PageHooks = Empty();

void ResetPageHooks() { g_PageHooks = Empty(); }

void CallPanelSync(int moduleId, uint8_t model) {
  CallFrom(g_PageHooks.panelSyncHandlers, moduleId, model);
}

void CallPanelPaint(int moduleId, uint8_t model) {
  CallFrom(g_PageHooks.panelPaintHandlers, moduleId, model);
}
