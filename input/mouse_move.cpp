// Mouse moves: the hover state rebuilt from scratch on every move, and the
// drags of settings sliders, list thumbs, the preset scrollbar and the
// chain markers while the button is held. A move reads and drags the shared
// records throughout and opens no window, so it runs whole with
// g_StateMutex held: everything below OnMainMouseMove is called under it.
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "input/press_steps.h"
#include "link/link_ui_state.h"
#include "ui/chain_view.h"
#include "ui/drop_down_list.h"
#include "ui/page_looper_midi.h"
#include "ui/param_slider.h"
#include "ui/pointer_state.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace {

// Callers pass computed list numbers, so one outside the table counts as a miss and is never used
// as an index.
bool HitTestList(int list, uint16_t x, uint16_t y) {
  if (list < 0 || list >= kDropDownListCount) return false;
  return g_DropDownLists[list].HitTest(x, y);
}

// The new first row is kept both as the open list's scroll and in the module's own memory slot.
// TONE CAP has a third copy in g_ModelListTop, and all of them must change together.
void DragModelThumb(int index, uint16_t y) {
  const ScrollingModelList& t = kScrollingModelLists[index];
  const int r = StepThumb(g_ListScroll, y - 195.5, t.pitch, t.lastFirstRow, 0.0, true);
  g_ListScroll = static_cast<int8_t>(r);
  g_ListScrollMemory[index] = r;
  if (t.module == ModuleToneCap) g_ModelListTop = r;
}

void DragChannelThumb(uint16_t y) {
  const bool mode1 = g_MidiListMode == 1;
  // Both modes cover nearly the same track: 6 steps of 30 make 180, 7 steps of 25.7 make 179.9.
  const int r = StepThumb(g_ListScroll, y - 235.0, mode1 ? 30.0 : 25.7, mode1 ? 6 : 7, 25.0, false);
  g_ListScroll = static_cast<int8_t>(r);
  g_ListScrollMemory[6] = r;
}

// The first 26 pixels of the control give 0 and anything below its bottom gives the largest
// offset. In between the fraction is dropped: 100 pixels further down at pitch 1.07 is 93.46, so
// 93.
int MidiThumbOffset(uint16_t y, double pitch, int largest) {
  const ControlRect& r = g_ControlRects[145];
  if (y < r.top + 26) return 0;
  if (y > r.bottom) return largest;
  const int v = static_cast<int>((y - r.top - 26) / pitch);
  return v > largest ? largest : v;
}

// ---- the open view; true to stop ----

bool MoveSystemPage(uint16_t x, uint16_t y) {
  // The popup claims the move only while the pointer is on it; elsewhere the page behind is tested
  // as usual.
  if (g_OpenPopup == 2000 && HitRow(x, y, 148)) {
    if (g_CtrlSettings.systemSelector == 0) {
      for (int row = 151; row <= 156; ++row) {
        // Ids follow the row numbers, so row 155 gives 2005. Row 154 is left out, and with it
        // 2004; the second list leaves out 2010 and 2014 in the same way.
        if (row != 154 && HitRow(x, y, row)) g_HoverControlId = 2001 + row - 151;
      }
    } else if (g_CtrlSettings.systemSelector == 1) {
      for (int row = 157; row <= 164; ++row) {
        if (row != 160 && row != 164 && HitRow(x, y, row)) g_HoverControlId = 2007 + row - 157;
      }
    }
    if (HitRect(x, y, 483, 336, 560, 356)) g_HoverControlId = 2015;
    return true;
  }
  // Off the page the move is not claimed, and OnMainMouseMove goes on to the rest of the window.
  if (!HitRow(x, y, 30)) return false;
  if (HitRect(x, y, g_ChainGapRects[36])) g_HoverControlId = 2000;
  for (int row = 15; row <= 33; ++row) {
    if (HitRect(x, y, g_ChainGapRects[row])) {
      g_HoverControlId = 431 + row - 15;
      break;
    }
  }
  const int b = g_SystemSettings.systemOutput != 0 ? 1 : 0;
  // The second and third sliders work on the bytes of the chosen output: 1 and 3 when systemOutput
  // is 0, otherwise 4 and 6. The other four targets are the same for both.
  const int targets[6] = {0, 1 + 3 * b, 3 + 3 * b, 10, 11, 12};
  for (int k = 0; k < 6; ++k) {
    if (g_ParamSliders[kSystemSliderFirst + k].DragByte(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                        SystemSettingsByte(targets[k])) == 1) {
      // The first slider that takes the drag ends the loop, so one move cannot change two values.
      break;
    }
  }
  // The results are dropped because the page claims the move either way.
  HitTestList(62, x, y);
  HitTestList(63, x, y);
  return true;
}

