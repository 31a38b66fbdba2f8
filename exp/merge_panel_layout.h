#pragma once
// The slider layouts of the MERGE panel: for each module, model and page the
// sliders (slots 16 .. 30 of g_ParamSliders), the merge words of
// g_MergeModuleArea they edit, their captions, ranges, clamp bounds and unit
// labels. The four kinds of merge handler (paint, press, drag, sync) walk the
// same layout, so press and drag offer exactly the slots the painter shows.
//
// UI thread only. The layouts read g_EditPreset (SYNTH's mode words only) and
// the page bytes g_PanelPages / g_CabPanelPages; they write nothing.
#include <cstdint>

constexpr int kMergeRowsMax = 15;
constexpr int kMergeExtraClampsMax = 4;

// Row flags.
constexpr uint8_t kMergeRowNoText = 1;     // slider drawn without its value text
constexpr uint8_t kMergeRowNoSync = 2;     // sync neither clamps the word nor ranges the slot
constexpr uint8_t kMergeRowTwoLines = 4;   // caption "first\nsecond" on two lines

struct MergeSliderRow {
  uint8_t slot;              // 16 .. 30
  uint8_t word;              // merge word (FX LOOP: 0 send, 1 return, 2 mix)
  const char16_t* caption;   // null: the painter draws none for this row
  float displayMin;
  float displayMax;
  float steps;
  uint16_t bound;            // the sync lowers a larger word to this
  const char16_t* unit;      // null: no unit label
  int8_t unitDx;             // unit label anchor relative to (track right, track top)
  int8_t unitDy;
  uint8_t flags;
};

struct MergeClamp {
  uint8_t word;
  uint16_t bound;
};

struct MergeLayout {
  int module;  // the module whose words the rows edit (FX LOOP for VOL)
  int count;
  MergeSliderRow rows[kMergeRowsMax];
  int clampCount;  // clamps of words that no row shows
  MergeClamp clamps[kMergeExtraClampsMax];
};

// The layout of a module (1 .. 15; 14 VOL gives FX LOOP's) for a model byte
// in the current page state. false, with an empty layout, for a model or
// page without sliders and for a module outside 1 .. 15.
bool MergeLayoutOf(int module, uint8_t model, MergeLayout* out);

// Merge word w of a module in g_MergeModuleArea: words 0 .. 39 of the
// records of modules 1 .. 14; FX LOOP's words 0, 1, 2 are the send level,
// return level and mix of its record. Null for anything else.
uint16_t* MergeWordOf(int module, int word);

// True when the module's painter covers the two page arrows of the MERGE
// sub-page with image 258 for this model.
bool MergePanelCoversArrows(int module, uint8_t model);

// The page byte entries of the paged panels, read as signed 8-bit values.
int MergePageByte(int entry);
// CAB's page for a model: its g_CabPanelPages entry (entry 0 for a model
// byte beyond the 63 entries, which are always written together).
int MergeCabPage(uint8_t model);
