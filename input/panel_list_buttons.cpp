// The list buttons of the module panels: which control id a press or a
// hover over each button gives, for each module, model and page. Reads the
// edit copy, the panel pages and the slot kinds: caller holds g_StateMutex.
#include <cstdint>

#include "catalogue/module_ids.h"
#include "catalogue/tone_capture.h"
#include "input/hit_test.h"
#include "input/press_steps.h"
#include "link/link_ui_state.h"
#include "ui/chain_view.h"
#include "ui/ui_state.h"

namespace {

using Cond = bool (*)(uint8_t model);

// One table entry: the button sits at g_ControlRects[row] and counts while its module is selected
// and its condition accepts the model byte. Conditions may also read panel pages and record words,
// so they must run under g_StateMutex.
struct ListButton {
  int module;
  int id;
  int row;  // layout row of g_ControlRects
  int dy;   // moved down by this many pixels
  Cond when;
};

int Page(int slot) { return g_PanelPages[slot]; }
int SynthVoice() { return g_PanelPages[10]; }
// Slot 10 names a voice page (0 .. 2); the common page is 3, and a page
// byte the unit sent beyond that names no voice and shows no buttons.
bool SynthVoicePage() { return SynthVoice() >= 0 && SynthVoice() <= 2; }
// A module without a record gives 0, which hides a button that needs a nonzero word. The index w
// is not checked, so the caller must keep it inside words.
uint16_t Word(int module, int w) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r != nullptr ? r->words[w] : 0;
}
// Model bytes at or past kCabPanelPageCount share the last entry, so the byte cannot index outside
// the array.
int CabPage(uint8_t model) {
  return g_CabPanelPages[model < kCabPanelPageCount ? model : kCabPanelPageCount - 1];
}

#define MODEL_IS(n) [](uint8_t m) { return m == (n); }
// A page slot counts here as just zero or nonzero. The lambda reads it when called, not when the
// table is built, so a constexpr table still follows page changes.
#define MODEL_PAGE(n, slot, set) [](uint8_t m) { return m == (n) && ((Page(slot) != 0) == (set)); }
constexpr Cond kAlways = [](uint8_t) { return true; };

// CabHit addresses these entries by position, so their order is fixed. Button 323 has two because
// its place differs: row 88 on a nonzero page of models below 43, row 147 for models from 43 up,
// whatever the page.
constexpr ListButton kCabButtons[] = {
    {ModuleCab, 52, 23, 0, [](uint8_t m) { return CabPage(m) == 0 && m < 43; }},
    {ModuleCab, 53, 24, 0, [](uint8_t m) { return CabPage(m) == 0 && m < 43; }},
    {ModuleCab, 323, 88, 0, [](uint8_t m) { return CabPage(m) != 0 && m < 43; }},
    {ModuleCab, 323, 147, 0, [](uint8_t m) { return m >= 43; }},
};

// Button 101 depends on a word of the current voice: voice 2 reads word 10 * 2 + 4 = 24. The voice
// must be 0 to 2 here, so the callers test SynthVoicePage before they walk this table.
constexpr ListButton kSynthButtons[] = {
    {ModuleSynth, 100, 31, 0, kAlways},
    {ModuleSynth, 101, 32, 0, [](uint8_t) { return Word(ModuleSynth, 10 * SynthVoice() + 4) != 0; }},
    {ModuleSynth, 102, 33, 0, kAlways},
};