bool MoveCtrlPage(uint16_t x, uint16_t y) {
  if (!HitRow(x, y, 30)) return false;
  if (HitRect(x, y, g_CtrlPageRects[32])) g_HoverControlId = 99;
  if (HitRect(x, y, g_CtrlPageRects[37])) g_HoverControlId = 2016;
  for (int list = 102; list <= 108; ++list) HitTestList(list, x, y);
  return true;
}

bool MoveGlobalEqPage(uint16_t x, uint16_t y) {
  if (!HitRow(x, y, 79)) return false;
  for (int row = 0; row < kGlobalEqRectCount; ++row) {
    if (HitRect(x, y, g_GlobalEqRects[row])) {
      g_HoverControlId = 470 + row;
      break;
    }
  }
  const int e = g_OutputSettings.eqOutput;
  // eqOutput picks the group to write to, so a value outside the groups skips the sliders instead
  // of writing past them.
  if (e >= 0 && e < kEqGroupCount) {
    for (int k = 0; k < 8; ++k) {
      // Slider k edits element 1 + k; element 0 of the group is not reached by these drags.
      if (g_ParamSliders[kGlobalEqSliderFirst + k].Drag(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                        &g_OutputSettings.eqGroups[e][1 + k]) == 1) {
        break;
      }
    }
  }
  HitTestList(64, x, y);
  return true;
}

// Each popup returns before the page's own buttons are tested, even when the pointer is outside
// it. The caller stops after this page in every case.
void MoveExpPage(uint16_t x, uint16_t y) {
  if (g_OpenPopup == 62) {
    if (!HitRow(x, y, 27)) return;
    if (HitRect(x, y, g_ExpPageRects[7])) g_HoverControlId = 69;
    else if (HitRect(x, y, g_ExpPageRects[34])) g_HoverControlId = 85;
    else if (HitRect(x, y, g_ExpPageRects[35])) g_HoverControlId = 86;
    // Rows 9 .. 23 give 70 .. 84, just below the 85 and 86 set above.
    for (int row = 9; row <= 23; ++row) {
      if (HitRect(x, y, g_ExpPageRects[row])) {
        g_HoverControlId = 61 + row;
        break;
      }
    }
    return;
  }
  if (g_OpenPopup == 63) {
    if (!HitRow(x, y, 28)) return;
    const int module = g_SelectedModule;
    if (module >= 1 && module <= kModuleCount) {
      g_InputHooks.mergePanelDrag(module, x, y, ModelByteOf(module));
    }
    if (HitRect(x, y, g_ExpPageRects[8])) g_HoverControlId = 68;
    // Rows 91 .. 109 give 352 .. 370. There is no break, so where rows overlap the last one wins.
    for (int row = 91; row <= 109; ++row) {
      if (HitRow(x, y, row)) g_HoverControlId = 352 + row - 91;
    }
    return;
  }
  const int p = g_AssignViewState.editedPedal;
  // The test for pedal 0 or 1 comes first because p is the index into pedalSetting.
  const bool modesOffered = (p == 0 || p == 1) && g_CtrlSettings.pedalSetting[p] == 0;
  if (HitRect(x, y, g_ExpPageRects[0])) g_HoverControlId = 60;
  else if (HitRect(x, y, g_ExpPageRects[1])) g_HoverControlId = 61;
  else if (modesOffered && HitRect(x, y, g_ExpPageRects[2])) g_HoverControlId = 62;
  else if (modesOffered && HitRect(x, y, g_ExpPageRects[3])) g_HoverControlId = 63;
  else if (HitRect(x, y, g_ExpPageRects[4])) g_HoverControlId = 66;
}

