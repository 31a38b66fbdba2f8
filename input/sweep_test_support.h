#pragma once
// Test support: a sweep of the main window's pointer input, as a user's
// hand would go over the window: in each scene (open view, popup and
// selected module) the pointer moves to a point, presses, drags a little,
// releases and turns the wheel. The points are the middle of every layout
// rectangle and value label, and a coarse grid; the scenes are every module
// view, model list and MERGE panel, the pages and their popups, and a few
// open lists of the panels' list buttons. Header only, for the tests that
// run the pointer input (input tests, sim tests).
#include <utility>
#include <vector>

#include "catalogue/module_ids.h"
#include "input/pointer_input.h"
#include "link/link_ui_state.h"
#include "ui/layout_tables.h"
#include "ui/ui_state.h"

struct SweepScene {
  int view;
  int popup;
  int module;
};

inline std::vector<SweepScene> SweepScenes() {
  std::vector<SweepScene> scenes;
  for (int m = ModuleSynth; m <= ModuleFxLoop; ++m) {
    scenes.push_back({0, 0, m});                // the module view
    scenes.push_back({12, 0, m});               // its model list
    scenes.push_back({ControlExpPage, 63, m});  // its MERGE panel
  }
  const SweepScene pages[] = {
      {ControlSystemPage, 0, ModuleAmp},     {ControlSystemPage, 2000, ModuleAmp},
      {ControlSystemPage, 432, ModuleAmp},   {ControlSystemPage, 434, ModuleAmp},
      {ControlCtrlPage, 0, ModuleAmp},       {ControlGlobalEqPage, 0, ModuleAmp},
      {ControlGlobalEqPage, 470, ModuleAmp}, {ControlExpPage, 0, ModuleAmp},
      {ControlExpPage, 62, ModuleAmp},       {ControlMidiPage, 0, ModuleAmp},
      {ControlMidiPage, 692, ModuleAmp},     {ControlMidiPage, 693, ModuleAmp},
      // Open lists of the panels' list buttons.
      {323, 0, ModuleCab}, {52, 0, ModuleCab}, {101, 0, ModuleSynth}, {116, 0, ModuleFxA},
      {125, 0, ModuleVol}, {399, 0, ModuleReverb}, {2021, 0, ModuleDelay},
  };
  scenes.insert(scenes.end(), std::begin(pages), std::end(pages));
  return scenes;
}

template <typename Rect>
void AddSweepMiddles(const Rect* rects, int n, std::vector<std::pair<int, int>>* points) {
  for (int i = 0; i < n; ++i) {
    const Rect& r = rects[i];
    if (r.right <= r.left && r.bottom <= r.top) continue;  // a row nothing uses
    points->push_back({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
}

// With toolbarAndPresetList false, no point on the toolbar (its buttons
// start chains and dialogs) or on the preset list (its rows select
// presets); with grid, also every 40th pixel across and down.
inline std::vector<std::pair<int, int>> SweepPoints(bool toolbarAndPresetList, bool grid) {
  std::vector<std::pair<int, int>> all;
  AddSweepMiddles(g_ControlRects, kControlRectCount, &all);
  AddSweepMiddles(g_ButtonRects, kButtonRectCount, &all);
  AddSweepMiddles(g_ChainGapRects, kChainGapRectCount, &all);
  AddSweepMiddles(g_ExpPageRects, kExpPageRectCount, &all);
  AddSweepMiddles(g_CtrlPageRects, kCtrlPageRectCount, &all);
  AddSweepMiddles(g_GlobalEqRects, kGlobalEqRectCount, &all);
  AddSweepMiddles(g_ListRects, kListRectCount, &all);
  for (int s = 0; s < kButtonRectCount - 14; ++s) {  // the value labels of slots 0 .. 45
    const LayoutRect& t = SliderTrackRect(s);
    all.push_back({t.right + g_ValueLabelMargins[0] + 5, t.top});
  }
  for (int y = 0; grid && y < kDesignHeight; y += 40) {
    for (int x = 0; x < kDesignWidth; x += 40) all.push_back({x, y});
  }
  if (toolbarAndPresetList) return all;
  std::vector<std::pair<int, int>> points;
  for (const auto& [x, y] : all) {
    const bool toolbar = y <= 75;
    const bool presetList = x >= 985 && y >= 160 && y <= 640;
    if (!toolbar && !presetList) points.push_back({x, y});
  }
  return points;
}

// The scene set up, then one move, press, drag, release and wheel step at
// the point (the wheel up or down by the parity of step).
inline void SweepPoint(const SweepScene& s, int x, int y, int step) {
  g_OpenView = s.view;
  g_OpenPopup = s.popup;
  g_SelectedModule = s.module;
  g_ClickedControlId = 0;
  OnMainMouseMove(x, y);
  OnMainLButtonDown(x, y);
  OnMainMouseMove(x + 6, y + 2);
  OnMainLButtonUp(x + 6, y + 2);
  OnMainMouseWheel(x, y, (step & 1) ? 120 : -120);
}
