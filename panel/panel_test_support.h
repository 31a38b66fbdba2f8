#pragma once
// Shared by the panel tests: a clean state, pointer positions on slider
// tracks and a table-driven check of one slider row of a layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"
#include "link/link_ui_state.h"
#include "panel/panel_tables.h"
#include "ui/back_buffer.h"
#include "ui/param_slider.h"

// A slider row as the panel should offer it.
struct SliderCase {
  int module;
  int model;
  int pageEntry;  // g_PanelPages entry to set (-1 none; CAB: kPageCab sets all CAB pages)
  int page;
  int slot;
  int word;
  float min;
  float max;
  float steps;
  int quantMode;
  int clamp;      // the bound the sync lowers the word to
};

inline void ResetPanelTestState() {
  g_EditPreset = PresetRecord();
  g_DevicePreset = PresetRecord();
  ResetLinkUiState();
  ResetPanelTables();
  g_CtrlSettings = CtrlSettings();
  std::memset(g_ToneCapSlotKinds, 0, sizeof(g_ToneCapSlotKinds));
  g_SliderQuantMode = 0;
  g_BackBufferDC = nullptr;
  InitParamSliders();
  for (ParamSlider& s : g_ParamSliders) {
    s.pressed = 0;
    s.hover = 0;
    s.raw = 0;
  }
}

inline int MidX(int slot) { return (g_ParamSliders[slot].left + g_ParamSliders[slot].right) / 2; }
inline int MidY(int slot) { return (g_ParamSliders[slot].top + g_ParamSliders[slot].bottom) / 2; }

inline uint16_t* Words(int module) { return ModuleRecordOf(&g_EditPreset, module)->words; }

inline void SetModel(int module, int model) {
  ModuleRecordOf(&g_EditPreset, module)->model = static_cast<uint8_t>(model);
}

inline void SetPage(int module, int entry, int page) {
  if (entry < 0) return;
  if (module == ModuleCab) {
    SetCabPanelPage(page);
  } else {
    g_PanelPages[entry] = page;
  }
}

inline uint8_t ModelOf(int module) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r ? r->model : g_EditPreset.fxLoop.spare;
}

inline void Sync(int module) { CallPanelSyncHandler(module, ModelOf(module)); }
inline void Press(int module, int x, int y) {
  CallPanelPress(module, static_cast<uint16_t>(x), static_cast<uint16_t>(y), ModelOf(module));
}
inline void Drag(int module, int x, int y) {
  CallPanelDrag(module, static_cast<uint16_t>(x), static_cast<uint16_t>(y), ModelOf(module));
}

// The value a word ends at when its slider is dragged past the right end.
inline uint16_t RightEndValue(const SliderCase& c) {
  if (c.quantMode == 0) return static_cast<uint16_t>(c.steps);
  TempoSyncFamily f = QuantModeFamily(c.quantMode);
  return static_cast<uint16_t>(TempoSyncFirstCode(f) + TempoSyncCodeCount(f) - 1);
}

// Sync clamps and ranges the slot; a press in the middle of the track sets
// the word (and nothing else of the preset); drags past either end store
// 0 and the right end; g_SliderQuantMode is 0 after every call.
inline void ExpectSliderRow(const SliderCase& c) {
  SCOPED_TRACE(testing::Message() << "module " << c.module << " model " << c.model << " page "
                                  << c.page << " slot " << c.slot << " word " << c.word);
  ResetPanelTestState();
  g_SelectedModule = c.module;
  SetModel(c.module, c.model);
  SetPage(c.module, c.pageEntry, c.page);
  uint16_t* words = Words(c.module);

  words[c.word] = static_cast<uint16_t>(c.clamp + 7);
  Sync(c.module);
  EXPECT_EQ(words[c.word], c.clamp);

  words[c.word] = 3;
  Sync(c.module);
  const ParamSlider& s = g_ParamSliders[c.slot];
  EXPECT_EQ(s.raw, 3.0f);
  EXPECT_EQ(s.displayMin, c.min);
  EXPECT_EQ(s.displayMax, c.max);
  EXPECT_EQ(s.steps, c.steps);

  PresetRecord before = g_EditPreset;
  Press(c.module, MidX(c.slot), MidY(c.slot));
  EXPECT_EQ(g_SliderQuantMode, 0);
  uint16_t half = static_cast<uint16_t>(static_cast<int>(c.steps) / 2);
  uint16_t expected = c.quantMode ? SnapTempoSync(QuantModeFamily(c.quantMode), half) : half;
  EXPECT_EQ(words[c.word], expected);
  words[c.word] = before.modules[c.module - 1].words[c.word];
  EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof(PresetRecord)), 0) << "another byte changed";

  Drag(c.module, s.right + 40, MidY(c.slot));
  EXPECT_EQ(words[c.word], RightEndValue(c));
  Drag(c.module, s.left - 40, 0);
  EXPECT_EQ(words[c.word], 0);
  EXPECT_EQ(g_SliderQuantMode, 0);
  EndSliderDrags();
}

// A press on the slot's track changes no byte of the preset.
inline void ExpectSlotDead(int module, int slot) {
  PresetRecord before = g_EditPreset;
  Press(module, MidX(slot), MidY(slot));
  Drag(module, g_ParamSliders[slot].right + 40, MidY(slot));
  EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof(PresetRecord)), 0) << "slot " << slot;
  EXPECT_EQ(g_SliderQuantMode, 0);
  EndSliderDrags();
}
