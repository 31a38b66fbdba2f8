#pragma once
// What the frame composition calls in the parts of the editor that draw
// inside it but live elsewhere: the module parameter panels, the EXP page,
// and (until they are part of this library) the page painters and the
// drop-down list widget. Each entry does nothing until the editor sets it
// at start. All of them are called on the UI thread with g_StateMutex held
// and must not take it again.
#include <cstdint>
#include <string>

// A panel handler of the sync or paint kind: (model byte, counted from 0).
using PanelModelHandler = void (*)(uint8_t model);

constexpr int kPanelHandlerCount = 15;  // one per ModuleId 1 .. 15

struct PageHooks {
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
  // the item shown as current.
  void (*drawList)(int list, const std::u16string* items, uint8_t value);
  // Open/closed state of the SYSTEM colour list k (0 .. 13): 1 open,
  // 2 closed after a click.
  int (*colourListState)(int k);
};

extern PageHooks g_PageHooks;

// Every hook back to doing nothing.
void ResetPageHooks();

// The sync and paint handler of a module through the tables; nothing for a
// module outside 1 .. 15 or without a table.
void CallPanelSync(int moduleId, uint8_t model);
void CallPanelPaint(int moduleId, uint8_t model);
