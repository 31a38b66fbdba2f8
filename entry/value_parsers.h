#pragma once
// Conversions of the text typed into the value edit box: numbers in the C
// locale whatever the machine's locale, the step grid of a parameter,
// preset slot labels and note-value names.
#include <cstdint>
#include <string>

// The number the C library's wide-text-to-double conversion reads from the
// text (leading white space, optional sign, digits with an optional point
// and exponent, up to the first character that does not fit; 0 without
// digits), always with "." as the decimal point.
double TextToDouble(const std::u16string& text);
// The integer the C library's wide-text-to-int conversion reads (leading
// white space, optional sign, digits; 0 without digits), limited to the
// int range.
int TextToInt(const std::u16string& text);

// A committed text as the commit reads it once.
struct TypedText {
  std::u16string text;
  double number = 0.0;
  int length = 0;
  // A number other than 0, or 0 typed as "0", "-0", "0.", "0.0" or "-0.0".
  bool valid = false;
};
TypedText ReadTypedText(const std::u16string& text);

// The step 0 .. steps of a grid of `steps` intervals from min to max nearest
// to value, a value half-way (to the thousandth) going to the lower step.
// The triple (20001, 1000, 19001) is read as 1000 .. 20001. A value outside
// the range, or steps <= 0, gives 0: callers check the range first.
int ValueToStep(double min, double max, int steps, double value);

// A preset slot label: "1A" .. "9C" (two characters) or "01A" .. "85C"
// (three), the letter in either case. Returns the slot index 0 .. 254, or
// -1 for any other text (a number out of range, another letter, another
// length).
int ParsePresetSlotText(int length, std::u16string text);

// Position of the text in the note-value names: the full list "1/1" ..
// "1/32T" (0 .. 15) or the short list "1/4" .. "1/32T" (0 .. 11). A name
// ending in "D" or "T" is also accepted with "d" or "t". -1: no name.
int FullNoteNameIndex(const std::u16string& text);
int ShortNoteNameIndex(const std::u16string& text);

// Matches g_ValueEditText against the short list and stores the position
// of a match into the subdivision field of the word (the time field kept).
// Kind 0 is the only kind. Returns true when it stored.
bool ParseTempoSubdivisionText(uint16_t* word, int kind);