// Returns true to stop.
bool MoveOpenView(uint16_t x, uint16_t y) {
  // True means that the open view has used up the move. False lets the always-shown controls and
  // the module view be tested as well.
  const int view = g_OpenView;
  switch (view) {
    case 5: return MoveSystemPage(x, y);
    case 6: return MoveCtrlPage(x, y);
    case 7: return MoveGlobalEqPage(x, y);
    case 8: MoveExpPage(x, y); return true;
    default: break;
  }
  if (view == 12) {
    const int module = g_SelectedModule;
    if (ListTableOf(module - 1) != nullptr) HitTestList(module - 1, x, y);
    const int index = ScrollingListIndex(module);
    // A module without a scrolling list has no thumb to drag. The move is not claimed here, though
    // OnMainMouseMove stops soon after if 12 is also the clicked id.
    if (index < 0) return false;
    if (g_ListScrollbarEnabled != 0 && g_ListThumbPressed[index] != 0) DragModelThumb(index, y);
    return true;
  }
  if (IsListButtonView(view)) return HitTestList(ListOfButton(view), x, y);
  // This branch goes by the clicked id, not the open view, and comes first: while 692 is clicked,
  // the popup thumbs below are not dragged. Neither branch claims the move, so hover ids are still
  // found.
  if (g_ClickedControlId == 692) {
    if (g_MidiListThumbPressed[3] != 0) DragChannelThumb(y);
    HitTestList(83, x, y);
    HitTestList(101, x, y);
  } else if (view == 349) {
    if (g_OpenPopup == 693 && g_MidiListThumbPressed[0] != 0) {
      g_PresetProgramTop = MidiThumbOffset(y, 1.07, 243);
    } else if (g_OpenPopup == 694 && g_MidiListThumbPressed[2] != 0) {
      g_CcChartTop = MidiThumbOffset(y, 13.05, 20);
    } else if (g_OpenPopup == 695 && g_MidiListThumbPressed[1] != 0) {
      g_ProgramMapTop = MidiThumbOffset(y, 1.07, 243);
    }
  }
  return false;
}

void MoveOverlay(int view, uint16_t x, uint16_t y) {
  if (view == 2035) {
    if (HitRow(x, y, 165)) g_HoverControlId = 2039;
    else if (HitRow(x, y, 166)) g_HoverControlId = 2040;
  } else if (view == 2036) {
    // While the slot list is open, neither overlay button is tested and the hover id stays 0.
    if (g_ClickedControlId == 2041) {
      HitTestList(125, x, y);
      if (g_ListThumbPressed[7] != 0) {
        // This list keeps its scroll in slot 7 alone, so the step starts from there and not from
        // g_ListScroll.
        g_ListScrollMemory[7] = StepThumb(g_ListScrollMemory[7], y - 125.5, 8.485, 35, 0.0, false);
        g_ClickedControlId = 2041;
      }
      return;
    }
    if (HitRow(x, y, 167)) g_HoverControlId = 2041;
    else if (HitRow(x, y, 168)) g_HoverControlId = 2042;
  } else {
    if (HitRow(x, y, 169)) g_HoverControlId = 2043;
    else if (HitRow(x, y, 170)) g_HoverControlId = 2044;
  }
}

// The marker's height range within its gap, measured from the gap's top: a is inside, b is not.
struct MarkerBand {
  int id;
  int a, b;
};
// Ranges may overlap. With the first two markers in one gap, 25 pixels below its top hits both,
// and 32 wins because it is tested later.
constexpr MarkerBand kMarkerBands[kChainMarkers] = {{31, 11, 26}, {32, 25, 40}, {29, 45, 60}, {30, 60, 75}};

