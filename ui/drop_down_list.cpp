/*
 * Draws, hit-tests, scrolls and takes clicks for the drop-down lists, which share one record type
 * and a set of global states. InitDropDownLists must first give each list its rectangle and item
 * count. Draw then loads the remembered offset into g_ListScroll and marks colour and CTRL lists
 * as open; scrolling and several kinds of click read those values later, so a list has to be drawn
 * after it opens and before it is used. A click turns a pixel into a row, adds the offset where
 * the list scrolls, and stores the result under g_StateMutex.
 */
#include "ui/drop_down_list.h"

#include <mutex>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/notice_texts.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "link/chain_starters.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

// Working offset of whichever list is open. Draw overwrites it from g_ListScrollMemory for
// scrolled lists, so a change made here alone lasts only until the next draw.
int8_t g_ListScroll = 0;
int32_t g_ListScrollMemory[kListScrollMemoryCount] = {};
uint16_t g_MidiListMode = 1;
int g_ListScrollbarEnabled = 1;

const uint32_t g_ListColours[kListColourCount] = {
    0x000000, 0x4747FF, 0x00F200, 0x00EEFF, 0xFF6A1F, 0xFF8CFF, 0xFFDD33, 0xFFFFFF,
};
// Draw sets an entry to kListStateOpen and OnClickByte compares with exactly that value, so 0 and
// kListStateClosed both count as not open.
int32_t g_ColourListState[kColourListStateCount] = {};
int32_t g_CtrlModuleListState[kCtrlModuleListCount] = {};

int g_CabSlotIconHover = 0;
int g_ToneCapSlotIconHover = 0;
int g_RenamedToneCapSlot = 0;

DropDownList g_DropDownLists[kDropDownListCount];

