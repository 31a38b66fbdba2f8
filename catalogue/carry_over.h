#pragma once

// Model-change carry-over. When the user picks another model for a module,
// what fits the new model is carried over by parameter name (names compared
// code unit by code unit, case included; catalogue/param_tables.h):
//
//   CarryParamsToNewModel         the module's words in g_EditPreset
//   CarryExpAssignmentToNewModel  the edited pedal's assignment in
//                                 g_EditPreset and its list page in
//                                 g_AssignViewState
//   CarryMergeCellsToNewModel     the module's row of the current MERGE
//                                 record (g_MergeCurrent)
//
// The pointer input calls the three in this order, only when the new model
// differs from the old one, right after it has stored the new model byte in
// the module's record of g_EditPreset, and holds g_StateMutex around them.
// Models are counted from 0, as in the edit copy. The routines keep no state.

#include <cstdint>

// The EXP page rebuilds its table of MERGE flags from the current record
// through this hook (LoadMergeRowTable); the MERGE carry-over calls it after
// each cell it rewrites. The default does nothing.
extern void (*g_LoadMergeRowTableHook)();
// Calls the hook (when one is set): the MERGE rows follow the current
// record. Caller holds g_StateMutex.
void LoadMergeRows();

// Rewrites words 0 .. count(new) - 1 of the module's record in g_EditPreset
// from `oldWords` (the module's forty words as they were before the change;
// the routine may change this copy) by name, taking the new model's default
// where no old parameter has the name; DELAY then re-spreads its delay
// times. Does nothing for SYNTH, DS/OD, AMP, CAB, TONE CAP, VOL and FX LOOP,
// nor when the old model has no parameters.
void CarryParamsToNewModel(int moduleId, uint8_t newModel, uint8_t oldModel, uint16_t* oldWords);

// Moves the assignment of the pedal the EXP page edits, when that pedal
// targets this module: CAB shifts the list row by 4 between built-in
// cabinets and user slots; other modules find the assigned parameter by name
// in the new model. Does nothing for SYNTH, DS/OD, AMP, TONE CAP, VOL and
// FX LOOP.
void CarryExpAssignmentToNewModel(int moduleId, uint8_t newModel, uint8_t oldModel);

// Moves the module's MERGE cells by name within its row of the current
// record; cells without a namesake are cleared. Never writes past the row.
// Does nothing for SYNTH, DS/OD, AMP, TONE CAP, EQ, VOL and FX LOOP.
void CarryMergeCellsToNewModel(int moduleId, uint8_t newModel, uint8_t oldModel);