void MoveAlwaysShown(uint16_t x, uint16_t y) {
  if (y >= 42 && y <= 70) {
    if (x >= 502 && x <= 642) g_HoverControlId = 1;
    else if (x >= 691 && x <= 830) g_HoverControlId = 2;
    else if (x >= 876 && x <= 1011) g_HoverControlId = 3;
    else if (x >= 1062 && x <= 1200) g_HoverControlId = 4;
  }
  for (int row = 8; row <= 11; ++row) {
    if (HitRow(x, y, row)) g_HoverControlId = row - 3;
  }
  if (HitRow(x, y, 41)) g_HoverControlId = 110;
  if (HitRow(x, y, 89)) g_HoverControlId = 349;
  if (HitRow(x, y, 16)) {
    g_HoverControlId = 11;
    const int top = g_ControlRects[16].top;
    for (int k = 0; k < kPresetListRows; ++k) {
      // Rows are 23 apart but only 0 .. 20 count. At 21 or 22 pixels below a row's top the list
      // has the hover id 11 while no row is marked.
      if (top + 23 * k <= y && y <= top + 23 * k + 20) {
        g_HoverPresetRow = static_cast<uint8_t>(k);
        break;
      }
    }
  }
  if (HitRow(x, y, 17)) g_HoverControlId = 33;
  // Once the thumb is pressed, the drag goes on and keeps its id even when the pointer leaves the
  // scrollbar.
  if (g_ClickedControlId == 33 && g_ButtonDown == 1) {
    g_HoverControlId = 33;
    // The distance is taken from the press and not from the last move, so rounding does not add
    // up. 100 pixels down is 65.47 rows, cut to 65, and the sum is then held within the list.
    const int d = static_cast<int>((static_cast<int>(y) - static_cast<int>(g_PresetDragStartY)) / 1.527426);
    int top = g_PresetDragStartTop + d;
    if (top < 0) top = 0;
    if (top > kPresetListLastTop) top = kPresetListLastTop;
    g_PresetListTop = top;
  }
  for (int i = 0; i < kChainPositions; ++i) {
    if (HitRect(x, y, g_ButtonRects[i])) {
      g_HoverControlId = kChainSlotFirst + i;
      break;
    }
  }
  for (int i = 0; i < kChainGapCount; ++i) {
    if (HitRectOpenBottom(x, y, g_ChainGapRects[i])) {
      g_HoverChainGap = static_cast<uint8_t>(i);
      break;
    }
  }
  for (int k = 0; k < kChainMarkers; ++k) {
    const MarkerBand& m = kMarkerBands[k];
    const int gap = g_EditPreset.chain.marker[k];
    // The marker's position is used as an index into the gap rectangles, so one outside them has
    // no hover area.
    if (gap >= 0 && gap < kChainGapCount) {
      const LayoutRect& r = g_ChainGapRects[gap];
      if (r.left <= x && x <= r.right && r.top + m.a <= y && y < r.top + m.b) g_HoverControlId = m.id;
    }
    // This stands outside the range check: a held marker stays hovered wherever the pointer goes.
    if (g_ClickedControlId == m.id && g_ButtonDown == 1) {
      g_HoverControlId = m.id;
      g_ChainMarkerHover[k] = 1;
    }
  }
}

}  // namespace

// The order of the tests decides who gets the move: the open view, an open drop-down, an overlay,
// then the always-shown controls and the module view. The hover values are cleared before any
// early return, so a move that stops early leaves no old hover behind.
void OnMainMouseMove(int px, int py) {
  // Negative coordinates become 0; a plain cast would turn -5 into 65531, far off the other side.
  const uint16_t x = static_cast<uint16_t>(px < 0 ? 0 : px);
  const uint16_t y = static_cast<uint16_t>(py < 0 ? 0 : py);
  g_MouseX = x;
  g_MouseY = y;
  g_HoverControlId = 0;
  g_HoverChainGap = kNoHover;
  g_HoverPresetRow = kNoHover;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (ToneCaptureBusy()) return;
  if (MoveOpenView(x, y)) return;
  if (g_ClickedControlId >= 2001 && g_ClickedControlId <= 2014) {
    // Clicked ids 2001 .. 2014 belong to lists 86 .. 99. Only a hit in the list stops the move.
    if (HitTestList(86 + g_ClickedControlId - 2001, x, y)) return;
  }
  if (g_ClickedControlId == 12) return;
  if (g_OpenView >= 2035 && g_OpenView <= 2037) {
    MoveOverlay(g_OpenView, x, y);
    return;
  }
  MoveAlwaysShown(x, y);
  // Runs last, so its ids replace those of the always-shown controls where both match.
  HoverHitTestMainView(x, y);
}
