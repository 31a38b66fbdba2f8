/*
 * Maps a MergeParamIndex to its module, its cell and the slider range and track that apply under
 * the current model or mode. The text rules become the array kRules during compilation, so a
 * lookup at run time parses nothing. CurrentMergeParamRule is the usual path: MergeParamSelector
 * reads the selector from g_EditPreset, and MergeParamRule turns it into a step count and a track,
 * or refuses. SliderKnobX and MergeMarkerX convert such a pair and a value into an x position.
 * Nothing here writes shared state, so a result holds only as long as the preset and panel page it
 * was read from.
 */
#include "exp/merge_index_list.h"

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "ui/layout_tables.h"

// The rules are written below as in the index list of the MERGE panel
// ("0, 1, 4, 5, 9: 100 M; 2, 3, 8: 120 M; others: unchanged") and expanded
// at compile time into one result per selector 0 .. 39 plus one for every
// other selector. A malformed rule stops the build.

namespace {

// A throw reached during constant evaluation is a compile error. The callers all run while kRules
// is being built, so this never throws at run time.
constexpr void Require(bool ok) {
  if (!ok) throw "malformed MERGE index rule";
}

constexpr int kSelectorSlots = 40;  // no rule names a model above 39
constexpr int kUnchanged = -1;

// The default value is the "unchanged" result; readers recognise it by the negative track, not by
// steps. The step count is unsigned because entries such as 42600 do not fit a signed 16-bit
// number.
struct RuleResult {
  uint16_t steps = 0;
  int8_t track = kUnchanged;
};

// ParseRule fills every slot of bySelector, from a clause or from others, so a lookup needs no
// second step. The separate others member serves selectors outside 0 .. 39.
struct IndexRules {
  RuleResult bySelector[kSelectorSlots] = {};
  RuleResult others = {};
};

struct IndexSource {
  int8_t moduleId;
  int8_t cell;         // -1 reserved
  const char* rule;    // null for reserved
};

// The position in this table is the MergeParamIndex, so inserting or removing an entry shifts all
// later ones: SYNTH fills 0 .. 22, which makes COMP's cell 0 index 23. Too many entries do not
// compile, and a missing one leaves a last entry with moduleId 0, which the order check in
// BuildRules rejects.
constexpr IndexSource kIndexSources[kMergeParamCount] = {
    // SYNTH, row 0
    {ModuleSynth, 1, "480 L"},
    {ModuleSynth, 2, "100 L"},
    {ModuleSynth, 3, "100 L"},
    {ModuleSynth, 6, "0: 9940 L; 1: 100 L; 2: 1000 L; others: unchanged"},
    {ModuleSynth, 7, "100 L"},
    {ModuleSynth, 8, "50 R"},
    {ModuleSynth, 9, "198 R"},
    {ModuleSynth, 11, "480 L"},
    {ModuleSynth, 12, "100 L"},
    {ModuleSynth, 13, "100 L"},
    {ModuleSynth, 16, "0: 9940 L; 1: 100 L; 2: 1000 L; others: unchanged"},
    {ModuleSynth, 17, "100 L"},
    {ModuleSynth, 18, "50 R"},
    {ModuleSynth, 19, "198 R"},
    {ModuleSynth, 21, "480 L"},
    {ModuleSynth, 22, "100 L"},
    {ModuleSynth, 23, "100 L"},
    {ModuleSynth, 26, "0: 9940 L; 1: 100 L; 2: 1000 L; others: unchanged"},
    {ModuleSynth, 27, "100 L"},
    {ModuleSynth, 28, "50 R"},
    {ModuleSynth, 29, "198 R"},
    {ModuleSynth, 30, "100 M"},
    // Word 31: no label or slider stores it, but its marker row stands at
    // panel position 11 (middle column) on the common page, and the merge
    // panel's sync clamps the word to 12.
    {ModuleSynth, 31, "12 M"},
    // COMP, row 1
    {ModuleComp, 0, "0, 1, 4, 5, 9: 100 M; 2, 3, 8: 120 M; 6: 120 L; 7: 95 L; others: unchanged"},
    {ModuleComp, 1,
     "0, 1: 184 M; 2, 3: 45 M; 4: 32 M; 5, 9: 100 M; 6: 95 L; 7: 100 L; 8: 220 M; "
     "others: unchanged"},
    {ModuleComp, 2, "1..3, 5: 100 M; 4: 32 M; 7, 8: 100 L; 9: 184 M; others: unchanged"},
    {ModuleComp, 3, "2, 3: 220 M; 4, 6: 100 M; 5: 184 M; 7, 8: 120 L; others: unchanged"},
    {ModuleComp, 4, "4: 184 M; 6: 100 M; 7: 100 L; 8: 220 L; others: unchanged"},
    {ModuleComp, 5, "6: 220 R; 7: 120 R; others: unchanged"},
    {ModuleComp, 6, "220 R"},
    {ModuleComp, 7, "120 R"},
    {ModuleComp, 8, "220 R"},
    {ModuleComp, 9, "184 R"},
    // WAH, row 2
    {ModuleWah, 0, "5: 100 L; others: 100 M"},
    {ModuleWah, 1, "0..2: 37 M; 3, 4: 400 M; 5: 400 L; others: 100 M"},
    {ModuleWah, 2, "3, 4: 4500 M; 5: 4500 L; others: 100 M"},
    {ModuleWah, 3,
     "0..2, 4, 8, 9: 126 M; 3: 100 M; 5: 100 L; 6, 7: 37 L; others: unchanged"},
    {ModuleWah, 4, "3: 126 M; 5: 37 L; others: unchanged"},
    {ModuleWah, 5, "5: 100 R; 6, 7: 126 M; others: unchanged"},
    {ModuleWah, 6, "126 R"},
    // FX A, row 3
    {ModuleFxA, 0,
     "0: 48 M; 1: 48 L; 2: 17970 L; 3, 5..13, 15, 17..23, 27, 31, 32, 35..39: 100 M; "
     "4, 14, 16, 24..26, 33: 100 L; 28: 2000 L; 29: 200 M; 30: 42600 M; 34: 240 M; "
     "others: unchanged"},
    {ModuleFxA, 1,
     "0: 48 M; 1: 48 L; 2: 47 L; 3: 126 M; 4, 14, 16, 24..26, 28, 33: 100 L; "
     "5..13, 15, 17..23, 27, 29, 31, 32, 34..39: 100 M; 30: 15 M; others: unchanged"},
    {ModuleFxA, 2,
     "0: 48 M; 1: 48 L; 2: 64 L; 4, 14, 16, 24..26, 28: 100 L; "
     "5..13, 15, 17..23, 27, 29..32, 34..39: 100 M; 33: 47 L; others: unchanged"},
    {ModuleFxA, 3,
     "0, 5..11, 17, 18, 20, 21, 27, 29, 34: 126 M; 1: 48 L; 2: 17970 L; "
     "4, 14, 16, 24..26, 33: 100 L; 12, 13, 15, 30..32: 100 M; 28: 800 L; others: unchanged"},
    {ModuleFxA, 4,
     "1: 48 L; 2: 47 L; 3, 4, 14, 16, 26, 33: 100 L; 12, 13, 15, 22, 23, 30..32: 126 M; "
     "28: 19001 L; others: unchanged"},
    {ModuleFxA, 5,
     "1, 4, 14, 16, 28, 33: 126 R; 2: 64 R; 24, 25: 126 M; 26: 100 R; others: unchanged"},
    {ModuleFxA, 6, "2: 17970 R; 26: 100 R; others: unchanged"},
    {ModuleFxA, 7, "47 R"},
    {ModuleFxA, 8, "2: 64 R; 26: 126 R; others: unchanged"},
    {ModuleFxA, 9, "17970 R"},
    {ModuleFxA, 10, "47 M"},
    {ModuleFxA, 11, "64 M"},
    {ModuleFxA, 12, "800 M"},
    {ModuleFxA, 13, "19001 M"},
    {ModuleFxA, 14, "126 M"},
    // DS/OD, row 4
    {ModuleDsOd, 0, "100 M"},
    {ModuleDsOd, 1, "100 M"},
    {ModuleDsOd, 2, "100 M"},
    {ModuleDsOd, 3, "100 M"},
    {ModuleDsOd, 4, "100 M"},
    // AMP, row 5
    {ModuleAmp, 0, "100 L"},
    {ModuleAmp, 1, "100 L"},
    {ModuleAmp, 2, "100 L"},
    {ModuleAmp, 3, "100 L"},
    {ModuleAmp, 6, "100 L"},
    {ModuleAmp, 7, "100 R"},
    {ModuleAmp, 8, "100 R"},
    {ModuleAmp, 9, "100 R"},
    // CAB, row 6
    {ModuleCab, 1, "100 L"},
    {ModuleCab, 2, "100 L"},
    {ModuleCab, 4, "100 L"},
    {ModuleCab, 5, "100 L"},
    {ModuleCab, 6, "800 L"},
    {ModuleCab, 7, "19001 R"},
    {ModuleCab, 8, "100 R"},
    {ModuleCab, 9, "126 R"},
    {ModuleCab, 11, "100 M"},
    {ModuleCab, -1, nullptr},  // 77
    // NS, row 7
    {ModuleNs, 0, "100 M"},
    {ModuleNs, 1, "0: 126 M; others: 100 M"},
    {ModuleNs, 2, "1: 126 M; 2: 100 M; others: unchanged"},
    {ModuleNs, 3, "100 M"},
    {ModuleNs, 4, "126 M"},
    // TONE CAP, row 8
    {ModuleToneCap, 0, "100 L"},
    {ModuleToneCap, 1, "100 L"},
    {ModuleToneCap, 2, "100 L"},
    {ModuleToneCap, 3, "132 R"},
    {ModuleToneCap, -1, nullptr},  // 87
    // EQ, row 9
    {ModuleEq, 0, "0: 64 M; others: 64 L"},
    {ModuleEq, 1, "0: 64 M; 6, 7: 17970 L; others: 64 L"},
    {ModuleEq, 2, "0: 64 M; 7: 47 L; others: 64 L"},
    {ModuleEq, 3, "0: 126 M; 6: 17970 L; others: 64 L"},
    {ModuleEq, 4, "7: 17970 L; others: 64 L"},
    {ModuleEq, 5, "1..3: 126 R; 4, 5: 64 R; 6: 17970 R; 7: 47 R; others: unchanged"},
    {ModuleEq, 6, "4, 6: 126 R; 5, 7: 64 R; others: unchanged"},
    {ModuleEq, 7, "5: 64 R; 7: 17970 R; others: unchanged"},
    {ModuleEq, 8, "5: 64 R; 7: 47 R; others: unchanged"},
    {ModuleEq, 9, "64 R"},
    {ModuleEq, 10, "5: 126 M; 7: 17970 L; others: unchanged"},  // 98, model 5 only off page 0
    {ModuleEq, 11, "47 L"},
    {ModuleEq, 12, "64 L"},
    {ModuleEq, 13, "17970 L"},
    {ModuleEq, 14, "47 L"},
    {ModuleEq, 15, "800 R"},
    {ModuleEq, 16, "19001 R"},
    {ModuleEq, 17, "126 R"},
    // FX B, row 10
    {ModuleFxB, 0,
     "0: 48 M; 1: 48 L; 2: 17970 L; 3, 5..13, 15, 17..23, 27, 31, 32: 100 M; "
     "4, 14, 16, 24..26, 33: 100 L; 28: 2000 L; 29: 200 M; 30: 42600 M; 34: 240 M; "
     "others: unchanged"},
    {ModuleFxB, 1,
     "0: 48 M; 1: 48 L; 2: 47 L; 3: 126 M; 4, 14, 16, 24..26, 28, 33: 100 L; "
     "5..13, 15, 17..23, 27, 29, 31, 32, 34: 100 M; 30: 15 M; others: unchanged"},
    {ModuleFxB, 2,
     "0: 48 M; 1: 48 L; 2: 64 L; 4, 14, 16, 24..26, 28: 100 L; "
     "5..13, 15, 17..23, 27, 29..32, 34: 100 M; 33: 47 L; others: unchanged"},
    {ModuleFxB, 3,
     "0, 5..11, 17, 18, 20, 21, 27, 29, 34: 126 M; 1: 48 L; 2: 17970 L; "
     "4, 14, 16, 24..26, 33: 100 L; 12, 13, 15, 30..32: 100 M; 28: 800 L; others: unchanged"},
    {ModuleFxB, 4,
     "1: 48 L; 2: 47 L; 3, 14, 16, 26, 33: 100 L; 12, 13, 15, 22, 23, 30..32: 126 M; "
     "28: 19001 L; others: unchanged"},
    {ModuleFxB, 5, "1, 4, 14, 16, 24, 25, 28, 33: 126 R; 2: 64 R; 26: 100 R; others: unchanged"},
    {ModuleFxB, 6, "2: 17970 R; 26: 100 R; others: unchanged"},
    {ModuleFxB, 7, "47 R"},
    {ModuleFxB, 8, "2: 64 R; 26: 126 R; others: unchanged"},
    {ModuleFxB, 9, "17970 R"},
    {ModuleFxB, 10, "47 M"},
    {ModuleFxB, 11, "64 M"},
    {ModuleFxB, 12, "800 M"},
    {ModuleFxB, 13, "19001 M"},
    {ModuleFxB, 14, "126 M"},
    // DELAY, row 11
    {ModuleDelay, 0, "0, 1, 3: 100 M; others: 100 L"},
    {ModuleDelay, 1, "0, 1, 3: 100 M; others: 100 L"},
    {ModuleDelay, 2, "0, 1, 3..6, 9..13: 1980 M; 2: 100 M; 7, 8: 800 M; others: unchanged"},
    {ModuleDelay, 3,
     "0, 1, 3: 126 M; 2: 1980 L; 4, 5, 11..13: 100 L; 6: 800 L; 7, 8: 19001 L; 10: 126 L; "
     "others: unchanged"},
    {ModuleDelay, 4,
     "2, 9: 126 L; 4, 5, 10..12: 100 L; 6: 19001 L; 7, 8: 1980 L; others: unchanged"},
    {ModuleDelay, 5, "4..6: 126 R; 7, 8, 10..13: 200 R; others: unchanged"},
    {ModuleDelay, 6, "12: 126 R; others: 100 R"},
    {ModuleDelay, 7, "7, 8: 1980 R; 11..13: 126 R; others: unchanged"},
    {ModuleDelay, 8, "200 R"},
    {ModuleDelay, 9, "100 R"},
    {ModuleDelay, 10, "1980 L"},
    {ModuleDelay, 11, "7: 126 M; 8: 200 L; others: unchanged"},
    {ModuleDelay, 12, "100 L"},
    {ModuleDelay, 13, "1980 L"},
    {ModuleDelay, 14, "200 L"},
    {ModuleDelay, 15, "100 R"},
    {ModuleDelay, 17, "126 R"},  // 137: cell 16 has no index
    // REVERB, row 12
    {ModuleReverb, 0, "200 L"},
    {ModuleReverb, 1, "100 L"},
    {ModuleReverb, 2, "800 L"},
    {ModuleReverb, 3, "19001 L"},
    {ModuleReverb, 4, "100 L"},
    {ModuleReverb, 5, "3, 4, 6..10: 100 R; others: unchanged"},
    {ModuleReverb, 6, "0..2, 5: 126 R; 3, 4, 7, 8, 10: 100 R; others: unchanged"},
    {ModuleReverb, 7, "3, 4, 8, 10: 100 R; 6, 9: 126 R; others: unchanged"},
    {ModuleReverb, 8, "3, 4: 100 R; 7: 126 R; others: unchanged"},
    {ModuleReverb, 9, "126 R"},
    {ModuleReverb, 10, "3, 4, 10: 126 M; others: unchanged"},
    // VOL: no row
    {ModuleVol, -1, nullptr},
    {ModuleVol, -1, nullptr},
    {ModuleVol, -1, nullptr},
    // FX LOOP, row 13
    {ModuleFxLoop, 0, "132 M"},
    {ModuleFxLoop, 1, "132 M"},
    {ModuleFxLoop, 2, "100 M"},
};

// ---- compile-time rule parser ----

struct Cursor {
  // Points into a rule text that ends in a zero character. That character is neither a blank nor a
  // digit, so the scanning loops stop there.
  const char* p;
  constexpr void SkipBlanks() {
    while (*p == ' ') ++p;
  }
  constexpr bool Digit() const { return *p >= '0' && *p <= '9'; }
  // Needs at least one digit and leaves p on the first character after the number. A number too
  // large for int also stops the build, since signed overflow is not allowed in a constant
  // expression.
  constexpr int Number() {
    SkipBlanks();
    Require(Digit());
    int n = 0;
    while (Digit()) n = n * 10 + (*p++ - '0');
    return n;
  }
  // Tests without moving p. A text shorter than the word mismatches at its terminator, so nothing
  // beyond the end is read.
  constexpr bool StartsWith(const char* word) const {
    int i = 0;
    for (; word[i] != '\0'; ++i)
      if (p[i] != word[i]) return false;
    return true;
  }
  // Unlike Number, this does not pass over blanks first; callers do that where blanks may stand.
  constexpr void Skip(const char* word) {
    while (*word != '\0') {
      Require(*p == *word);
      ++p;
      ++word;
    }
  }
};

// "<n> <L|M|R>" or "unchanged", up to ';' or the end.
constexpr RuleResult ParseResult(Cursor& c) {
  c.SkipBlanks();
  if (c.StartsWith("unchanged")) {
    c.Skip("unchanged");
    return RuleResult{};
  }
  const int steps = c.Number();
  // The cast below would cut a count above 65535, and SliderKnobX has no position to give for a
  // count of zero.
  Require(steps > 0 && steps <= 65535);
  c.SkipBlanks();
  // Stays -1 when the letter is none of the three, which the check below turns into a build error.
  int track = -1;
  if (*c.p == 'L') track = MergeTrackLeft;
  if (*c.p == 'M') track = MergeTrackMiddle;
  if (*c.p == 'R') track = MergeTrackRight;
  Require(track >= 0);
  ++c.p;
  return RuleResult{static_cast<uint16_t>(steps), static_cast<int8_t>(track)};
}

// Splits the text at ';' and fills one result per selector. For "1: 126 M; 2: 100 M; others:
// unchanged" the first two clauses set slots 1 and 2, the third sets others to track -1, and the
// last loop copies that into slots 0 and 3 .. 39. A fixed rule such as "480 L" is stored as others
// and so reaches all 40 slots.
constexpr IndexRules ParseRule(const char* text) {
  IndexRules rules;
  // Covers the whole rule and catches a selector claimed by two clauses. The array listed covers
  // one clause only, so a repeat inside a single list passes.
  bool set[kSelectorSlots] = {};
  bool othersSet = false;
  Cursor c{text};
  for (;;) {
    c.SkipBlanks();
    if (*c.p == '\0') break;
    // Does this clause carry a selector list?
    bool hasColon = false;
    // The search ends at ';', otherwise the colon of a later clause would make a fixed result look
    // like a selector list.
    for (const char* q = c.p; *q != '\0' && *q != ';'; ++q)
      if (*q == ':') hasColon = true;
    if (!hasColon || c.StartsWith("others")) {
      if (hasColon) {
        c.Skip("others");
        c.SkipBlanks();
        c.Skip(":");
      }
      Require(!othersSet);
      rules.others = ParseResult(c);
      othersSet = true;
    } else {
      bool listed[kSelectorSlots] = {};
      for (;;) {
        const int first = c.Number();
        int last = first;
        // Number stops at the first dot, so "5..13" gives first 5 and last 13, while a lone number
        // keeps last equal to first. A blank before the dots is not accepted: the text then fails
        // at the check for ':'.
        if (c.StartsWith("..")) {
          c.Skip("..");
          last = c.Number();
        }
        // Also keeps the writes to listed inside the array; a rule for model 40 or above needs a
        // larger kSelectorSlots first.
        Require(first <= last && last < kSelectorSlots);
        for (int s = first; s <= last; ++s) listed[s] = true;
        c.SkipBlanks();
        if (*c.p == ',') {
          ++c.p;
          continue;
        }
        c.Skip(":");
        break;
      }
      const RuleResult result = ParseResult(c);
      for (int s = 0; s < kSelectorSlots; ++s) {
        if (!listed[s]) continue;
        Require(!set[s]);  // a selector is listed once
        set[s] = true;
        rules.bySelector[s] = result;
      }
    }
    c.SkipBlanks();
    // A ';' at the very end is accepted, because the next pass finds the end of the text and
    // leaves the loop. Any other leftover character stops the build.
    if (*c.p == ';') {
      ++c.p;
      continue;
    }
    Require(*c.p == '\0');
  }
  Require(othersSet);  // every rule ends with its "others" (or is fixed)
  // Has to come after all clauses, since only then does set tell which selectors no clause
  // claimed.
  for (int s = 0; s < kSelectorSlots; ++s)
    if (!set[s]) rules.bySelector[s] = rules.others;
  return rules;
}

// The array is wrapped in a struct because a function cannot return a plain array by value.
struct RuleTable {
  IndexRules rules[kMergeParamCount] = {};
};

// Parses the source table and checks its order on the way. A reserved entry keeps the default
// rules, with track -1 for every selector, and does not move lastCell.
constexpr RuleTable BuildRules() {
  RuleTable t;
  int lastModule = 0;
  int lastCell = -1;
  for (int i = 0; i < kMergeParamCount; ++i) {
    const IndexSource& s = kIndexSources[i];
    // Blocks in ModuleId order, cells ascending inside a block.
    Require(s.moduleId >= lastModule);
    // Each module numbers its cells afresh, and -1 lets a block begin with cell 0.
    if (s.moduleId != lastModule) lastCell = -1;
    lastModule = s.moduleId;
    if (s.rule == nullptr) {
      Require(s.cell < 0);
      continue;
    }
    // Gaps are allowed, as from SYNTH cell 3 to 6, but a repeat is not, so a cell has at most one
    // index and MergeParamIndexOfCell has one answer.
    Require(s.cell > lastCell);
    lastCell = s.cell;
    t.rules[i] = ParseRule(s.rule);
  }
  return t;
}

// Being constexpr, this forces the parse and its checks into compilation.
constexpr RuleTable kRules = BuildRules();

constexpr bool InRange(int index) { return index >= 0 && index < kMergeParamCount; }

// The SYNTH mode word that picks the rule of a voice's filter cell, -1 for
// any other index.
int SynthModeWordOf(int index) {
  // In each voice the mode word stands just before the filter cell: index 3 is cell 6 with word 5,
  // index 10 is cell 16 with word 15, index 17 is cell 26 with word 25. A changed table order
  // needs these indexes changed too.
  if (index == 3) return 5;
  if (index == 10) return 15;
  if (index == 17) return 25;
  return -1;
}

// Index 98 is EQ cell 10, the one entry whose rule depends on a panel page as well as on the
// model. The rule text cannot express that, so CurrentMergeParamRule tests these three values.
constexpr int kEqCellPagedIndex = 98;
constexpr int kEqPanelPageEntry = 1;
constexpr int kEqPagedModel = 5;

}  // namespace

