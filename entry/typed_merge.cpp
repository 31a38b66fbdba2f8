/*
 * Turns a MERGE label id into a word and a rule, for most ids by shifting the id onto its panel
 * twin and asking ModulePanelLabelCase. VOL and FX LOOP ids skip that translation, and a few DELAY
 * and EQ ids have the answer corrected afterwards. A commit holds the lock from reading the model
 * to writing the merge word, so both belong to the same state.
 */
#include "entry/typed_merge.h"

#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/state_mutex.h"
#include "link/link_ui_state.h"

namespace {

bool Between(int m, int a, int b) { return a <= m && m <= b; }

constexpr int kEqModel5PageEntry = 1;

// The panel label whose rules a MERGE label shares; 0 for none.
int PanelTwinOf(int id) {
  if (Between(id, 500, 520)) return id - 352;  // SYNTH voices: 148 .. 168
  if (id == 521) return 169;
  if (Between(id, 524, 533)) return id - 353;  // COMP
  if (Between(id, 534, 540)) return id - 353;  // WAH
  if (Between(id, 541, 555)) return id - 271;  // FX A
  if (Between(id, 556, 568)) return id - 368;  // DS/OD, AMP
  if (Between(id, 569, 576)) return id - 368;  // CAB
  // Labels 577 and 578 both end at CAB word 11, but their twins 209 and 350 carry opposite rules,
  // so neither fits a range shift.
  if (id == 577) return 209;
  if (id == 578) return 350;
  if (Between(id, 579, 587)) return id - 369;  // NS, TONE CAP
  if (Between(id, 589, 606)) return id - 369;  // EQ
  if (Between(id, 607, 621)) return id - 322;  // FX B
  if (Between(id, 622, 638)) return id - 384;  // DELAY
  if (Between(id, 639, 649)) return id - 383;  // REVERB
  return 0;
}

}  // namespace

int ModuleOfMergeLabel(int id) {
  if (Between(id, 650, 652)) return ModuleVol;
  if (Between(id, 653, 655) || id == 880) return ModuleFxLoop;
  int twin = PanelTwinOf(id);
  return twin ? ModuleOfPanelLabel(twin) : 0;
}

bool MergeLabelCase(int id, const ModuleRecord* record, int eqPage, LabelCase* out) {
  const int module = ModuleOfMergeLabel(id);
  if (module == 0) return false;
  LabelCase c;
  c.module = module;
  if (module == ModuleVol) {
    c.word = id - 650;
    c.rule = kPercent;
  } else if (module == ModuleFxLoop) {
    switch (id) {
      case 653: c.word = -2; c.rule = kOutputDb6; break;
      case 654: c.word = -4; c.rule = kOutputDb6; break;
      case 655: c.word = -6; c.rule = kPercent; break;
      // Label 880 shares the word of 655 but stores the complement: typing 30 gives 70 here and 30
      // there.
      default: c.word = -6; c.rule = kComplementRule; break;
    }
  } else {
    // VOL and FX LOOP labels never get here, so a null record is refused just for the modules
    // whose rule depends on it.
    if (!record || !ModulePanelLabelCase(PanelTwinOf(id), *record, &c)) return false;
    const int m = record->model;
    // Merge values are numbers only; the DELAY times are plain milliseconds.
    c.rule.notes = NoNotes;
    if (c.rule.kind == TypedDelayTime) c.rule = kDelayMs;
    c.syncWord = -1;
    // Label 599 is EQ word 10; model 5 accepts it only while the page byte is nonzero.
    if (id == 599 && m == 5 && eqPage == 0) c.rule = kNoRule;
    // For model 12, label 628 moves from word 6 to word 7. Label 629 already stands for word 7 and
    // is shut off below, so one label alone writes it.
    if (id == 628 && m == 12) {
      c.word = 7;
      c.rule = kOutputDb3;
    }
    if (id == 629 && m == 12) c.rule = kNoRule;
  }
  *out = c;
  return true;
}

bool CommitMergeLabel(int id, const TypedText& text) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const int module = ModuleOfMergeLabel(id);
  LabelCase c;
  if (!MergeLabelCase(id, ModuleRecordOf(&g_EditPreset, module), g_PanelPages[kEqModel5PageEntry],
                      &c) ||
      c.rule.kind == TypedNothing) {
    return false;
  }
  if (module == ModuleFxLoop) {
    FxLoopRecord& loop = g_MergeModuleArea.fxLoop;
    uint16_t* word = c.word == -2 ? &loop.sendLevel : c.word == -4 ? &loop.returnLevel : &loop.dryWet;
    return ApplyTypedRule(c.rule, text, word);
  }
  ModuleRecord* target = ModuleRecordOf(&g_MergeModuleArea, module);
  if (!target || c.word < 0 || c.word >= kModuleWordCount) return false;
  return ApplyTypedRule(c.rule, text, &target->words[c.word]);
}
