/*
 * Finds what a panel label edits in two stages: the id gives the module and the word, then a rule
 * function for that module picks the accepted range from the word and the model. The rule
 * functions only choose; they neither parse nor store. CommitModulePanelLabel ties this together
 * under g_StateMutex: it fetches the record, asks for the case and hands the word to
 * ApplyTypedRule. DELAY times also need a flag word from the same record, and one VOL label goes
 * to a byte outside the preset.
 */
#include "entry/typed_module_panel.h"

#include <initializer_list>
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"

namespace {

bool In(int m, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == m) return true;
  }
  return false;
}
bool Between(int m, int a, int b) { return a <= m && m <= b; }

// The FX B labels start at 285, 15 after those of FX A at 270, so taking this off as well lets
// both modules use FxRule with the same word numbers.
constexpr int kFxBLabelOffset = 15;
constexpr int kFxBModelLimit = 34;

// Here k is the label's place among the seven labels of a voice, not a word number. The caller
// maps it to a word.
TypedRule SynthRule(int k, const ModuleRecord& r, int voice) {
  switch (k) {
    case 0: return Plain(-24, 24, 480);
    case 1:
    case 2:
    case 4: return kPercent;
    case 3:
      // The range depends on the voice's mode word, 10 * voice + 5, which itself has no label
      // here. An unlisted mode takes no value.
      switch (r.words[10 * voice + 5]) {
        case 0: return Plain(60, 10000, 9940);
        case 1: return kPercent;
        // Steps 0 .. 1000 hold numbers, so note codes start right after them: "1/1" is stored as
        // 1001.
        case 2: return WithNotes(Plain(0, 100, 1000), FullNotes, 1001);
        default: return kNoRule;
      }
    case 5: return Plain(0, 50, 50);
    // 198 steps over 0.2 .. 20 make each step 0.1. Raw 0 .. 198 are numbers and the note names
    // follow from 199.
    default: return WithNotes(Plain(0.2, 20, 198), ShortNotes, 199);
  }
}

// Words are 0 .. 9, one per label from 171 on. The same word means different things by model: word
// 3 is a gain for models 2 and 3, a percentage for 4 and 6, and a threshold for 7. A new model
// must be checked against each word, as the last return of a case catches models that are not
// listed.
TypedRule CompRule(int word, int m) {
  switch (word) {
    case 0:
      if (In(m, {2, 3, 6, 8})) return kThreshold;
      if (m == 7) return Plain(1, 20, 95);
      return kPercent;
    case 1:
      if (In(m, {0, 1})) return kGainDb12;
      if (In(m, {2, 3})) return Plain(1, 10, 45);
      if (m == 6) return Plain(1, 20, 95);
      if (m == 4) return Plain(-8, 8, 32);
      if (m == 8) return kGainDb30;
      return kPercent;
    case 2:
      if (m == 4) return Plain(-8, 8, 32);
      if (m == 9) return kGainDb12;
      return kPercent;
    case 3:
      if (In(m, {2, 3})) return kGainDb30;
      if (In(m, {4, 6})) return kPercent;
      if (m == 5) return kGainDb12;
      if (m == 7) return kThreshold;
      return kNoRule;
    case 4:
      if (m == 4) return kGainDb12;
      if (m == 6) return kPercent;
      return kGainDb30;
    case 5: return m == 6 ? kGainDb30 : kThreshold;
    case 6: return kGainDb30;
    case 7: return kThreshold;
    case 8: return kGainDb30;
    default: return m == 7 ? kGainDb12 : kGainDb30;
  }
}

TypedRule WahRule(int word, int m) {
  switch (word) {
    // Percent uses raw 0 .. 100, so for these three models the note names take 101 and up.
    case 0: return In(m, {6, 8, 9}) ? WithNotes(kPercent, FullNotes, 101) : kPercent;
    case 1:
      if (Between(m, 0, 2)) return kQ4;
      if (Between(m, 3, 5)) return Plain(100, 500, 400);
      return kPercent;
    case 2: return Between(m, 3, 5) ? Plain(500, 5000, 4500) : kPercent;
    case 3:
      if (In(m, {3, 5})) return kPercent;
      if (In(m, {6, 7})) return kQ4;
      return kOutputDb3;
    case 4: return m == 3 ? kOutputDb3 : kQ4;
    case 5: return m == 5 ? kPercent : kOutputDb3;
    default: return kOutputDb3;
  }
}