// True for 77, 87 and VOL's 149 .. 151. An index outside the table gives false, so false alone
// does not mean that the index has a cell.
bool IsReservedMergeParam(int index) {
  return InRange(index) && kIndexSources[index].cell < 0;
}

// Writes the outputs only on success, and either pointer may be null. The cell has to come from
// the table, not from the distance to the block's start: index 137 is 16 after DELAY's first
// index, 121, yet its cell is 17.
bool MergeParamCell(int index, int* row, int* cell) {
  if (!InRange(index) || kIndexSources[index].cell < 0) return false;
  const int r = MergeRowOfModule(kIndexSources[index].moduleId);
  if (r < 0) return false;
  if (row != nullptr) *row = r;
  if (cell != nullptr) *cell = kIndexSources[index].cell;
  return true;
}

// Reserved entries still report their module, so 77 gives ModuleCab; 0 stands for an index outside
// the table.
int MergeParamModule(int index) { return InRange(index) ? kIndexSources[index].moduleId : 0; }

// The entry found may be a reserved one: VOL gives 149, which has no cell. A module without
// entries gives -1.
int MergeParamFirstIndex(int moduleId) {
  for (int i = 0; i < kMergeParamCount; ++i)
    if (kIndexSources[i].moduleId == moduleId) return i;
  return -1;
}

