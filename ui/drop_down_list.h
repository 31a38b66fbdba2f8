#pragma once
// The drop-down list widget: every choice from a fixed set of texts or
// colours (models, option parameters, output and MIDI settings, colours,
// CTRL modules, the tone-capture slot chooser). A list is a plain record,
// not a window: the frame composition draws it while it is open, the
// pointer input hit-tests it on every move, scrolls it with the wheel and
// hands it the next click with the address of the byte or word it edits.
// Which list is open is told by g_OpenView, g_OpenPopup and
// g_ClickedControlId; a list keeps only its geometry and hover state.
//
// UI thread only. Draw and HitTest run with g_StateMutex held by the
// caller. OnClick and OnClickByte take g_StateMutex themselves around the
// stores they make, so their caller must not hold it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/canvas.h"

constexpr int kDropDownListCount = 200;
constexpr int kListRowHeight = 23;
constexpr int kColourRowHeight = 25;
constexpr int kListScrollbarWidth = 20;
constexpr int kListScrollMemoryCount = 8;
constexpr uint16_t kNoHoverRow = 255;
constexpr int kListColourCount = 8;
constexpr int kColourListStateCount = 15;
constexpr int kCtrlModuleListCount = 7;
constexpr int kIrUploadKind = 6;

// List colours and fills (COLORREF).
constexpr uint32_t kListPageBackground = 0xE6E6E6;   // on the SYSTEM, CTRL, GLOBAL EQ, MIDI pages
constexpr uint32_t kListPanelBackground = 0x888888;  // elsewhere
constexpr uint32_t kListHoverFill = 0xCFCFCF;
constexpr uint32_t kListCurrentFill = 0x45AEF6;

// Values of g_ColourListState and g_CtrlModuleListState.
constexpr int kListStateOpen = 1;
constexpr int kListStateClosed = 2;

#pragma pack(push, 1)
struct DropDownList {
  int32_t scrollable;   // 1 when there are more items than visible rows
  uint8_t itemCount;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint8_t visibleRows;  // (bottom - top) / 23
  uint16_t hoverRow;    // visible row under the pointer, 255 none
  uint16_t lastRow;     // visible row of the last taken click (CTRL lists: the module number)
  uint8_t scrollRange;  // itemCount - visibleRows for a scrollable list
  int32_t clicked;      // 1 after a click inside the rows or the scrollbar strip

  DropDownList() { Reset(); }
  // scrollable 0, scrollRange 0, lastRow 0, hoverRow 255; g_ListScroll = 0.
  void Reset();
  void Init(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t itemCount);
  // Paints the open list into g_BackBufferDC with its item texts (at least
  // itemCount entries; may be null for the colour lists) and the item shown
  // as current.
  void Draw(platform::Canvas* dc, const std::u16string* items, uint8_t value);
  // Updates the hover state; true when the pointer is on a row.
  bool HitTest(uint16_t x, uint16_t y);
  // One wheel step (delta > 0 up, else down) of a scrollable list.
  void Scroll(int32_t delta);
  // A click on a list that edits a parameter word; true when inside.
  bool OnClick(uint16_t x, uint16_t y, uint16_t* target);
  // A click on a list that edits a byte; true when inside (see the cases in
  // the implementation).
  bool OnClickByte(uint16_t x, uint16_t y, uint8_t* target);
};
#pragma pack(pop)

static_assert(sizeof(DropDownList) == 31);
static_assert(offsetof(DropDownList, itemCount) == 4);
static_assert(offsetof(DropDownList, left) == 5);
static_assert(offsetof(DropDownList, visibleRows) == 21);
static_assert(offsetof(DropDownList, hoverRow) == 22);
static_assert(offsetof(DropDownList, lastRow) == 24);
static_assert(offsetof(DropDownList, scrollRange) == 26);
static_assert(offsetof(DropDownList, clicked) == 27);

extern DropDownList g_DropDownLists[kDropDownListCount];

// Shared scroll state: the first shown item of the scrolled list being
// drawn, scrolled or clicked, and the remembered offset of each scrollable
// list: [0] FX A, [1] DS/OD, [2] AMP, [3] CAB, [4] TONE CAP, [5] FX B model
// lists, [6] the MIDI channel list, [7] the tone-capture slot chooser.
extern int8_t g_ListScroll;
extern int32_t g_ListScrollMemory[kListScrollMemoryCount];
// Which MIDI channel list the MIDI page shows: 1 list 101 (tab 689), 0 list
// 83 (tab 690). Kept by the MIDI page painter; 1 at start.
extern uint16_t g_MidiListMode;
// 1 at start; 0 while a tone-capture slot rename is under way.
extern int g_ListScrollbarEnabled;