// Model 0 has its output level in word 1 and model 1 in word 2, so the words after those mean
// something only for the other models.
TypedRule NsRule(int word, int m) {
  switch (word) {
    case 0: return kPercent;
    case 1: return m == 0 ? kOutputDb3 : kPercent;
    case 2:
      if (m == 1) return kOutputDb3;
      if (m == 2) return kPercent;
      return kNoRule;
    case 3: return kPercent;
    default: return kOutputDb3;
  }
}

// Model 7 runs in threes from word 1: frequency, Q, gain, repeated up to word 12, with a last
// frequency and Q in 13 and 14. The other models mostly use gains in the low words and end with an
// output level at a word that varies by model. From word 11 on the model is no longer tested.
TypedRule EqRule(int word, int m) {
  switch (word) {
    case 0: return kGain16;
    case 1: return In(m, {6, 7}) ? kFrequency : kGain16;
    case 2: return m == 7 ? kQ5 : kGain16;
    case 3:
      if (m == 6) return kFrequency;
      if (m == 0) return kOutputDb3;
      return kGain16;
    case 4: return m == 7 ? kFrequency : kGain16;
    case 5:
      if (m == 7) return kQ5;
      if (m == 6) return kFrequency;
      if (In(m, {4, 5})) return kGain16;
      return kOutputDb3;
    case 6:
      if (In(m, {4, 6})) return kOutputDb3;
      if (In(m, {5, 7})) return kGain16;
      return kNoRule;
    case 7:
      if (m == 7) return kFrequency;
      if (m == 5) return kGain16;
      return kNoRule;
    case 8:
      if (m == 5) return kGain16;
      if (m == 7) return kQ5;
      return kNoRule;
    case 9: return kGain16;
    case 10:
      if (m == 5) return kOutputDb3;
      if (m == 7) return kFrequency;
      return kNoRule;
    case 11: return kQ5;
    case 12: return kGain16;
    case 13: return kFrequency;
    case 14: return kQ5;
    case 15: return kLowCut;
    case 16: return kHighCutRule;
    default: return kOutputDb3;
  }
}

// DELAY by word (0 .. 15, 17); *sync receives the flag word of a time rule.
TypedRule DelayRule(int word, int m, int* sync) {
  *sync = -1;
  // Setting the flag word and returning the time rule together keeps them paired. A time rule
  // without a flag word would be refused at commit.
  auto time = [&](int flagWord) {
    *sync = flagWord;
    return kDelayTimeRule;
  };
  switch (word) {
    case 0:
    case 1: return kPercent;
    case 2:
      if (In(m, {7, 8})) return kLowCut;
      if (m == 2) return kPercent;
      // Models not caught above have their time in word 2, with a flag word that differs by model:
      // 4 for model 0, 8 for model 11.
      return time(DelaySyncWord(m));
    case 3:
      if (m == 6) return kLowCut;
      if (In(m, {7, 8})) return kHighCutRule;
      if (m == 2) return time(5);
      if (In(m, {0, 1, 3, 10})) return kOutputDb3;
      return kPercent;
    case 4:
      if (m == 6) return kHighCutRule;
      // The literal flag words must agree with DelaySyncWord: 12 for model 7 and 18 for model 8.
      // All times of one model share one flag, so model 8 uses 18 for words 4, 7, 10 and 13.
      if (m == 7) return time(12);
      if (m == 8) return time(18);
      if (In(m, {2, 9})) return kOutputDb3;
      return kPercent;
    case 5:
      if (In(m, {7, 8})) return kPan;
      if (Between(m, 4, 6)) return kOutputDb3;
      return kPercent;
    case 6: return kPercent;
    case 7:
      if (m == 7) return time(12);
      if (m == 8) return time(18);
      return kOutputDb3;
    case 8: return kPan;
    case 9: return kPercent;
    case 10: return time(18);
    case 11:
      if (m == 7) return kOutputDb3;
      if (m == 8) return kPan;
      return kNoRule;
    case 12: return kPercent;
    case 13: return time(18);
    case 14: return kPan;
    case 15: return kPercent;
    default: return kOutputDb3;  // word 17
  }
}

// Words are 0 .. 10. The output level sits in word 6, 7 or 8 for the models named there, and words
// 9 and 10 always take one.
TypedRule ReverbRule(int word, int m) {
  switch (word) {
    case 0: return Plain(0, 200, 200);
    case 1: return kPercent;
    case 2: return kLowCut;
    case 3: return kHighCutRule;
    case 4:
    case 5: return kPercent;
    case 6: return In(m, {0, 1, 2, 5}) ? kOutputDb3 : kPercent;
    case 7: return In(m, {6, 9}) ? kOutputDb3 : kPercent;
    case 8:
      if (m == 7) return kOutputDb3;
      if (m == 10) return kNoRule;
      return kPercent;
    default: return kOutputDb3;
  }
}