// Reserved entries count too, so CAB gives 10 although only nine of its entries have a cell.
// Blocks are contiguous, so first index plus size is the end of the block.
int MergeParamBlockSize(int moduleId) {
  int n = 0;
  for (const IndexSource& s : kIndexSources)
    if (s.moduleId == moduleId) ++n;
  return n;
}

int MergeParamIndexOfCell(int moduleId, int cell) {
  // Reserved entries carry cell -1, so without this test a negative cell would match one of them.
  if (cell < 0) return -1;
  for (int i = 0; i < kMergeParamCount; ++i)
    if (kIndexSources[i].moduleId == moduleId && kIndexSources[i].cell == cell) return i;
  return -1;
}

// Returns false and leaves *rule alone for an index outside the table, a reserved one or an
// "unchanged" result. Index 24 with selector 0 gives 184 steps on the middle track, while selector
// 10 falls to its others and gives false. A selector outside 0 .. 39 is not an error: WAH's cell 0
// at model 200 still gets 100 steps from its others.
bool MergeParamRule(int index, int selector, MergeStepRule* rule) {
  if (!InRange(index) || kIndexSources[index].rule == nullptr) return false;
  const IndexRules& r = kRules.rules[index];
  const RuleResult& result =
      (selector >= 0 && selector < kSelectorSlots) ? r.bySelector[selector] : r.others;
  if (result.track < 0) return false;
  if (rule != nullptr) *rule = MergeStepRule{result.steps, result.track};
  return true;
}