namespace {

// Control ids, views and popups the lists look at.
constexpr int kModelListView = 12;
constexpr int kToneCapKindView = 112;
constexpr int kMidiChannelControl = 692;
constexpr int kSlotChooserPopup = 2041;
constexpr int kGlobalEqOutputPopup = 470;
constexpr int kFirstColourControl = 2001;
constexpr int kLastColourControl = 2014;
constexpr int kCtrlColourControl = 2016;
constexpr int kFirstCtrlModuleControl = 416;
constexpr int kFirstToneCapRenameControl = 324;
constexpr int kSlotChooserMemory = 7;
constexpr int kMidiMemory = 6;
constexpr int kMidiMode1MaxOffset = 6;
constexpr int kCabFirstUserItem = 43;
constexpr int kCabLastUserItem = 62;
// Icon rows tested per list. It bounds the hover codes: load icons use 1 .. 25 and clear icons 26
// .. 50, so a larger value would make the two ranges overlap.
constexpr int kIconRows = 25;

// Images.
constexpr int kThumbImage = 60;
constexpr int kRenameIcon = 183;
constexpr int kRenameIconHover = 184;
constexpr int kLoadIconHover = 210;
constexpr int kLoadIcon = 211;
constexpr int kClearIconHover = 212;
constexpr int kClearIcon = 213;

// Tone-capture workflow: the Active entries of kinds 0, 1 and 2.
constexpr int kActiveEntries[3] = {2, 7, 9};
constexpr int kToneCapKindWord = 5;
constexpr int kToneCapActiveWord = 6;

void NoCall() {}
void NoCallInt(int) {}
int NoChooser(std::u16string*) { return 0; }
int NoLoader(int32_t*, const std::u16string&, char*) { return 0; }
void NoWarning(const std::u16string&, const std::u16string&) {}
int NoState(int) { return 0; }
void NoSetState(int, int) {}

enum ListKind { PlainList, ModelList, MidiList, SlotChooser, ColourList };

// The scroll-memory entry of the selected module's model list, -1 when the
// module's list does not scroll.
int ModelMemoryIndex(int module) {
  switch (module) {
    case ModuleFxA: return 0;
    case ModuleDsOd: return 1;
    case ModuleAmp: return 2;
    case ModuleCab: return 3;
    case ModuleToneCap: return 4;
    case ModuleFxB: return 5;
    default: return -1;
  }
}

// Thumb travel per item of each scroll-memory entry.
constexpr float kThumbSteps[kListScrollMemoryCount] = {35.1f, 87.83f, 6.32f, 13.8f,
                                                       21.0f, 52.7f, 25.7f, 8.485f};
// List 101 scrolls 6 steps, list 83 scrolls 7: 6 * 30.0 = 180 and 7 * 25.7 = 179.9, so both thumbs
// end at nearly the same height.
constexpr float kMidiMode1ThumbStep = 30.0f;

bool ModelListOpen() {
  // The view alone is not enough: a module without a scroll-memory entry, such as ModuleComp,
  // shows its models as a plain list. A true result also guarantees that ModelMemoryIndex is a
  // valid array index.
  return g_OpenView == kModelListView && ModelMemoryIndex(g_SelectedModule) >= 0;
}

bool IsColourControl(int id) {
  // Id 2015 lies between the two ranges and is not a colour control.
  return (id >= kFirstColourControl && id <= kLastColourControl) || id == kCtrlColourControl;
}

// The kind of the open list for drawing (the MIDI list by its control).
ListKind DrawKind() {
  // The order decides when several globals match: an open model list wins over a
  // g_ClickedControlId or g_OpenPopup left from an earlier control.
  if (ModelListOpen()) return ModelList;
  if (g_ClickedControlId == kMidiChannelControl) return MidiList;
  if (g_OpenPopup == kSlotChooserPopup) return SlotChooser;
  if (IsColourControl(g_ClickedControlId)) return ColourList;
  return PlainList;
}

int MemoryIndexOf(ListKind kind) {
  switch (kind) {
    case ModelList: return ModelMemoryIndex(g_SelectedModule);
    case MidiList: return kMidiMemory;
    case SlotChooser: return kSlotChooserMemory;
    default: return -1;
  }
}

// The first shown item of a scrolled list, from its remembered offset,
// kept within the list's scroll range.
int RememberedOffset(const DropDownList& list, ListKind kind) {
  int index = MemoryIndexOf(kind);
  if (index < 0) return 0;
  int offset = g_ListScrollMemory[index];
  // Both MIDI lists share memory entry 6. An offset of 7 remembered from the 17-item list would
  // pass the end of the 16-item one, which has 10 rows and so stops at 6.
  if (kind == MidiList && g_MidiListMode == 1 && offset > kMidiMode1MaxOffset) {
    offset = kMidiMode1MaxOffset;
  }
  // The memory is indexed by module, not by list, so the offset is fitted to the list at hand
  // before it is used to index item texts.
  if (offset > list.scrollRange) offset = list.scrollRange;
  if (offset < 0) offset = 0;
  return offset;
}

float ThumbStep(ListKind kind) {
  int index = MemoryIndexOf(kind);
  if (index < 0) return 0.0f;
  if (kind == MidiList && g_MidiListMode == 1) return kMidiMode1ThumbStep;
  return kThumbSteps[index];
}

ModuleRecord* Record(int module) { return ModuleRecordOf(&g_EditPreset, module); }

// First row r of 23-pixel rows with top + 23r + 3 <= y < top + 23r + 26,
// among `rows` rows; -1 when none.
int RowAt(int top, int y, int rows) {
  // The bands touch without a gap but sit 3 pixels low: with top 170, row 0 covers 173 .. 195 and
  // row 1 starts at 196. The pixels 170 .. 172 belong to no row.
  for (int r = 0; r < rows; ++r) {
    int rowTop = top + kListRowHeight * r;
    if (rowTop + 3 <= y && y < rowTop + 26) return r;
  }
  return -1;
}

// The icon band of row i: top + 23i + 5 <= y <= top + 23i + 21.
int IconRowAt(int top, int y) {
  // Unlike RowAt, this leaves 6 pixels between bands: with top 170, row 0 covers 175 .. 191 and
  // row 1 starts at 198. It tests 25 rows whatever the list's visibleRows, so callers check the
  // resulting item themselves.
  for (int i = 0; i < kIconRows; ++i) {
    int rowTop = top + kListRowHeight * i;
    if (rowTop + 5 <= y && y <= rowTop + 21) return i;
  }
  return -1;
}

int RowsShown(const DropDownList& list) {
  // Keeps a click on the empty space below a short list from naming an item that does not exist.
  return list.visibleRows < list.itemCount ? list.visibleRows : list.itemCount;
}

void HideEditBox() { g_ListHooks.hideValueEditBox(); }

// Resets the workflow states of a newly chosen capture kind.
void ResetKindStates(int kind) {
  // Each kind owns its own entries: 0 .. 2, 4 .. 7 and 8 .. 9. Kind 1 starts with entry 5 at 2
  // instead of 0; any other kind number changes nothing.
  auto set = g_ListHooks.setToneCaptureState;
  switch (kind) {
    case 0: set(0, 0); set(1, 0); set(2, 0); break;
    case 1: set(4, 0); set(5, 2); set(6, 0); set(7, 0); break;
    case 2: set(8, 0); set(9, 0); break;
    default: break;
  }
}

bool AnyActiveIsTwo() {
  for (int entry : kActiveEntries) {
    if (g_ListHooks.toneCaptureState(entry) == 2) return true;
  }
  return false;
}

// A new tone-capture slot n (0 .. 49) of the TONE CAP model: the capture
// kind follows what the slot holds. Caller holds g_StateMutex.
void ChangeToneCapSlot(int n) {
  // Only the kind word, the active word and the workflow states change here. The callers store the
  // model byte afterwards, and they call this only when n differs from the current model.
  ModuleRecord* tc = Record(ModuleToneCap);
  if (!tc) return;
  auto set = g_ListHooks.setToneCaptureState;
  auto state = g_ListHooks.toneCaptureState;
  uint16_t& kind = tc->words[kToneCapKindWord];
  uint16_t& active = tc->words[kToneCapActiveWord];
  // Checked before g_ToneCapSlotKinds is indexed. The table holds 50 flags per kind in a row, so
  // slot 7 of kind 1 is entry 57; a slot outside 0 .. 49 takes the empty-slot branch.
  bool inSlots = n >= 0 && n < kToneCaptureSlots;
  if (inSlots && g_ToneCapSlotKinds[0 * kToneCaptureSlots + n]) {
    kind = 0;
    set(0, 2);
    set(1, 2);
    // The active word is cleared only when none of entries 2, 7 and 9 is at 2 and this kind's own
    // entry is 0; otherwise the earlier choice stays.
    if (!AnyActiveIsTwo() && state(2) == 0) active = 0;
  } else if (inSlots && g_ToneCapSlotKinds[1 * kToneCaptureSlots + n]) {
    kind = 1;
    set(4, 0);
    set(6, 2);
    // Entry 5 depends on the other kinds as well: an Active entry at 2 anywhere turns it to 0, and
    // only with entry 7 at 0 does it become 2. In the remaining case entry 5 and the active word
    // stay as they are.
    if (AnyActiveIsTwo()) {
      set(5, 0);
    } else if (state(7) == 0) {
      set(5, 2);
      set(7, 0);
      active = 0;
    }
  } else if (inSlots && g_ToneCapSlotKinds[2 * kToneCaptureSlots + n]) {
    kind = 2;
    set(8, 2);
    if (!AnyActiveIsTwo() && state(9) == 0) active = 0;
  } else {
    // A slot without any capture falls back to kind 0 with its three states and the active word
    // cleared, so nothing of the previous slot's workflow remains.
    kind = 0;
    set(0, 0);
    set(1, 0);
    set(2, 0);
    active = 0;
  }
}

// The impulse-response upload of CAB user slot n (1-based): chooser, load
// of a single file, then the request. False only when a single file could
// not be loaded. Runs without g_StateMutex.
bool StartIrUpload(int slotNumber) {
  g_UserSlotNumber.store(slotNumber);
  g_TransferPercent.store(0);
  // Names and title of an earlier upload are wiped before the chooser runs, so a cancelled or
  // shorter choice leaves no old entries behind.
  for (std::u16string& name : g_UploadNames) name.clear();
  for (char& c : g_UploadFileTitle) c = 0;
  int count = g_ListHooks.chooseIrFile(g_UploadNames);
  if (count < 0) count = 0;
  // With several files names[0] is the folder and the files take 1 .. n, so n can be at most one
  // less than the array size.
  if (count > kUploadNameCount - 1) count = kUploadNameCount - 1;
  g_UploadFileCount.store(static_cast<uint8_t>(count));
  if (count == 0) return true;
  // A single file is loaded and checked here at once. For several files only the names and the
  // count are handed on.
  if (count == 1 &&
      !g_ListHooks.loadIrWavFile(g_UploadFileData, g_UploadNames[0], g_UploadFileTitle)) {
    g_ListHooks.showWarning(kMsgWrongIrFile, kCaptionWarning);
    return false;
  }
  // Slot number, file count and kind are all stored before the upload begins, because
  // BeginUserFileUpload takes none of them as arguments.
  g_UploadKind.store(static_cast<uint8_t>(kIrUploadKind));
  BeginUserFileUpload();  // raises the busy lock
  return true;
}

// Stores a byte under the state lock, then hides the edit box.
void StoreByte(uint8_t* target, int value) {
  {
    // The inner block releases the lock before HideEditBox runs, since that hook is to be called
    // with no lock held. A null target stores nothing but still hides the box.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (target) *target = static_cast<uint8_t>(value);
  }
  HideEditBox();
}

}  // namespace