// Colour lists: the eight colours, and the open (1) / closed (2) state of
// the SYSTEM colour lists 2001 + k (k 0 .. 13) and the CTRL colour list
// (entry 14); of the seven CTRL module lists (popups 416 .. 422).
extern const uint32_t g_ListColours[kListColourCount];
extern int32_t g_ColourListState[kColourListStateCount];
extern int32_t g_CtrlModuleListState[kCtrlModuleListCount];

// User-slot icons of the model lists: 0 none; CAB: 1 .. 25 the load icon of
// visible row 0 .. 24, 26 .. 50 its clear icon; TONE CAP: 1 .. 25 the
// rename icon. The slot whose rename was started (1-based), 0 none.
extern int g_CabSlotIconHover;
extern int g_ToneCapSlotIconHover;
extern int g_RenamedToneCapSlot;

// What the lists call in their neighbours. Each does nothing (the chooser
// reports "cancelled", the loader "failed") until the editor sets it.
struct ListHooks {
  // Hides the value edit box (UI thread, no lock held).
  void (*hideValueEditBox)();
  // Shows the value edit box over the value label of a control (324 .. 348:
  // a visible row of the TONE CAP model list).
  void (*placeValueEditBox)(int controlId);
  // The impulse-response file chooser: fills names[0 .. n] (n files: folder
  // in names[0] and names in 1 .. n; one file: its path in names[0]) and
  // returns n, 0 when cancelled.
  int (*chooseIrFile)(std::u16string* names);
  // Loads one impulse-response file into dst and its title into titleOut
  // (25 bytes); 1 on success, 0 otherwise.
  int (*loadIrWavFile)(int32_t* dst, const std::u16string& path, char* titleOut);
  // A warning notice with a caption.
  void (*showWarning)(const std::u16string& text, const std::u16string& caption);
  // Entry index of the tone-capture workflow states, and its setter.
  int (*toneCaptureState)(int index);
  void (*setToneCaptureState)(int index, int state);
};
extern ListHooks g_ListHooks;
void ResetListHooks();

// ---- the list table ------------------------------------------------------------

// What a list edits: a parameter word of a module record of g_EditPreset,
// a word of the FX LOOP record, a byte of a settings record, a model byte,
// or a byte the caller names.
enum ListTargetKind : uint8_t {
  ListTargetNone = 0,
  ListTargetModelByte,     // model byte of `module` in g_EditPreset
  ListTargetModuleWord,    // word `index` of `module` in g_EditPreset
  ListTargetFxLoopWord,    // FxLoopRecord byte offset `index`
  ListTargetSystemByte,    // SystemSettings byte `index`
  ListTargetOutputByte,    // OutputSettings byte 0, stored as row + 1
  ListTargetCtrlColour,    // colour of the selected CTRL switch in its source
  ListTargetCtrlModule,    // module slot `index` of the selected CTRL switch
  ListTargetStagingToneCap,  // TONE CAP model byte of g_StagingPreset
};

struct ListTableEntry {
  int list;
  int itemCount;                  // rows the list offers
  const std::u16string* items;    // texts (null: colour rows)
  int itemsSize;                  // entries of the text array
  ListTargetKind target;
  int module;                     // ModuleId for model bytes and module words
  int index;                      // word, byte offset or slot
};

// The 124 lists set up at window creation (1 .. 12, 14 .. 125), in order.
constexpr int kListTableCount = 124;
extern const ListTableEntry g_ListTable[kListTableCount];
// The table entry of a list; null for a list that is never set up.
const ListTableEntry* ListTableOf(int list);

// The word or byte a list edits as the records stand now (g_EditPreset,
// g_StagingPreset, the settings edit copies): SYNTH lists 16 .. 18 take the
// voice of the SYNTH panel page (none on the common page 3); list 63 the
// routing byte of the shown output; lists 100 and 102 .. 108 the selected
// CTRL switch in its source (none for a source other than 0 or 1). Null
// when the list edits the other kind, or nothing now.
uint16_t* ListWordTarget(int list);
uint8_t* ListByteTarget(int list);
// The value the list shows as current for a stored value: the value itself,
// stored - 1 for the GLOBAL EQ output list (64), the list row of a module
// number for the CTRL module lists (m - 1 for 1 .. 14, 13 for 15).
int ListShownValue(int list, int stored);

// Window creation: Init of every list of the table with its row of
// g_ListRects and its count.
void InitDropDownLists();
// All 200 records and the shared list state back to program start.
void ResetDropDownLists();

// Draws list `list` of the table with its texts into g_BackBufferDC; an
// unknown list draws nothing. (The frame composition's drawList hook.)
void DrawDropDownList(int list, const std::u16string* items, uint8_t value);
// g_ColourListState[k] for k 0 .. 14, 0 outside.
int ColourListState(int k);