// The selector is the model byte of the index's module, except for the three SYNTH filter cells,
// which follow their voice's mode word. A module without a record selects 0. The value is not
// limited to 0 .. 39; MergeParamRule handles larger ones.
int MergeParamSelector(int index) {
  if (!InRange(index)) return -1;
  const int modeWord = SynthModeWordOf(index);
  const ModuleRecord* synth = ModuleRecordOf(&g_EditPreset, ModuleSynth);
  if (modeWord >= 0) return synth->words[modeWord];
  const ModuleRecord* record = ModuleRecordOf(&g_EditPreset, kIndexSources[index].moduleId);
  return record != nullptr ? record->model : 0;
}

bool CurrentMergeParamRule(int index, MergeStepRule* rule) {
  const int selector = MergeParamSelector(index);
  // The page is tested before the lookup because the table alone would give 126 steps here on
  // every page. With EQ model 5, page entry 0 means no rule, and any other page falls through to
  // the table.
  if (index == kEqCellPagedIndex && selector == kEqPagedModel &&
      g_PanelPages[kEqPanelPageEntry] == 0)
    return false;
  return MergeParamRule(index, selector, rule);
}

double SliderKnobX(int track, int steps, int value) {
  // The first track of each column: left rows 30 .. 34, middle 40 .. 44,
  // right 35 .. 39 of g_ButtonRects.
  int row = -1;
  if (track == 0) row = 30;
  if (track == 1) row = 40;
  if (track == 2) row = 35;
  // Guards the division below; 0.0 is the answer for an unknown track or an empty range, not a
  // place on a track.
  if (row < 0 || steps <= 0) return 0.0;
  const LayoutRect& t = g_ButtonRects[row];
  // Multiplies before dividing, since in whole numbers value / steps would be 0 for every value
  // below steps. On a track 200 wide, value 50 of 100 gives 194 * 50 / 100 = 97 from the left
  // edge, with any fraction dropped. The value is not clamped, so one above steps lands beyond the
  // normal end position.
  const int32_t x = t.left + ((t.right - t.left - 6) * static_cast<int32_t>(value)) / steps;
  return static_cast<double>(x);
}

// Shares the knob's formula, so a marker stands exactly where the knob stands for the same value
// and rule. The cast loses nothing, because SliderKnobX returns a whole number.
int MergeMarkerX(int track, int steps, uint16_t value) {
  return static_cast<int>(SliderKnobX(track, steps, value));
}
