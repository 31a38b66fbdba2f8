#pragma once
// Routines shared by the reply and notification handlers and the record
// writes: the tempo setter, the output-settings store, the page appliers,
// the tone-capture state rules, the focus drop and the preparation of a
// preset that has just entered the edit copy (which the pictures of the
// unit's edit buffer use: unit_picture.h).

#include <cstdint>

// Highest CTRL switch function the handlers keep: the CTRL page offers the
// nine functions 0 .. 8, so a reported 8 ("EXT CTRL2") stays 8 instead of
// being lowered to 7, which would turn it into "EXT CTRL1" on every load.
constexpr int kMaxSwitchFunction = 8;
// Highest pedal assignment target (VOL); a target above it means none.
constexpr int kMaxAssignTarget = 14;

// The tempo's range, in tenths of a BPM.
constexpr uint16_t kMinTempo = 400;
constexpr uint16_t kMaxTempo = 2600;
// Clamps value to kMinTempo .. kMaxTempo. Kind 0: the preset tempo of
// g_EditPreset (and g_DevicePreset with alsoDevice); kind 1: the global
// tempo of g_CtrlSettings (and g_DeviceCtrlSettings); another kind stores
// nothing. Caller holds g_StateMutex.
void SetTempo(uint16_t value, uint8_t kind, uint8_t alsoDevice);
// Takes g_StateMutex and copies the 54 bytes into eqGroups of
// g_OutputSettings, then of g_DeviceOutputSettings.
void StoreOutputEqBlock(const uint8_t* bytes);

// A page sub-code s with its values c, d, e, f as the unit reports it
// (notification 0x0F; fromNotification 0 for the page-state reply 0x81,
// which closes no "Save" window, hides nothing, leaves the button state
// alone and only sets the register for codes 0 and 22). Hides the value
// edit box before it takes g_StateMutex; caller holds no lock.
void ApplyPageChange(int s, int c, int d, int e, int f, int fromNotification);
// The SYSTEM and MIDI pages (sub-code 21) and the EXP page (sub-code 23).
// Caller holds no lock.
void ApplyPageCode(int code, int value);
void ApplyPageToggle(int kind, int a, int b, int c);

// Tone-capture step states (through SetToneCaptureState). Caller holds
// g_StateMutex.
void SetToneCapStatesForMode(uint8_t s0, uint8_t s1, uint8_t s2);
void RefreshToneCapStates(int fromRecord);
// Switches TONE CAP off in both copies when its word 6 is 0. Caller holds
// g_StateMutex.
void ClearSlotState9();
// Clears the hover when it is on a parameter control; closes the open view
// and popup.
void DropUiFocusOnDeviceChange();

// Prepares a preset just copied into g_EditPreset and g_DevicePreset (model
// and page bytes still counted from 1): counts them from 0, corrects the
// pedal targets and CTRL functions, refreshes the tone-capture states
// (unless skipToneCapStates), the preset selection and the panel pages,
// and counts the load in g_EditPresetLoads. Caller holds g_StateMutex.
void RefreshDerivedState(int skipToneCapStates);