// Ids that share a layout row are kept apart by their conditions: row 115 is 2021, 2022, 374 or
// 2024 for DELAY models 0, 1, 2 and 3. Where one model uses a row twice, dy separates the buttons:
// model 4 has 376 on row 117 and 2025 36 pixels lower.
constexpr ListButton kButtons[] = {
    {ModuleWah, 113, 44, 0, MODEL_IS(6)},
    {ModuleWah, 114, 44, 0, MODEL_IS(7)},
    {ModuleFxA, 115, 46, 0, MODEL_IS(22)},
    {ModuleFxA, 116, 47, 0, MODEL_IS(23)},
    {ModuleFxA, 117, 48, 0, MODEL_IS(24)},
    {ModuleFxA, 118, 49, 0, MODEL_IS(25)},
    {ModuleFxA, 119, 50, 0, MODEL_IS(26)},
    {ModuleFxB, 120, 51, 0, MODEL_IS(22)},
    {ModuleFxB, 121, 52, 0, MODEL_IS(23)},
    {ModuleFxB, 122, 53, 0, MODEL_IS(24)},
    {ModuleFxB, 123, 54, 0, MODEL_IS(25)},
    {ModuleFxB, 124, 55, 0, MODEL_IS(26)},
    {ModuleAmp, 103, 34, 0, kAlways},
    {ModuleAmp, 104, 35, 0, kAlways},
    {ModuleDelay, 105, 36, 0, MODEL_PAGE(7, 4, true)},
    {ModuleDelay, 106, 37, 0, MODEL_PAGE(8, 5, true)},
    {ModuleDelay, 107, 38, 0, MODEL_IS(9)},
    {ModuleDelay, 108, 39, 0, MODEL_IS(11)},
    {ModuleDelay, 109, 40, 0, MODEL_IS(13)},
    {ModuleDelay, 372, 113, 0, MODEL_IS(0)},
    {ModuleDelay, 2021, 115, 0, MODEL_IS(0)},
    {ModuleDelay, 2022, 115, 0, MODEL_IS(1)},
    {ModuleDelay, 2023, 117, 0, MODEL_IS(2)},
    {ModuleDelay, 2024, 115, 0, MODEL_IS(3)},
    {ModuleDelay, 2025, 117, 36, MODEL_IS(4)},
    {ModuleDelay, 2026, 117, 36, MODEL_IS(5)},
    {ModuleDelay, 2027, 117, 0, MODEL_IS(9)},
    {ModuleDelay, 373, 114, 0, MODEL_IS(1)},
    {ModuleDelay, 374, 115, 0, MODEL_IS(2)},
    {ModuleDelay, 375, 116, 0, MODEL_IS(3)},
    {ModuleDelay, 376, 117, 0, MODEL_IS(4)},
    {ModuleDelay, 377, 118, 0, MODEL_IS(5)},
    {ModuleDelay, 378, 119, 0, MODEL_IS(6)},
    {ModuleDelay, 379, 120, 0, MODEL_PAGE(7, 4, true)},
    {ModuleDelay, 380, 121, 0, MODEL_PAGE(8, 5, true)},
    {ModuleDelay, 381, 122, 0, MODEL_IS(9)},
    {ModuleDelay, 382, 123, 0, MODEL_IS(10)},
    {ModuleDelay, 383, 124, 0, MODEL_IS(11)},
    {ModuleDelay, 384, 125, 0, MODEL_IS(12)},
    {ModuleDelay, 385, 126, 0, MODEL_IS(13)},
    {ModuleDelay, 390, 146, 0, MODEL_IS(12)},
    {ModuleReverb, 126, 57, 0, MODEL_IS(0)},
    {ModuleReverb, 127, 58, 0, MODEL_IS(0)},
    {ModuleReverb, 2028, 76, 0, MODEL_IS(0)},
    {ModuleReverb, 2029, 76, 0, MODEL_IS(1)},
    {ModuleReverb, 2030, 76, 0, MODEL_IS(2)},
    {ModuleReverb, 2031, 66, 38, MODEL_PAGE(4, 7, true)},
    {ModuleReverb, 2032, 63, 0, MODEL_IS(6)},
    {ModuleReverb, 2033, 74, 0, MODEL_PAGE(7, 12, true)},
    {ModuleReverb, 2034, 66, 0, MODEL_PAGE(8, 8, true)},
    {ModuleReverb, 128, 59, 0, MODEL_IS(1)},
    {ModuleReverb, 129, 60, 0, MODEL_IS(1)},
    {ModuleReverb, 130, 61, 0, MODEL_IS(2)},
    {ModuleReverb, 131, 62, 0, MODEL_IS(2)},
    {ModuleReverb, 132, 63, 0, MODEL_PAGE(3, 6, false)},
    {ModuleReverb, 133, 64, 0, MODEL_PAGE(3, 6, true)},
    {ModuleReverb, 134, 65, 0, MODEL_PAGE(4, 7, false)},
    {ModuleReverb, 135, 66, 0, MODEL_PAGE(4, 7, true)},
    {ModuleReverb, 136, 67, 0, MODEL_IS(5)},
    {ModuleReverb, 137, 68, 0, MODEL_IS(5)},
    {ModuleReverb, 138, 69, 0, MODEL_IS(6)},
    {ModuleReverb, 139, 70, 0, MODEL_IS(6)},
    {ModuleReverb, 140, 71, 0, MODEL_PAGE(7, 12, false)},
    {ModuleReverb, 141, 72, 0, MODEL_PAGE(7, 12, false)},
    {ModuleReverb, 142, 73, 0, MODEL_PAGE(8, 8, false)},
    {ModuleReverb, 143, 74, 0, MODEL_PAGE(8, 8, true)},
    {ModuleReverb, 144, 75, 0, MODEL_IS(9)},
    {ModuleReverb, 145, 76, 0, MODEL_IS(9)},
    {ModuleReverb, 146, 77, 0, MODEL_PAGE(10, 9, false)},
    {ModuleReverb, 147, 78, 0, MODEL_PAGE(10, 9, true)},
    {ModuleVol, 125, 56, 0, kAlways},
};

bool Hits(const ListButton& b, uint16_t x, uint16_t y, uint8_t model) {
  const ControlRect& r = g_ControlRects[b.row];
  return HitRect(x, y, r.left, r.top + b.dy, r.right, r.bottom + b.dy) && b.when(model);
}