// Models whose word 0 is a percentage that also accepts note names. Model 28 takes names too, but
// over a different range, so FxRule handles it before asking here.
bool FxSyncRate(int m) { return Between(m, 5, 14) || Between(m, 16, 26) || Between(m, 31, 33); }

// Serves both FX A and FX B, words 0 .. 14. Model 2 is the odd one: frequency, Q and gain repeat
// four times over words 0 .. 11, then come low cut, high cut and output. Words 7 and 9 .. 13
// answer without testing the model.
TypedRule FxRule(int word, int m) {
  switch (word) {
    case 0:
      if (In(m, {0, 1})) return kSemitones;
      if (m == 2) return kFrequency;
      // Steps 0 .. 2000 are numbers, so the short names begin at 2001, with "1/4" first.
      if (m == 28) return WithNotes(Plain(0, 2000, 2000), ShortNotes, 2001);
      if (m == 29) return kPan;
      if (m == 30) return Plain(1500, 44100, 42600);
      if (m == 34) return Plain(-12, 12, 240);
      return FxSyncRate(m) ? WithNotes(kPercent, FullNotes, 101) : kPercent;
    case 1:
      if (In(m, {0, 1})) return kSemitones;
      if (m == 2) return kQ5;
      if (m == 3) return kOutputDb3;
      if (m == 30) return Plain(1, 16, 15);
      return kPercent;
    case 2:
      if (In(m, {0, 1})) return kSemitones;
      if (m == 2) return kGain16;
      if (m == 33) return kQ5;
      return m == 26 ? WithNotes(kPercent, FullNotes, 101) : kPercent;
    case 3:
      if (m == 1) return kSemitones;
      if (m == 2) return kFrequency;
      if (m == 28) return kLowCut;
      // These models have their output level at word 3, while many others have it at word 4 or 5.
      if (In(m, {0, 27, 29, 34}) || Between(m, 5, 11) || Between(m, 17, 21)) return kOutputDb3;
      return kPercent;
    case 4:
      if (m == 1) return kSemitones;
      if (m == 2) return kQ5;
      if (m == 28) return kHighCutRule;
      if (In(m, {4, 14, 16, 26, 33})) return kPercent;
      return kOutputDb3;
    case 5:
      if (m == 2) return kGain16;
      if (m == 26) return kPercent;
      return kOutputDb3;
    case 6: return m == 2 ? kFrequency : kPercent;
    case 7: return kQ5;
    case 8: return m == 2 ? kGain16 : kOutputDb3;
    case 9: return kFrequency;
    case 10: return kQ5;
    case 11: return kGain16;
    case 12: return kLowCut;
    case 13: return kHighCutRule;
    default: return kOutputDb3;
  }
}

}  // namespace

int DelaySyncWord(int model) {
  if (In(model, {0, 1, 3})) return 4;
  if (In(model, {2, 9})) return 5;
  if (In(model, {4, 5, 6, 10})) return 6;
  if (In(model, {11, 12, 13})) return 8;
  if (model == 7) return 12;
  if (model == 8) return 18;
  return -1;
}

// The ranges must not overlap, as the first match wins. Ids 219 and 255 fall in gaps and give 0,
// and CAB has one label far from the rest, 350.
int ModuleOfPanelLabel(int id) {
  if (Between(id, 148, 170)) return ModuleSynth;
  if (Between(id, 171, 180)) return ModuleComp;
  if (Between(id, 181, 187)) return ModuleWah;
  if (Between(id, 188, 192)) return ModuleDsOd;
  if (Between(id, 193, 200)) return ModuleAmp;
  if (Between(id, 201, 209) || id == 350) return ModuleCab;
  if (Between(id, 210, 214)) return ModuleNs;
  if (Between(id, 215, 218)) return ModuleToneCap;
  if (Between(id, 220, 237)) return ModuleEq;
  if (Between(id, 238, 254)) return ModuleDelay;
  if (Between(id, 256, 266)) return ModuleReverb;
  if (Between(id, 267, 269)) return ModuleVol;
  if (Between(id, 270, 284)) return ModuleFxA;
  if (Between(id, 285, 299)) return ModuleFxB;
  return 0;
}