// The table starts with do-nothing functions, so the calls in these lists need no null checks.
ListHooks g_ListHooks = {NoCall, NoCallInt, NoChooser, NoLoader, NoWarning, NoState, NoSetState};

void ResetListHooks() {
  g_ListHooks = {NoCall, NoCallInt, NoChooser, NoLoader, NoWarning, NoState, NoSetState};
}

// ---- DropDownList -----------------------------------------------------------------

void DropDownList::Reset() {
  scrollable = 0;
  itemCount = 0;
  left = top = right = bottom = 0;
  visibleRows = 0;
  hoverRow = kNoHoverRow;
  lastRow = 0;
  scrollRange = 0;
  clicked = 0;
  // This is shared by all lists, so resetting or constructing any one record also drops the
  // working offset of the list that is open.
  g_ListScroll = 0;
}

// Sets geometry and scroll limits only; hoverRow, lastRow, clicked and the remembered offsets keep
// their values.
void DropDownList::Init(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t count) {
  left = l;
  top = t;
  right = r;
  bottom = b;
  itemCount = count;
  // The division drops a partial row: (748 - 170) / 23 gives 25 rows with 3 pixels left over.
  visibleRows = static_cast<uint8_t>((b - t) / kListRowHeight);
  scrollable = 0;
  scrollRange = 0;
  // With 63 items and 25 rows the range is 38, the largest offset that still fills all rows. An
  // equal count does not scroll.
  if (itemCount > visibleRows) {
    scrollRange = static_cast<uint8_t>(itemCount - visibleRows);
    scrollable = 1;
  }
}

