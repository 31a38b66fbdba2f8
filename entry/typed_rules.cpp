/*
 * Checks typed text against a rule and converts it to the raw value. EvaluateTypedRule computes
 * without storing; the two Apply functions call it and write their target only after it succeeds,
 * so refused text leaves the old value in place.
 */
#include "entry/typed_rules.h"

#include "catalogue/preset_record.h"

namespace {

bool InRange(const TypedRule& rule, const TypedText& t) {
  return rule.min <= t.number && t.number <= rule.max && t.valid;
}

}  // namespace

bool EvaluateTypedRule(const TypedRule& rule, const TypedText& t, int* raw) {
  // Names are tried before t.valid is looked at, so a note name need not parse as a number.
  if (rule.notes != NoNotes) {
    int index = rule.notes == FullNotes ? FullNoteNameIndex(t.text) : ShortNoteNameIndex(t.text);
    if (index >= 0) {
      *raw = rule.noteBase + index;
      return true;
    }
  }
  switch (rule.kind) {
    case TypedPlain:
      if (!InRange(rule, t)) return false;
      *raw = ValueToStep(rule.min, rule.max, rule.steps, t.number);
      return true;
    case TypedHighCut: {
      double n = t.number;
      if (n != 0.0 && !(1000.0 <= n && n <= 20000.0)) return false;
      if (!t.valid) return false;
      // Off takes the place just above 20000 Hz, so it becomes the top raw value, 19001, while
      // 20000 gives 19000 and 1000 gives 0.
      if (n == 0.0) n = 20001.0;  // off
      *raw = 19001 - ValueToStep(20001, 1000, 19001, n);
      return true;
    }
    case TypedInverted:
      if (!InRange(rule, t)) return false;
      *raw = 100 - ValueToStep(0, 100, 100, t.number);
      return true;
    // Matches TypedInverted for whole numbers, but subtracts before the step conversion, so
    // fractions may land differently.
    case TypedComplement:
      if (!InRange(rule, t)) return false;
      *raw = ValueToStep(0, 100, 100, 100 - t.number);
      return true;
    default:
      return false;
  }
}

bool ApplyTypedRule(const TypedRule& rule, const TypedText& t, uint16_t* word, int syncFlag) {
  if (!word) return false;
  if (rule.kind == TypedDelayTime) {
    // Milliseconds count from 20, so 500 is stored as 480.
    if (syncFlag == 0) {
      int raw = 0;
      if (!EvaluateTypedRule(kDelayMs, t, &raw)) return false;
      *word = static_cast<uint16_t>(raw);
      return true;
    }
    if (syncFlag == 1) {
      int code = ShortNoteNameIndex(t.text);
      if (code < 0) return false;
      SetTimeSubdivField(word, kSubdivField, static_cast<uint16_t>(code));
      return true;
    }
    return false;
  }
  int raw = 0;
  if (!EvaluateTypedRule(rule, t, &raw)) return false;
  *word = static_cast<uint16_t>(raw);
  return true;
}

// The cast keeps eight bits, so a rule used here must not exceed raw 255; kPan reaches 200.
bool ApplyTypedRuleByte(const TypedRule& rule, const TypedText& t, uint8_t* byte) {
  int raw = 0;
  if (!byte || rule.kind == TypedDelayTime || !EvaluateTypedRule(rule, t, &raw)) return false;
  *byte = static_cast<uint8_t>(raw);
  return true;
}
