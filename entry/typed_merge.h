#pragma once
// Typed values of the MERGE panel (value labels 500 .. 655 and 880): the
// merge word of g_MergeModuleArea each label writes and the range it
// accepts, by the model of the label's module in g_EditPreset. The merge
// values are plain numbers: no note names and no DELAY sync.
#include "entry/typed_module_panel.h"

// The module a MERGE value label belongs to; 0 for an id that is none
// (522, 523, 588 and everything outside 500 .. 655 and 880).
int ModuleOfMergeLabel(int labelId);
// The case of a MERGE label: word of the module's merge record (FX LOOP:
// the record byte offset 2, 4 or 6 as word -2, -4, -6) and rule. `record`
// is the module's record in g_EditPreset (model, SYNTH mode words);
// eqPage the EQ page byte. False for an id that is no MERGE label.
bool MergeLabelCase(int labelId, const ModuleRecord* record, int eqPage, LabelCase* out);

// Stores the typed text into g_MergeModuleArea, taking g_StateMutex.
bool CommitMergeLabel(int labelId, const TypedText& text);