void DropDownList::Draw(platform::Canvas* dc, const std::u16string* items, uint8_t value) {
  // The kind comes from the open view, popup and control, not from this record, so those globals
  // must already describe the list being drawn.
  const ListKind kind = DrawKind();
  const bool pageView = g_OpenView == 5 || g_OpenView == 6 || g_OpenView == 7 || g_OpenView == 349;
  FillSolidRect(dc, left, top, right, bottom, pageView ? kListPageBackground : kListPanelBackground);

  int offset = 0;
  const bool scrolled = kind == ModelList || kind == MidiList || kind == SlotChooser;
  if (scrolled) {
    offset = RememberedOffset(*this, kind);
    // Published for Scroll, which steps from this value, and for the MIDI click, which adds it to
    // the row.
    g_ListScroll = static_cast<int8_t>(offset);
  }

  // Highlights: the hovered row, then the current item.
  if (kind == ColourList) {
    // Controls 2001 .. 2014 map to entries 0 .. 13, and 2016 takes entry 14. The mark is what
    // later makes OnClickByte use 25-pixel rows.
    int k = g_ClickedControlId == kCtrlColourControl ? 14 : g_ClickedControlId - kFirstColourControl;
    g_ColourListState[k] = kListStateOpen;
  } else {
    const int rowRight = scrolled ? right - kListScrollbarWidth : right;
    // kNoHoverRow is 255 and visibleRows is a byte, so the "none" value can never pass this test.
    if (hoverRow < visibleRows) {
      int y = top + kListRowHeight * hoverRow;
      FillSolidRect(dc, left, y + 3, rowRight, y + kListRowHeight, kListHoverFill);
    }
    // The value is an item number: 31 with offset 30 highlights row 1, and an item scrolled out of
    // view gives no highlight. Painted after the hover fill, it wins when both fall on one row.
    int current = static_cast<int>(value) - offset;
    if (current >= 0 && current < visibleRows) {
      int y = top + kListRowHeight * current;
      FillSolidRect(dc, left, y + 3, rowRight, y + kListRowHeight, kListCurrentFill);
    }
    if (kind == PlainList && g_ClickedControlId >= kFirstCtrlModuleControl &&
        g_ClickedControlId < kFirstCtrlModuleControl + kCtrlModuleListCount) {
      g_CtrlModuleListState[g_ClickedControlId - kFirstCtrlModuleControl] = kListStateOpen;
    }
  }

  if (scrolled) {
    DrawImage(kThumbImage, right - 16, static_cast<int>(top + offset * ThumbStep(kind)));
  }

  // User-slot icons of the CAB and TONE CAP model lists.
  if (kind == ModelList && g_SelectedModule == ModuleCab) {
    for (int r = 0; r < visibleRows; ++r) {
      int item = r + offset;
      // Item numbers start at 0, so items 43 .. 62 are user slots 44 .. 63. With offset 30 the
      // icons begin at row 13.
      if (item < kCabFirstUserItem || item > kCabLastUserItem) continue;
      int y = top + kListRowHeight * r + 5;
      // The same hover code that HitTest writes: r + 1 for the load icon and r + 26 for the clear
      // icon, counted by visible row and not by item.
      DrawImage(g_CabSlotIconHover == r + 1 ? kLoadIconHover : kLoadIcon, right - 60, y);
      DrawImage(g_CabSlotIconHover == r + 26 ? kClearIconHover : kClearIcon, right - 40, y);
    }
  } else if (kind == ModelList && g_SelectedModule == ModuleToneCap) {
    for (int r = 0; r < kIconRows && r < visibleRows; ++r) {
      int y = top + kListRowHeight * r + 5;
      DrawImage(g_ToneCapSlotIconHover == r + 1 ? kRenameIconHover : kRenameIcon, right - 40, y);
    }
  }

  // Rows.
  if (kind == ColourList) {
    for (int r = 0; r < kListColourCount; ++r) {
      int y = top + kColourRowHeight * r;
      FillSolidRect(dc, left, y, right, y + kColourRowHeight, g_ListColours[r]);
    }
    return;
  }
  // Checked after the colour rows have returned, since those lists may come without texts.
  if (!items) return;
  for (int r = 0; r < visibleRows; ++r) {
    int item = r + offset;
    if (item >= itemCount) break;
    DrawTextAt(g_BackBufferDC, g_TextStyles[0], left + 4, top + kListRowHeight * r + kListRowHeight,
               items[item]);
  }
}

