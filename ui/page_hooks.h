#pragma once
// What the frame composition calls in the parts of the editor that draw
// inside it: the module parameter panels and the EXP page, which live
// outside this library and do nothing until the editor sets them at start;
// the page painters and the drop-down list widget, which start out as this
// library's own (tests put recorders in their place). All of them are
// called on the UI thread with g_StateMutex held and must not take it again.
#include <cstdint>
#include <string>

// A panel handler of the sync or paint kind: (model byte, counted from 0).
using PanelModelHandler = void (*)(uint8_t model);

constexpr int kPanelHandlerCount = 15;  // one per ModuleId 1 .. 15

struct PageHooks {
  // Runs first in every frame, whatever the window shows: the counts that
  // go by frames (the module panels' timed steps).
  void (*frameStep)();
  // Tables of fifteen handlers in ModuleId order (entry m - 1 for module m);
  // null: no panel is synced or painted.
  const PanelModelHandler* panelSyncHandlers;
  const PanelModelHandler* panelPaintHandlers;
  // The EXP page with its FUNCTION and MERGE sub-pages.
  void (*drawExpPage)();
  // The page painters of the SYSTEM, CTRL, GLOBAL EQ, MIDI and LOOPER pages.
  void (*drawSystemPage)();
  void (*drawCtrlPage)();
  void (*drawGlobalEqPage)();
  void (*drawMidiPage)();
  void (*drawLooperPage)();
  // Draws drop-down list `list` of the list table with its item texts and
  // the item shown as current (DrawDropDownList).
  void (*drawList)(int list, const std::u16string* items, uint8_t value);
  // Open/closed state of the SYSTEM colour list k (0 .. 13): 1 open,
  // 2 closed after a click (g_ColourListState).
  int (*colourListState)(int k);
};

extern PageHooks g_PageHooks;

// Every hook back to its start: the panels and the EXP page do nothing, the
// lists and pages are drawn by their own painters.
void ResetPageHooks();

// The sync and paint handler of a module through the tables; nothing for a
// module outside 1 .. 15 or without a table.
void CallPanelSync(int moduleId, uint8_t model);
void CallPanelPaint(int moduleId, uint8_t model);
