#pragma once
// Tone-capture placement on import: whether the capture that a preset
// container carries goes into the preset's capture slot, whether the slot
// keeps what the unit holds, or whether the import stops; and the
// Replace/Skip/Cancel prompt. UI thread only; every write into the shared
// tone-capture tables is made under g_StateMutex, which is not held while the
// prompt is shown.

#include <cstdint>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"

class MoFile;

constexpr int kNoEntry = -1;

// Results of the placement steps.
enum CapturePlacement : int {
  PlacementDone = 1,       // go on with the import
  PlacementCancelled = 0,  // the user chose Cancel: the import ends with 0
  PlacementShort = -3,     // the capture entry holds too few bytes
};

enum CaptureDecision : uint8_t { DecisionNone = 0, DecisionReplace = 1, DecisionSkip = 2 };

// What a capture slot held before a several-file import first changed it:
// its record, its checksum and its marks in the three kind rows.
struct CaptureSlotBefore {
  int slot = 0;
  ToneCaptureRecord record{};
  uint16_t crc = 0;
  uint8_t kindRows[kToneCaptureKinds] = {};
};

// The capture decision of one several-file import, the slots marked in
// g_ToneCapSlotKinds when it began, and what each slot it changed held before.
struct CaptureImportState {
  CaptureDecision decision = DecisionNone;
  bool markedAtStart[kToneCaptureSlots] = {};
  bool noted[kToneCaptureSlots] = {};
  bool taken[kToneCaptureSlots] = {};  // a capture of the batch goes into the slot
  std::vector<CaptureSlotBefore> before;
  // The bank's TONE CAP kind words before the import's kind fix-up of the
  // whole bank, and the slots the import wrote.
  uint16_t bankKinds[kPresetSlotCount] = {};
  bool bankWritten[kPresetSlotCount] = {};
};

// After a one-file import: the capture slot of the imported preset (0xFF
// when it has none). An import that fails leaves it as it was.
extern uint8_t g_ImportCaptureSlot;

// The capture slot of a record in file form (TONE CAP model byte - 1);
// -1 when it lies outside 0 .. 49.
int CaptureSlotOf(const PresetRecord& record);
// True when a row of g_ToneCapSlotKinds marks slot c.
bool SlotMarked(int c);
// Sets ToneCaptureKind (TONE CAP word 5) to the first row that marks the
// record's capture slot; unchanged when none does.
void CaptureKindFixUp(PresetRecord* record);
// The same for bank slot s (0 .. 254), whose word the unit picture writes
// (DeriveSlotCaptureKind). Caller holds g_StateMutex.
void SlotCaptureKindFixUp(int s);

// Takes the marks at the start of a several-file import.
void BeginCaptureImport(CaptureImportState* state);
// Notes what slot c holds before the import changes it the first time
// (g_StateMutex held by the caller).
void NoteCaptureSlot(CaptureImportState* state, int c);
// Puts every slot the import changed back as it was before: the import
// failed or was cancelled, so the unit receives none of it.
void RollBackCaptureImport(CaptureImportState* state);
// A several-file import whose files were read keeps its capture state here
// until the transfer that sends them has ended (EndCaptureImport).
void KeepCaptureImportUntilSent(CaptureImportState&& state);
// The transfer of presets has ended (transferred: it succeeded). After a
// several-file import that failed, every capture slot the import changed
// whose capture the unit did not take (its last chunk never acknowledged)
// goes back to what it held before, its marks in the kind rows and its
// checksum included; a capture the unit took stays as the link marked it.
// The bank's slots the import wrote are not known then (unit_picture.h):
// the unit's presets are read; nor are the capture slots whose capture the
// transfer was to send (the unit may hold part of it, with the kind its
// chunks carried): the unit's capture list is read. Nothing when no such
// import waits.
void EndCaptureImport(bool transferred);

// A several-file import's step for one container preset; entry is the
// index of its last KV710_TONECAP entry or kNoEntry.
int PlaceCaptureSeveral(CaptureImportState* state, const MoFile& file, int entry,
                        PresetRecord* record);
// The one-file road, after normalisation: takes a carried capture without
// asking and opens the TONE CAP overlay when it differs from the unit's.
// Returns PlacementDone or PlacementShort; *overlayOpened tells whether the
// overlay (g_OpenView 2035) was opened.
int PlaceCaptureOne(const MoFile& file, int entry, PresetRecord* record, bool* overlayOpened);
// Ends the overlay's question about that capture: sentTo is the slot
// (0 .. 49) the capture goes to, -1 none (the question was closed before
// the user answered). Unless that is the slot the import put it in, that
// slot's record gets back what it held before the import: left waiting to
// be sent, the capture would go into the unit's slot with a later transfer
// of a preset on that slot. Nothing happens when no question is open.
void EndCaptureQuestion(int sentTo);
// Whether the window shows the question about an imported capture (its
// overlay, or the slot choice it leads to): the user's answer starts a
// transfer, so no read of the link's own may take the link meanwhile.
bool CaptureQuestionOpen();

// The prompt: Yes reads "Replace", No "Skip". Returns the answer id.
int ReplaceSkipMessageBox(const char16_t* text, const char16_t* caption, uint32_t type);

constexpr int kToneCapOverlayView = 2035;
constexpr int kToneCaptureKindWord = 5;