bool DropDownList::HitTest(uint16_t x, uint16_t y) {
  if (g_OpenView == kModelListView) {
    if (g_SelectedModule == ModuleCab) {
      // Cleared on every move so that the highlight goes away once the pointer leaves the icon.
      g_CabSlotIconHover = 0;
      int i = IconRowAt(top, y);
      if (i >= 0 && right - 60 <= x && x <= right - 44) g_CabSlotIconHover = i + 1;
      if (i >= 0 && right - 40 <= x && x <= right - 26) g_CabSlotIconHover = i + 26;
    } else if (g_SelectedModule == ModuleToneCap) {
      g_ToneCapSlotIconHover = 0;
      int i = IconRowAt(top, y);
      if (i >= 0 && right - 40 <= x && x <= right - 26) {
        // Ids follow the visible row, not the slot: row 4 gives 328 whatever the scroll offset.
        g_HoverControlId = kFirstToneCapRenameControl + i;
        g_ToneCapSlotIconHover = i + 1;
      }
    }
  }
  int rowRight = right;
  if (ModelMemoryIndex(g_SelectedModule) >= 0 &&
      (g_OpenView == kModelListView || g_OpenPopup == kSlotChooserPopup)) {
    rowRight = right - kListScrollbarWidth;
  }
  // All four edges are exclusive, and the top 3 pixels inside the rectangle still hit no row.
  if (left < x && x < rowRight && top < y && y < bottom) {
    int r = RowAt(top, y, visibleRows);
    if (r >= 0) {
      hoverRow = static_cast<uint16_t>(r);
      return true;
    }
  }
  hoverRow = kNoHoverRow;
  return false;
}

