/*
 * Routes the open view to what paints it: DrawPage calls a page hook, the model list, a ToneCap
 * overlay or, failing those, the selector list found in a table by view id. For selector lists,
 * ShownList settles which list applies now and whether there is one; ModulePageListOf reports that
 * same answer, so it agrees with what is drawn. Pages and lists are painted through g_PageHooks,
 * whose entries are called unchecked and must be set before a draw. Selector and colour values
 * past their last row are lowered in place before they are shown.
 */
#include "ui/page_dispatch.h"

#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/chain_view.h"
#include "ui/draw.h"
#include "ui/drop_down_list.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/page_hooks.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr int kCabUserModelFirst = 43;

// How a view's list is found and when it is drawn; what the list shows and
// edits is its entry of the list table.
enum ListViewRule : int {
  // Sets no condition of its own; ShownList still requires a table entry and a word to edit.
  PlainView = 0,
  CabFirstPage,  // only while CAB's panel shows its first page
  CabPoints,     // list by CAB model and trail state
};

struct ModulePageList {
  int view;
  int list;
  ListViewRule rule;
};

// One row for each view. In the CabPoints row the list number is not used, because PointsList
// picks one of four lists instead.
const ModulePageList kModulePageLists[] = {
    {52, 14, CabFirstPage}, {53, 15, CabFirstPage}, {100, 16, PlainView},
    {101, 17, PlainView}, {102, 18, PlainView}, {103, 19, PlainView},
    {104, 20, PlainView}, {105, 21, PlainView}, {106, 22, PlainView}, {107, 23, PlainView},
    {108, 24, PlainView}, {109, 25, PlainView}, {112, 26, PlainView}, {113, 27, PlainView},
    {114, 28, PlainView}, {115, 29, PlainView}, {116, 30, PlainView}, {117, 31, PlainView},
    {118, 32, PlainView}, {119, 33, PlainView}, {120, 34, PlainView}, {121, 35, PlainView},
    {122, 36, PlainView}, {123, 37, PlainView}, {124, 38, PlainView}, {125, 39, PlainView},
    {126, 40, PlainView}, {127, 41, PlainView}, {128, 42, PlainView}, {129, 43, PlainView},
    {130, 44, PlainView}, {131, 45, PlainView}, {132, 46, PlainView}, {133, 47, PlainView},
    {134, 48, PlainView}, {135, 49, PlainView}, {136, 50, PlainView}, {137, 51, PlainView},
    {138, 52, PlainView}, {139, 53, PlainView}, {140, 54, PlainView}, {141, 55, PlainView},
    {142, 56, PlainView}, {143, 57, PlainView}, {144, 58, PlainView}, {145, 59, PlainView},
    {146, 60, PlainView}, {147, 61, PlainView}, {321, 65, PlainView}, {322, 66, PlainView},
    {323, 67, CabPoints}, {372, 69, PlainView}, {373, 70, PlainView}, {374, 71, PlainView},
    {375, 72, PlainView}, {376, 73, PlainView}, {377, 74, PlainView}, {378, 75, PlainView},
    {379, 76, PlainView}, {380, 77, PlainView}, {381, 78, PlainView}, {382, 79, PlainView},
    {383, 80, PlainView}, {384, 81, PlainView}, {385, 82, PlainView}, {390, 84, PlainView},
    {399, 68, PlainView}, {2021, 109, PlainView}, {2022, 110, PlainView}, {2023, 111, PlainView},
    {2024, 112, PlainView}, {2025, 113, PlainView}, {2026, 114, PlainView}, {2027, 115, PlainView},
    {2028, 116, PlainView}, {2029, 117, PlainView}, {2030, 118, PlainView}, {2031, 119, PlainView},
    {2032, 120, PlainView}, {2033, 121, PlainView}, {2034, 122, PlainView},
};

const ModulePageList* FindModulePageList(int view) {
  for (const ModulePageList& l : kModulePageLists) {
    if (l.view == view) return &l;
  }
  return nullptr;
}

int CabModel() { return g_EditPreset.modules[ModuleCab - 1].model; }

int CabPanelPage() {
  int model = CabModel();
  // A model past the page table falls back to entry 0 instead of reading beyond the end.
  return g_CabPanelPages[model < kCabPanelPageCount ? model : 0];
}

// CAB "Points": three rows while no trail is on, two otherwise.
int PointsList() {
  bool user = CabModel() >= kCabUserModelFirst;
  // Models 42 and 43 give lists 67 and 85 while the trail state is 0, and 123 and 124 otherwise.
  if (g_DelayReverbSwitchState == 0) return user ? 85 : 67;
  return user ? 124 : 123;
}

// The list a view shows now; -1 when the view draws nothing now.
int ShownList(const ModulePageList& l) {
  // On any other CAB page the selector is not on the panel, and -1 keeps its list from being drawn
  // or reported.
  if (l.rule == CabFirstPage && CabPanelPage() != 0) return -1;
  int list = l.rule == CabPoints ? PointsList() : l.list;
  // The word the list edits; none on the SYNTH common page.
  if (!ListTableOf(list) || !ListWordTarget(list)) return -1;
  return list;
}

void DrawModulePageList(const ModulePageList& l) {
  int list = ShownList(l);
  if (list < 0) return;
  // ShownList has just found both the entry and the word for this list, so neither pointer is null
  // here.
  const ListTableEntry* e = ListTableOf(list);
  uint16_t* word = ListWordTarget(list);
  // Changes the stored word, not a copy. When CAB "Points" goes from three rows to two, a stored 2
  // becomes 1 on the next draw of the list.
  if (*word > e->itemCount - 1) *word = static_cast<uint16_t>(e->itemCount - 1);
  g_PageHooks.drawList(list, e->items, static_cast<uint8_t>(*word & 0xFF));
}

