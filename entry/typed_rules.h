#pragma once
// How a typed value becomes a stored raw value: the kinds of value a
// control takes and the rule that every numeric case follows (the text
// must be valid and lie within min .. max, both ends included; the raw
// value is then the step of ValueToStep). Nothing is ever clamped into a
// range: a value outside it is refused.
#include <cstdint>

#include "entry/value_parsers.h"

enum TypedKind : uint8_t {
  TypedNothing = 0,  // the control takes no typed value in this state
  TypedPlain,        // ValueToStep(min, max, steps, number)
  TypedHighCut,      // 1000 .. 20000 Hz, 0 = off: 19001 - ValueToStep(20001, 1000, 19001, n)
  TypedInverted,     // 0 .. 100: 100 - ValueToStep(0, 100, 100, n)
  TypedComplement,   // 0 .. 100: ValueToStep(0, 100, 100, 100 - n)
  TypedDelayTime,    // a DELAY TimeSubdivWord, by its sync flag word
};

enum NoteList : uint8_t {
  NoNotes = 0,
  FullNotes,   // "1/1" .. "1/32T", code = base + 0 .. 15
  ShortNotes,  // "1/4" .. "1/32T", code = base + 0 .. 11
};

struct TypedRule {
  TypedKind kind = TypedNothing;
  double min = 0.0;
  double max = 0.0;
  int steps = 0;
  NoteList notes = NoNotes;  // names tried before the numeric rule
  int noteBase = 0;
};

constexpr TypedRule Plain(double min, double max, int steps) {
  return TypedRule{TypedPlain, min, max, steps, NoNotes, 0};
}
constexpr TypedRule WithNotes(TypedRule rule, NoteList list, int base) {
  rule.notes = list;
  rule.noteBase = base;
  return rule;
}
constexpr TypedRule kNoRule{};
constexpr TypedRule kHighCutRule{TypedHighCut, 1000.0, 20000.0, 19001, NoNotes, 0};
constexpr TypedRule kInvertedRule{TypedInverted, 0.0, 100.0, 100, NoNotes, 0};
constexpr TypedRule kComplementRule{TypedComplement, 0.0, 100.0, 100, NoNotes, 0};
constexpr TypedRule kDelayTimeRule{TypedDelayTime, 20.0, 2000.0, 1980, NoNotes, 0};

// The ranges the tables use most.
constexpr TypedRule kPercent = Plain(0, 100, 100);
constexpr TypedRule kOutputDb3 = Plain(-60, 3, 126);
constexpr TypedRule kOutputDb6 = Plain(-60, 6, 132);
constexpr TypedRule kGainDb30 = Plain(-80, 30, 220);
constexpr TypedRule kGainDb12 = Plain(-80, 12, 184);
constexpr TypedRule kThreshold = Plain(-60, 0, 120);
constexpr TypedRule kGain16 = Plain(-16, 16, 64);
constexpr TypedRule kFrequency = Plain(30, 18000, 17970);
constexpr TypedRule kQ5 = Plain(0.3, 5, 47);
constexpr TypedRule kQ4 = Plain(0.3, 4, 37);
constexpr TypedRule kLowCut = Plain(0, 800, 800);
constexpr TypedRule kPan = Plain(-100, 100, 200);
constexpr TypedRule kSemitones = Plain(-12, 12, 48);
constexpr TypedRule kDelayMs = Plain(20, 2000, 1980);

// The raw value a rule gives for a text, or false when it stores nothing.
// TypedDelayTime is the caller's (it needs the sync flag and the word).
bool EvaluateTypedRule(const TypedRule& rule, const TypedText& text, int* raw);

// Applies a rule to a parameter word: for TypedDelayTime by syncFlag (0 the
// step 0 .. 1980 as the whole word, 1 the subdivision name through
// ParseTempoSubdivisionText, else nothing). True when the word was written.
bool ApplyTypedRule(const TypedRule& rule, const TypedText& text, uint16_t* word,
                    int syncFlag = -1);
// The same for a byte target (no DELAY time).
bool ApplyTypedRuleByte(const TypedRule& rule, const TypedText& text, uint8_t* byte);