void DropDownList::Scroll(int32_t delta) {
  // A rename sets scrollable to 0, which freezes the list here while the edit box sits over one of
  // its rows.
  if (scrollable != 1) return;
  int offset = g_ListScroll;
  if (delta > 0) {
    if (offset > 0) --offset;
  } else {
    if (offset < scrollRange) ++offset;
  }
  if (offset < 0) offset = 0;
  g_ListScroll = static_cast<int8_t>(offset);
  // The step has to reach the list's memory entry, because the next Draw reloads g_ListScroll from
  // there and would otherwise undo it.
  if (ModelListOpen()) {
    g_ListScrollMemory[ModelMemoryIndex(g_SelectedModule)] = offset;
  } else if (g_ClickedControlId == kMidiChannelControl) {
    if (g_MidiListMode == 1 && offset > kMidiMode1MaxOffset) offset = kMidiMode1MaxOffset;
    g_ListScroll = static_cast<int8_t>(offset);
    g_ListScrollMemory[kMidiMemory] = offset;
  } else if (g_OpenPopup == kSlotChooserPopup) {
    // The slot chooser keeps its offset too, or its later slots could never
    // be reached: the next draw reloads the offset from its memory.
    g_ListScrollMemory[kSlotChooserMemory] = offset;
  }
}

bool DropDownList::OnClick(uint16_t x, uint16_t y, uint16_t* target) {
  if (!(left < x && x < right && top < y && y < bottom)) return false;
  clicked = 1;
  int rows = RowsShown(*this);
  for (int r = 0; r < rows; ++r) {
    int rowTop = top + kListRowHeight * r;
    // Narrower than RowAt: with top 316, row 0 takes 320 .. 338 and row 1 starts at 343. A click
    // between them is still taken but stores nothing.
    if (!(rowTop + 3 < y && y < rowTop + kListRowHeight)) continue;
    lastRow = static_cast<uint16_t>(r);
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      // The old kind is read before the store because target may point at that same word. Without
      // this order the comparison with r would find no change and the states would not be reset.
      int oldKind = -1;
      ModuleRecord* tc = Record(ModuleToneCap);
      if (g_OpenView == kToneCapKindView && tc) oldKind = tc->words[kToneCapKindWord];
      if (target) *target = static_cast<uint16_t>(r);
      if (g_OpenView == kToneCapKindView && oldKind != r) ResetKindStates(r);
    }
    HideEditBox();
    break;
  }
  return true;
}