// The first button of the table for the module that holds the point.
template <size_t N>
int FirstHit(const ListButton (&table)[N], int module, uint16_t x, uint16_t y) {
  const uint8_t model = ModelByteOf(module);
  for (const ListButton& b : table) {
    if (b.module == module && Hits(b, x, y, model)) return b.id;
  }
  return 0;
}

// The CAB blocks: each records at most one id, a later one overwriting.
int CabHit(uint16_t x, uint16_t y) {
  int id = 0;
  const uint8_t model = ModelByteOf(ModuleCab);
  if (Hits(kCabButtons[0], x, y, model)) {
    id = 52;
  } else if (Hits(kCabButtons[1], x, y, model)) {
    id = 53;
  }
  if (Hits(kCabButtons[2], x, y, model)) id = 323;
  if (Hits(kCabButtons[3], x, y, model)) id = 323;
  return id;
}

bool ToneCapButtonShown() {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, ModuleToneCap);
  if (r == nullptr) return false;
  // words[5] picks a block of kToneCaptureSlots entries and the model byte the place in it. An
  // index out of range counts as unmarked, so the button shows; the range test must stay ahead of
  // the array read.
  const int index = r->words[5] * kToneCaptureSlots + r->model;
  const bool marked = index >= 0 && index < kToneCaptureKinds * kToneCaptureSlots &&
                      g_ToneCapSlotKinds[index] == 1;
  return !marked;
}

}  // namespace

void PressListButtonsStep4(uint16_t x, uint16_t y) {
  const int module = g_SelectedModule;
  int id = 0;
  if (module == ModuleCab) {
    id = CabHit(x, y);
  } else if (module == ModuleSynth) {
    if (SynthVoicePage()) id = FirstHit(kSynthButtons, module, x, y);
  } else {
    id = FirstHit(kButtons, module, x, y);
  }
  // A miss leaves g_ClickedControlId as it was, so an id recorded earlier in the press survives.
  if (id != 0) g_ClickedControlId = id;
}

void PressListButtonsStep6(uint16_t x, uint16_t y) {
  if (g_SelectedModule == ModuleToneCap && HitRow(x, y, 43) && ToneCapButtonShown()) {
    g_ClickedControlId = 112;
  }
}

// A hit here replaces an id recorded by step 4 or 6. Button 399 belongs to REVERB model 10 while
// slot 9 is 0, the same page on which the table offers button 146.
void PressListButtonsStep8(uint16_t x, uint16_t y) {
  if (g_SelectedModule == ModuleFxLoop && HitRow(x, y, 86)) g_ClickedControlId = 321;
  if (g_SelectedModule == ModuleReverb && ModelByteOf(ModuleReverb) == 10 && Page(9) == 0 &&
      HitRow(x, y, 111)) {
    g_ClickedControlId = 399;
  }
}

// Uses the tables and conditions of the press but returns the id instead of recording it. CAB has
// its own hover call, and FX LOOP has no table entry, so both give 0 here.
int HoverListButtonAt(uint16_t x, uint16_t y) {
  const int module = g_SelectedModule;
  if (module == ModuleSynth) {
    if (!SynthVoicePage() || (g_ClickedControlId >= 5 && g_ClickedControlId <= 8)) return 0;
    return FirstHit(kSynthButtons, module, x, y);
  }
  if (module == ModuleToneCap) {
    return HitRow(x, y, 43) && ToneCapButtonShown() ? 112 : 0;
  }
  if (module == ModuleCab) return 0;  // the CAB buttons are hovered earlier
  return FirstHit(kButtons, module, x, y);
}

int CabHoverButtonAt(uint16_t x, uint16_t y) { return CabHit(x, y); }

// Id ranges map onto runs of lists by a fixed offset: 52 gives 14, 100 gives 16, 112 gives 26, 372
// gives 69 and 2021 gives 109. Ids between the ranges, such as 110, end in -1, so a new button
// needs its id covered here as well as in a table.
int ListOfButton(int id) {
  if (id == 52 || id == 53) return id - 38;
  if (id >= 100 && id <= 109) return id - 84;
  if (id >= 112 && id <= 147) return id - 86;
  if (id == 321 || id == 322) return id - 256;
  if (id == 323) {
    // The split at 43 must match the one in kCabButtons. Together with the switch state it picks
    // one of four lists: model 10 gives 67 or 123, model 43 gives 85 or 124.
    const bool user = ModelByteOf(ModuleCab) >= 43;
    const bool trail = g_DelayReverbSwitchState != 0;
    if (!user) return trail ? 123 : 67;
    return trail ? 124 : 85;
  }
  if (id >= 372 && id <= 385) return id - 303;
  if (id == 390) return 84;
  if (id == 399) return 68;
  if (id >= 2021 && id <= 2034) return id - 1912;
  return -1;
}
