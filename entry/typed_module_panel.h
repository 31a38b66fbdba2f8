#pragma once
// Typed values of the module parameter panel: for every value label
// (148 .. 299 and 350) the module record word it writes and, by the
// module's model, the range, step count and kind it accepts.
#include <cstdint>

#include "catalogue/preset_record.h"
#include "entry/typed_rules.h"

// What a label writes: word `word` of module `module`'s record in
// g_EditPreset (word -1: the VOL position byte of g_CtrlSettings), by
// `rule`; a TypedDelayTime rule reads its sync flag from word `syncWord`.
struct LabelCase {
  int module = 0;
  int word = 0;
  int syncWord = -1;
  TypedRule rule;
};

// The module a panel value label belongs to; 0 for an id that is none.
int ModuleOfPanelLabel(int labelId);
// The case of a panel label for its module's record (model counted from 0;
// SYNTH reads its mode words). False for an id that is no panel label; a
// label that takes nothing in this state gives rule kind TypedNothing.
bool ModulePanelLabelCase(int labelId, const ModuleRecord& record, LabelCase* out);

// The DELAY model's sync flag word ("Tempo Sync"); -1 for another model.
int DelaySyncWord(int model);

// Commits the typed text for a panel label into g_EditPreset (or the VOL
// position byte), taking g_StateMutex. True when a value was stored.
bool CommitModulePanelLabel(int labelId, const TypedText& text);