bool DropDownList::OnClickByte(uint16_t x, uint16_t y, uint8_t* target) {
  // The cases below are tried in order and the first match returns. Icon columns come before the
  // rows because they lie inside the row area and would otherwise select a model.
  const bool modelList = g_OpenView == kModelListView;
  const int module = g_SelectedModule;

  // 1, 2. CAB and AMP user-slot columns: load and clear.
  if (modelList && (module == ModuleCab || module == ModuleAmp)) {
    const bool loadColumn = right - 60 <= x && x <= right - 44;
    const bool clearColumn = right - 40 <= x && x <= right - 26;
    if (loadColumn || clearColumn) {
      // Cleared first, so a click on a factory row or an AMP row leaves 0 and not the slot of an
      // earlier click.
      g_UserSlotNumber.store(0);
      int offset = RememberedOffset(*this, ModelList);
      int i = IconRowAt(top, y);
      int item = i + offset;
      // The test of i is needed: a miss gives -1, and with an offset of 44 the item would come out
      // as 43, a user slot. AMP clicks in these columns are taken without any action.
      bool userSlot = module == ModuleCab && i >= 0 && item >= kCabFirstUserItem &&
                      item <= kCabLastUserItem && item < itemCount;
      if (userSlot && loadColumn) return StartIrUpload(item + 1);
      if (userSlot && clearColumn) BeginClearUserSlot(module, item + 1);
      return true;
    }
  }

  // 3. TONE CAP rename column.
  if (modelList && module == ModuleToneCap && right - 40 <= x && x <= right - 26) {
    g_RenamedToneCapSlot = 0;
    int offset = RememberedOffset(*this, ModelList);
    // The whole 23-pixel row starts a rename here, although HitTest highlights the icon only on
    // its 17-pixel band.
    int i = RowAt(top, y, kIconRows);
    int n = i + offset;
    if (i >= 0 && n < itemCount) {
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        ModuleRecord* tc = Record(ModuleToneCap);
        // Renaming the current slot must not reset its capture kind and states, so the switch runs
        // only for a different slot.
        if (tc && n != tc->model) {
          ChangeToneCapSlot(n);
          if (target) *target = static_cast<uint8_t>(n);
        }
      }
      // Scrolling stops during the rename because the box is tied to a visible row. With offset 10
      // and row 3 the control is 327, while the slot is number 14.
      g_ListScrollbarEnabled = 0;
      g_ClickedControlId = kFirstToneCapRenameControl + i;
      g_RenamedToneCapSlot = n + 1;
      g_UserSlotNumber.store(n + 1);
      scrollable = 0;
      g_ListHooks.placeValueEditBox(kFirstToneCapRenameControl + i);
    }
    return true;
  }

  // 4, 5. Scrolled model list and the slot chooser.
  const bool chooser = !ModelListOpen() && g_OpenPopup == kSlotChooserPopup;
  if (ModelListOpen() || chooser) {
    const ListKind kind = chooser ? SlotChooser : ModelList;
    if (left < x && x < right - kListScrollbarWidth && top < y && y < bottom) {
      clicked = 1;
      int offset = RememberedOffset(*this, kind);
      int r = RowAt(top, y, visibleRows);
      if (r >= 0 && r + offset < itemCount) {
        lastRow = static_cast<uint16_t>(r);
        int n = r + offset;
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          ModuleRecord* tc = Record(ModuleToneCap);
          // The comparison comes before the store since target can be the TONE CAP model byte
          // itself; after it, n would always equal the model.
          if (kind == ModelList && module == ModuleToneCap && tc && n != tc->model) {
            ChangeToneCapSlot(n);
          }
          if (target) *target = static_cast<uint8_t>(n);
        }
        HideEditBox();
      }
      return true;
    }
    if (right - kListScrollbarWidth < x && x < right && top < y && y < bottom) {
      clicked = 1;
      return true;
    }
    // A click outside ends the rename state and gives the wheel back to the list.
    if (kind == ModelList && module == ModuleToneCap) {
      scrollable = 1;
      g_ListScrollbarEnabled = 1;
    }
    return false;
  }

  if (!(left < x && x < right && top < y && y < bottom)) return false;
  clicked = 1;

  // 6. The GLOBAL EQ output list stores row + 1.
  if (g_OpenPopup == kGlobalEqOutputPopup) {
    int r = RowAt(top, y, RowsShown(*this));
    if (r >= 0) {
      lastRow = static_cast<uint16_t>(r);
      // This byte counts from 1: the first row stores 1 and the second 2.
      StoreByte(target, r + 1);
    }
    return true;
  }

  // 7. Colour lists: 25-pixel rows.
  bool colourOpen = false;
  for (int k = 0; k < kColourListStateCount; ++k) {
    if (g_ColourListState[k] == kListStateOpen) colourOpen = true;
  }
  if (colourOpen) {
    for (int r = 0; r < kListColourCount; ++r) {
      int rowTop = top + kColourRowHeight * r;
      // Colour rows touch and start right at top, without the 3-pixel shift: with top 119, row 7
      // covers 294 .. 318.
      if (rowTop <= y && y < rowTop + kColourRowHeight) {
        lastRow = static_cast<uint16_t>(r);
        StoreByte(target, r);
        break;
      }
    }
    return true;
  }

  // 8. MIDI channel list: the row plus the scroll offset.
  if (g_OpenPopup == kMidiChannelControl) {
    int r = RowAt(top, y, visibleRows);
    // Uses the offset that the last Draw or Scroll left, so row 0 at offset 6 stores 6.
    int item = r + g_ListScroll;
    if (r >= 0 && item >= 0 && item < itemCount) {
      lastRow = static_cast<uint16_t>(r);
      StoreByte(target, item);
    }
    return true;
  }

  // 9. CTRL module lists: a row names a module.
  bool ctrlOpen = false;
  for (int k = 0; k < kCtrlModuleListCount; ++k) {
    if (g_CtrlModuleListState[k] == kListStateOpen) ctrlOpen = true;
  }
  if (ctrlOpen) {
    int r = RowAt(top, y, RowsShown(*this));
    if (r >= 0) {
      // Row 0 is "no module", rows 1 .. 12 give module numbers 2 .. 13, and a later row gives
      // ModuleFxLoop. lastRow then holds that number and not the row.
      int m = r == 0 ? ModuleNone : (r <= 12 ? r + 1 : ModuleFxLoop);
      lastRow = static_cast<uint16_t>(m);
      StoreByte(target, m);
    }
    return true;
  }

  // 10. Plain list.
  int r = RowAt(top, y, RowsShown(*this));
  if (r >= 0) {
    lastRow = static_cast<uint16_t>(r);
    StoreByte(target, r);
  }
  return true;
}