// The record must be the one of the label's own module, since its model number is read as that
// module's. *out is left untouched on false.
bool ModulePanelLabelCase(int id, const ModuleRecord& r, LabelCase* out) {
  const int module = ModuleOfPanelLabel(id);
  if (module == 0) return false;
  const int m = r.model;
  LabelCase c;
  c.module = module;
  switch (module) {
    case ModuleSynth:
      if (id <= 168) {
        // The word within a voice for each of its seven labels; each voice spans ten words. Label
        // 158 is 10 past 148, so voice 1 and k 3, which gives word 16, ruled by mode word 15.
        static const int kWords[7] = {1, 2, 3, 6, 7, 8, 9};
        int voice = (id - 148) / 7, k = (id - 148) % 7;
        c.word = 10 * voice + kWords[k];
        c.rule = SynthRule(k, r, voice);
      } else if (id == 169) {
        c.word = 30;
        c.rule = kPercent;
      } else {
        c.word = 31;
        c.rule = Plain(0, 13, 13);
      }
      break;
    case ModuleComp:
      c.word = id - 171;
      c.rule = CompRule(c.word, m);
      break;
    case ModuleWah:
      c.word = id - 181;
      c.rule = WahRule(c.word, m);
      break;
    case ModuleDsOd:
      c.word = id - 188;
      c.rule = kPercent;
      break;
    case ModuleAmp:
      // Labels 193 .. 196 are words 0 .. 3 and 197 .. 200 are words 6 .. 9, so words 4 and 5 have
      // no label.
      c.word = id <= 196 ? id - 193 : id - 191;
      c.rule = kPercent;
      break;
    case ModuleCab: {
      static const int kWords[9] = {1, 2, 4, 5, 6, 7, 8, 9, 11};
      // Label 350 must be tested first, because 350 - 201 lies far beyond the nine-entry table.
      c.word = id == 350 ? 11 : kWords[id - 201];
      switch (c.word) {
        case 6: c.rule = kLowCut; break;
        case 7: c.rule = kHighCutRule; break;
        case 9: c.rule = kOutputDb6; break;
        // Two labels write word 11 in opposite directions: 30 typed at 209 stores 70, at 350 it
        // stores 30.
        case 11: c.rule = id == 209 ? kInvertedRule : kPercent; break;
        default: c.rule = kPercent; break;
      }
      break;
    }
    case ModuleNs:
      c.word = id - 210;
      c.rule = NsRule(c.word, m);
      break;
    case ModuleToneCap:
      c.word = id - 215;
      c.rule = c.word == 3 ? kOutputDb6 : kPercent;
      break;
    case ModuleEq:
      c.word = id - 220;
      c.rule = EqRule(c.word, m);
      break;
    case ModuleDelay:
      // Labels 238 .. 253 are words 0 .. 15. Word 16 has no label, so 254 jumps to 17.
      c.word = id == 254 ? 17 : id - 238;
      c.rule = DelayRule(c.word, m, &c.syncWord);
      break;
    case ModuleReverb:
      c.word = id - 256;
      c.rule = ReverbRule(c.word, m);
      break;
    case ModuleVol:
      // Label 267 gives -1, which is no index into the record; a caller must check for it before
      // using the word. Labels 268 and 269 are words 1 and 2.
      c.word = id == 267 ? -1 : id - 267;
      c.rule = kPercent;
      break;
    case ModuleFxA:
      c.word = id - 270;
      c.rule = FxRule(c.word, m);
      break;
    case ModuleFxB:
      c.word = id - 270 - kFxBLabelOffset;
      // FX B refuses models above 34, which FxRule would otherwise answer through its fallback
      // returns.
      c.rule = m <= kFxBModelLimit ? FxRule(c.word, m) : kNoRule;
      break;
    default: return false;
  }
  *out = c;
  return true;
}

bool CommitModulePanelLabel(int id, const TypedText& text) {
  // Held until the value is stored, so the model that chose the rule is still the model of the
  // record being written.
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, ModuleOfPanelLabel(id));
  LabelCase c;
  if (!record || !ModulePanelLabelCase(id, *record, &c)) return false;
  if (c.rule.kind == TypedNothing) return false;
  // Must come before the indexing below, since the word is negative for the VOL position.
  if (c.word < 0) return ApplyTypedRuleByte(c.rule, text, &g_CtrlSettings.volPosition);
  // The flag is read now, not when the case was built: for DELAY model 3, word 4 decides whether
  // word 2 takes milliseconds or a note name. Other rules pass -1 and ignore it.
  int flag = c.syncWord >= 0 ? record->words[c.syncWord] : -1;
  return ApplyTypedRule(c.rule, text, &record->words[c.word], flag);
}