struct OverlayButton {
  int controlId;
  int layoutRow;
  int image;
};

constexpr int kOverlayX = 342, kOverlayY = 166;
constexpr int kSlotFieldRow = 167;
constexpr int kSlotChooserList = 125;
constexpr int kSlotFieldControl = 2041;
// Given to the slot chooser as its current row when the preset names no slot; the 50 slots use
// rows 0 to 49, so 255 matches none.
constexpr uint8_t kNoRow = 255;

void DrawOverlayButtons(const OverlayButton* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    if (g_HoverControlId != buttons[i].controlId) continue;
    const ControlRect& r = g_ControlRects[buttons[i].layoutRow];
    DrawImage(buttons[i].image, r.left, r.top);
  }
}

void DrawToneCapOverlay(int view) {
  // Each entry holds a control id, its row in g_ControlRects and the image drawn there while that
  // control is hovered.
  static constexpr OverlayButton kStart[] = {{2039, 165, 269}, {2040, 166, 270}};
  static constexpr OverlayButton kImport[] = {{2042, 168, 271}};
  static constexpr OverlayButton kDone[] = {{2043, 169, 272}, {2044, 170, 273}};
  switch (view) {
    case 2035:
      DrawImage(266, kOverlayX, kOverlayY);
      DrawOverlayButtons(kStart, 2);
      break;
    case 2036: {
      DrawImage(267, kOverlayX, kOverlayY);
      // The slot of the preset being imported; a byte outside 1 .. 50 names
      // no slot.
      int m = g_StagingPreset.modules[ModuleToneCap - 1].model;
      // Slots count from 1 and names from 0: model 1 reads entry 0 and 50 reads entry 49. The same
      // test guards the row handed to the chooser below.
      bool named = m >= 1 && m <= kToneCapSlotCount;
      const ControlRect& field = g_ControlRects[kSlotFieldRow];
      if (named) {
        DrawTextAt(g_BackBufferDC, g_TextStyles[0], field.left + 10, field.top + 23,
                   g_ToneCapSlotNames[m - 1]);
      }
      if (g_HoverControlId == kSlotFieldControl) DrawImage(13, 686, 229);
      DrawOverlayButtons(kImport, 1);
      // Comes last in this case so that the open chooser lies over the field and the button.
      if (g_ClickedControlId == kSlotFieldControl) {
        g_PageHooks.drawList(kSlotChooserList, g_ToneCapSlotNames,
                             named ? static_cast<uint8_t>(m - 1) : kNoRow);
      }
      break;
    }
    case 2037:
      DrawImage(268, kOverlayX, kOverlayY);
      DrawOverlayButtons(kDone, 2);
      break;
    default:
      break;
  }
}

}  // namespace

// The answer can differ between frames for the same view, because it follows the CAB model, the
// CAB page and the trail state.
int ModulePageListOf(int view) {
  const ModulePageList* l = FindModulePageList(view);
  return l ? ShownList(*l) : -1;
}

void DrawOpenList(int module) {
  // Indexed by module number, with null for the numbers that have no model list.
  static const std::u16string* const kModelNames[kModuleCount + 1] = {
      nullptr,           nullptr,          g_CompModelNames,   g_WahModelNames,
      g_FxModelNames,    g_DriveModelNames, g_AmpModelNames,   g_CabModelNames,
      g_NsModelNames,    g_ToneCapSlotNames, g_EqModelNames,   g_FxBModelNames,
      g_DelayModelNames, g_ReverbModelNames, nullptr,          nullptr,
  };
  // Has to precede the lookup: it keeps out both numbers beyond the array and the null entries.
  if (module < ModuleComp || module > ModuleReverb) return;
  // The highlighted model comes from g_SelectedModule and the names from the argument, so the two
  // must be the same module, as they are when DrawPage calls this.
  const ModuleRecord* record = ModuleRecordOf(&g_EditPreset, g_SelectedModule);
  uint8_t model = record ? record->model : 0;
  g_PageHooks.drawList(module - 1, kModelNames[module], model);
}

void DrawPageList(int controlId) {
  if (controlId < 2001 || controlId > 2014) return;
  // Controls 2001 to 2014 edit general[17] to general[30] and use lists 86 to 99.
  int k = controlId - 2001;
  uint8_t& value = g_SystemSettings.general[17 + k];
  // Done before the state check, so the stored byte is lowered even when the list is not painted.
  if (value > 7) value = 7;
  if (g_PageHooks.colourListState(k) == 2) return;
  g_PageHooks.drawList(controlId - 1915, g_DigitNames, value);
}

void DrawPage(int view) {
  switch (view) {
    case ControlSystemPage: g_PageHooks.drawSystemPage(); return;
    case ControlCtrlPage: g_PageHooks.drawCtrlPage(); return;
    case ControlGlobalEqPage: g_PageHooks.drawGlobalEqPage(); return;
    case ControlExpPage: g_PageHooks.drawExpPage(); return;
    case ControlMidiPage: g_PageHooks.drawMidiPage(); return;
    case ControlLooperPage: g_PageHooks.drawLooperPage(); return;
    case 12: DrawOpenList(g_SelectedModule); return;
    case 2035:
    case 2036:
    case 2037: DrawToneCapOverlay(view); return;
    default: break;
  }
  // Views without a case above end up here, and an id with no table row paints nothing.
  if (const ModulePageList* l = FindModulePageList(view)) DrawModulePageList(*l);
}
