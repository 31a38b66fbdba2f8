#pragma once
// The owners of a press and the shared helpers of the pointer input.
// Each Press* of a page ends the click; the others say in their result.
//
// The lock rule: the shared records (the preset copies, the settings
// pairs, the panel pages, the tone-capture records, the MERGE store; see
// catalogue/state_mutex.h) are written by the receiver thread at any time,
// so the pointer input reads and writes them only with g_StateMutex held.
// A helper that reads them says "caller holds g_StateMutex"; the owners of
// a press are called without the lock and take it around each piece that
// touches a record, never across a message box, a dialog, a file chooser or
// a drop-down list's click (which takes the lock itself).
#include <cstdint>

#include "catalogue/preset_record.h"

// ---- helpers -------------------------------------------------------------
// The selected module's record in g_EditPreset (null for FX LOOP). Only its
// address: reading or writing through it needs g_StateMutex.
ModuleRecord* SelectedModuleRecord();
// The model byte of a module's record in g_EditPreset (0 for FX LOOP).
// Caller holds g_StateMutex.
uint8_t ModelByteOf(int moduleId);
// Closes the open page: clicked id, open view and popup 0; page register 0.
void CloseOpenPage();
// The value edit box emptied and hidden.
void EmptyEditBoxForClick();
// The list of g_DropDownLists that list button `id` opens; -1 when none
// (the CAB list 323 follows the CAB model). Caller holds g_StateMutex.
int ListOfButton(int id);
// true for the ids whose open drop-down list takes the next press.
bool IsListButtonView(int view);
// One step of a scrollbar thumb toward the pointer: first row r, pointer
// value f, row pitch s, largest first row m; base is added to each row
// position; lessOrEqual uses f <= P(r - 1) for the step back.
int StepThumb(int r, double f, double s, int m, double base, bool lessOrEqual);
// The model lists that scroll (FX A, DS/OD, AMP, CAB, TONE CAP, FX B), in
// the order of g_ListScrollMemory entries 0 .. 5: row pitch of the
// scrollbar and largest first row.
struct ScrollingModelList {
  int module;
  double pitch;
  int lastFirstRow;
};
extern const ScrollingModelList kScrollingModelLists[6];
// The entry of kScrollingModelLists for a module; -1 for a list that does
// not scroll.
int ScrollingListIndex(int module);
// Byte `offset` of g_SystemSettings: its address, read and written with
// g_StateMutex held.
uint8_t* SystemSettingsByte(int offset);
// A two-page panel's page after an arrow: back is (p - 1, -1 -> 1) mod 2,
// forward (p + 1) mod 2, on the signed byte p.
int StepTwoPages(int page, bool forward);
// SYNTH's page slot after an arrow: 0 .. 3 round, back from 0 to 3 and
// forward from 3 to 0.
int StepSynthPage(int page, bool forward);

// ---- owners --------------------------------------------------------------
void PressSystemPage(uint16_t x, uint16_t y);
void PressGlobalEqPage(uint16_t x, uint16_t y);
void PressMidiPage(uint16_t x, uint16_t y);
void PressCtrlPage(uint16_t x, uint16_t y);
void PressExpPage(uint16_t x, uint16_t y);
// The open model list; true when the click ends there.
bool PressModelList(uint16_t x, uint16_t y);
// The open list of a list button; true when the click ends there.
bool PressListButtonList(int view, uint16_t x, uint16_t y);
// The TONE CAP import overlays 2035 .. 2037.
void PressImportOverlay(int view, uint16_t x, uint16_t y);
// Toolbar, tabs, tempo, MIDI tab, FX LOOP, preset list, scrollbar thumb,
// chain blocks and markers; true when the click ends there (web page).
bool PressGeneral(uint16_t x, uint16_t y);

// ---- module view ---------------------------------------------------------
// Each of these reads the edit copy, the panel pages or the tone-capture
// slot kinds: caller holds g_StateMutex.
//
// The list buttons of step 4 (CAB .. VOL), step 6 (TONE CAP) and step 8
// (FX LOOP, REVERB model 10) of the module view's press test.
void PressListButtonsStep4(uint16_t x, uint16_t y);
void PressListButtonsStep6(uint16_t x, uint16_t y);
void PressListButtonsStep8(uint16_t x, uint16_t y);
// The value labels of the selected module: the id under the point, 0 none.
int ValueLabelAt(uint16_t x, uint16_t y);
// The list buttons of the module view's hover test; the id, 0 none.
int HoverListButtonAt(uint16_t x, uint16_t y);
// The CAB list buttons under the point (hover), 0 none.
int CabHoverButtonAt(uint16_t x, uint16_t y);

// The MERGE panel column (1 left, 2 middle, 3 right, 0 none) of a
// MergeParamIndex for a model of the selected module (reads no record).
int MergeColumnOf(int index, uint8_t model);
