/*
 * Turns typed text into numbers, grid steps, preset slots and note-value positions. ReadTypedText
 * converts once through TextToDouble and adds the verdict that tells a typed zero from text
 * without a number; ParsePresetSlotText builds on TextToInt, and the short note list is a shifted
 * view of the full one. Apart from ParseTempoSubdivisionText, which reads g_ValueEditText and
 * writes the caller's word, the functions depend on their arguments alone.
 */
#include "entry/value_parsers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <system_error>

#include "catalogue/preset_record.h"
#include "entry/value_edit_state.h"

namespace {

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The text up to its first character outside 7-bit ASCII, which no number
// contains.
std::string AsciiPrefix(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // A zero unit ends the text as it would end a C string; the 0x7F limit keeps the cast to char
    // lossless.
    if (c == 0 || c > 0x7F) break;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

const char16_t* const kFullNoteNames[16] = {
    u"1/1", u"1/2",  u"1/2D",  u"1/2T",  u"1/4",  u"1/4D",  u"1/4T",  u"1/8",
    u"1/8D", u"1/8T", u"1/16", u"1/16D", u"1/16T", u"1/32", u"1/32D", u"1/32T"};
constexpr int kShortListFirst = 4;  // "1/4" is the short list's first name

}  // namespace

// from_chars ignores the locale, but it skips no white space and takes neither a plus sign nor a
// "0x" prefix, so these are handled here first. For "-12.25" the sign is noted, 12.25 converted
// and the result negated at the end.
double TextToDouble(const std::u16string& text) {
  std::string s = AsciiPrefix(text);
  size_t i = 0;
  while (i < s.size() && IsCSpace(static_cast<char16_t>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const char* first = s.data() + i;
  const char* last = s.data() + s.size();
  // from_chars takes a minus sign of its own; the C conversion takes one
  // sign only, so a second sign ends the number before any digit.
  if (first < last && (*first == '+' || *first == '-')) return 0.0;
  double value = 0.0;
  std::from_chars_result r{};
  // A bare "0x" is too short for this branch and reads as 0 in the other one. "0x10" converts "10"
  // as hex digits and gives 16.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    if (first[2] == '-') return 0.0;  // "0x-5" reads as the 0 in front
    r = std::from_chars(first + 2, last, value, std::chars_format::hex);
    if (r.ec == std::errc::invalid_argument) {
      value = 0.0;  // "0x" without hex digits reads as the 0 in front
      r.ec = std::errc();
    }
  } else {
    r = std::from_chars(first, last, value, std::chars_format::general);
  }
  if (r.ec == std::errc::invalid_argument) return 0.0;
  // from_chars leaves value untouched on this error, so it has to be set here. r.ptr ends the
  // matched number, which keeps the scan away from any text behind it: "1e-999" gives 0, "1e999"
  // HUGE_VAL.
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond double: an exponent with a minus underflows to 0, else the
    // conversion's huge value.
    bool underflow = false;
    for (const char* p = first; p + 1 < r.ptr; ++p) {
      if ((*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P') && p[1] == '-') underflow = true;
    }
    value = underflow ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

int TextToInt(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Capped after each digit so that a long text cannot overflow the accumulator. The cap is
    // INT_MAX + 1, because its negative is exactly INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return static_cast<int>(value);
}

TypedText ReadTypedText(const std::u16string& text) {
  TypedText t;
  t.text = text;
  t.number = TextToDouble(text);
  t.length = static_cast<int>(text.size());
  // A result of 0 is ambiguous, since "abc" gives it too, so zero counts only in the exact
  // spellings below; "00" and "+0" do not.
  if (t.number != 0.0) {
    t.valid = true;
  } else if (t.length == 1) {
    t.valid = text == u"0";
  } else {
    t.valid = text == u"-0" || text == u"0." || text == u"0.0" || text == u"-0.0";
  }
  return t;
}

int ValueToStep(double min, double max, int steps, double value) {
  if (min > max && min == 20001.0 && max == 1000.0 && steps == 19001) {
    double swap = min;
    min = max;
    max = swap;
  }
  if (steps <= 0) return 0;
  const double d = (max - min) / steps;
  // Works in thousandths. On 0 .. 100 with 100 steps, a step is 1000 and half a step 500: 50.5
  // leaves 500 at i = 50 and stays at 50, 50.6 leaves about 600 and goes to 51.
  const double stepThousandths = std::trunc(d * 1000.0);
  const double halfThousandths = std::trunc(d / 2.0 * 1000.0);
  int result = 0;
  for (int i = 0; i < steps; ++i) {
    // Truncated toward zero as an int conversion would; kept in double so
    // that a value far outside the range cannot overflow.
    double e = std::trunc((value - min - i * d) * 1000.0);
    // The loop runs on after a match. A value on a grid point matches twice, as the end of one
    // interval and the start of the next, and both give the same step.
    if (e >= 0.0 && e <= stepThousandths) result = e > halfThousandths ? i + 1 : i;
  }
  return result;
}

int ParsePresetSlotText(int length, std::u16string text) {
  if (length != static_cast<int>(text.size())) return -1;
  int number = 0;
  char16_t letter = 0;
  if (length == 2) {
    number = TextToInt(text.substr(0, 1));
    if (number < 1 || number > 9) return -1;
    letter = text[1];
  } else if (length == 3) {
    number = TextToInt(text.substr(0, 2));
    if (number < 1 || number > 85) return -1;
    letter = text[2];
  } else {
    return -1;
  }
  int minus = 0;
  if (letter == u'A' || letter == u'a') {
    minus = 3;
  } else if (letter == u'B' || letter == u'b') {
    minus = 2;
  } else if (letter == u'C' || letter == u'c') {
    minus = 1;
  } else {
    return -1;
  }
  // Three slots belong to each number: "12B" gives 12 * 3 - 2 = 34, and "85C" gives 254.
  return number * 3 - minus;
}

int FullNoteNameIndex(const std::u16string& text) {
  for (int i = 0; i < 16; ++i) {
    std::u16string name = kFullNoteNames[i];
    if (text == name) return i;
    char16_t last = name.back();
    if (last == u'D' || last == u'T') {
      name.back() = static_cast<char16_t>(last - u'A' + u'a');
      if (text == name) return i;
    }
  }
  return -1;
}

int ShortNoteNameIndex(const std::u16string& text) {
  int i = FullNoteNameIndex(text);
  // The one comparison refuses both the -1 of an unknown text and the four names before "1/4".
  // "1/4T" is 6 in the full list and 2 here.
  return i >= kShortListFirst ? i - kShortListFirst : -1;
}

bool ParseTempoSubdivisionText(uint16_t* word, int kind) {
  // Each refusal comes before the store, so the word is unchanged whenever the result is false.
  if (kind != 0 || !word) return false;
  int code = ShortNoteNameIndex(g_ValueEditText);
  if (code < 0) return false;
  SetTimeSubdivField(word, kSubdivField, static_cast<uint16_t>(code));
  return true;
}
