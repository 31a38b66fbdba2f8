#pragma once
// The handler tables of the module parameter panel and the state the
// handlers share.
//
// The panel is the lower middle of the main window (x 196 .. 886,
// y 327 .. 500 in design coordinates). Each module has four handlers, held
// in four tables of fifteen slots in ModuleId order (entry m - 1 for module
// m); the callers go through the entry of g_SelectedModule and never know
// which module they serve:
//   press and drag: (x, y, model byte) - hand the pointer to the sliders of
//                   the module's layout, which store into the record words;
//   sync:           (model byte) - clamp the words and range every shown
//                   slider (the paged modules also write their page byte);
//   paint:          (model byte) - draw the panel.
// The model byte is that of the selected module's record in g_EditPreset
// (counted from 0).
//
// Every handler runs on the UI thread with g_StateMutex held by its caller
// (the frame composition around sync and paint, the pointer input around
// press, drag and its direct sync calls) and takes no lock itself.
//
// Painters register themselves: g_PanelPaintHandlers starts with
// PaintNothing in every slot, and RegisterPanelPainters() (defined with the
// paint handlers, in the paint_* files of this folder) stores
// PaintSynthPanel .. PaintFxLoopPanel into slots 0 .. 14. The editor calls
// it once at start, before it points g_PageHooks.panelPaintHandlers at the
// table. Nothing in this file calls it.
//
// Who defines what: the panel_* files define every press, drag and sync
// handler (SyncReverbPanel, SyncVolPanel and SyncFxLoopPanel included) and
// the press, drag and sync tables; the paint_* files define the fifteen
// Paint*Panel handlers and RegisterPanelPainters, and no sync handler.
#include <cstdint>

#include "link/link_ui_state.h"  // g_SelectedModule, g_PanelPages, g_CabPanelPages
#include "ui/page_hooks.h"       // PanelModelHandler, kPanelHandlerCount

// A panel handler of the press or drag kind: (x, y, model byte).
using PanelPointerHandler = void (*)(uint16_t x, uint16_t y, uint8_t model);

extern const PanelPointerHandler g_PanelPressHandlers[kPanelHandlerCount];
extern const PanelPointerHandler g_PanelDragHandlers[kPanelHandlerCount];
extern const PanelModelHandler g_PanelSyncHandlers[kPanelHandlerCount];
// Filled by RegisterPanelPainters; PaintNothing until then.
extern PanelModelHandler g_PanelPaintHandlers[kPanelHandlerCount];

// The paint handler of a slot that no painter has registered.
void PaintNothing(uint8_t model);
// Defined with the paint handlers: fills g_PanelPaintHandlers.
void RegisterPanelPainters();

// The panel area, bounds included.
constexpr int kPanelLeft = 196;
constexpr int kPanelTop = 327;
constexpr int kPanelRight = 886;
constexpr int kPanelBottom = 500;
bool InsidePanelArea(int x, int y);

// g_SyncedModule and g_SyncedModel (the module and model for which the
// pointer input last set the sliders up outside a frame) belong to the
// pointer input (input/input_state.h).

// The handlers of module 1 .. 15 through the tables; nothing for any other
// module. The callers hold g_StateMutex. CallPanelPress and CallPanelDrag
// have the form of the pointer input's panelPress and panelDrag hooks.
void CallPanelPress(int moduleId, uint16_t x, uint16_t y, uint8_t model);
void CallPanelDrag(int moduleId, uint16_t x, uint16_t y, uint8_t model);
void CallPanelSyncHandler(int moduleId, uint8_t model);

// ---- Panel pages -------------------------------------------------------
// Entries of g_PanelPages.
constexpr int kPageFxA = 0;
constexpr int kPageEqModel5 = 1;
constexpr int kPageEqModel7 = 2;
constexpr int kPageFxB = 3;
constexpr int kPageDelayModel7 = 4;
constexpr int kPageDelayModel8 = 5;
constexpr int kPageReverbModel3 = 6;
constexpr int kPageReverbModel4 = 7;
constexpr int kPageReverbModel8 = 8;
constexpr int kPageReverbModel10 = 9;
constexpr int kPageSynth = 10;
constexpr int kPageCab = 11;
constexpr int kPageReverbModel7 = 12;
constexpr int kCabUserModelFirst = 43;

// The g_PanelPages entry of a module's model, -1 when that model has one
// page (CAB's user cabinets, models 43 and up, included).
int PanelPageEntry(int moduleId, uint8_t model);
// Sets CAB's page: g_PanelPages entry 11 and all 63 entries of
// g_CabPanelPages. (The page arrows themselves belong to the pointer input.)
void SetCabPanelPage(int page);

// Back to the state at program start: the paint table PaintNothing.
// (g_PanelPages live with the link's UI state.)
void ResetPanelTables();