// ---- the table's services -------------------------------------------------------------

void InitDropDownLists() {
  for (const ListTableEntry& e : g_ListTable) {
    int row = ListRectRow(e.list);
    // A list without a rectangle row is left as it was.
    if (row < 0) continue;
    const LayoutRect& r = g_ListRects[row];
    g_DropDownLists[e.list].Init(r.left, r.top, r.right, r.bottom,
                                 static_cast<uint8_t>(e.itemCount));
  }
}

void ResetDropDownLists() {
  // Reset also zeroes the rectangles and counts, so InitDropDownLists has to run again before the
  // lists can be used.
  for (DropDownList& list : g_DropDownLists) list.Reset();
  g_ListScroll = 0;
  for (int32_t& m : g_ListScrollMemory) m = 0;
  g_MidiListMode = 1;
  g_ListScrollbarEnabled = 1;
  for (int32_t& s : g_ColourListState) s = 0;
  for (int32_t& s : g_CtrlModuleListState) s = 0;
  g_CabSlotIconHover = 0;
  g_ToneCapSlotIconHover = 0;
  g_RenamedToneCapSlot = 0;
}

void DrawDropDownList(int list, const std::u16string* items, uint8_t value) {
  // Rejects numbers without a table entry before they are used as an array index.
  if (!ListTableOf(list)) return;
  g_DropDownLists[list].Draw(g_BackBufferDC, items, value);
}

int ColourListState(int k) {
  if (k < 0 || k >= kColourListStateCount) return 0;
  return g_ColourListState[k];
}
