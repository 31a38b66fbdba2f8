/*
 * Checks the parsers with tables of input and expected result, many rows sitting where the reading
 * changes: a zero typed in another spelling, a second sign, a value just past the range, a slot
 * number one too high. There is no fixture, so tests that touch global state tidy up themselves:
 * the locale test restores the saved locale, and the subdivision test clears g_ValueEditText.
 */
#include "entry/value_parsers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "catalogue/preset_record.h"
#include "entry/value_edit_state.h"

namespace {

// The validity is listed apart from the number because accepted and refused rows can share the
// number 0.
struct NumberCase {
  const char16_t* text;
  double number;
  bool valid;
};

TEST(ValueParsersTest, NumbersAndValidity) {
  // "1/8" and "1,5" both read as 1, since the slash or comma ends the number, and a non-zero start
  // is enough to be valid.
  const NumberCase cases[] = {
      {u"21.5", 21.5, true},   {u"0", 0, true},        {u"-0", 0, true},
      {u"0.", 0, true},        {u"0.0", 0, true},      {u"-0.0", 0, true},
      {u"00", 0, false},       {u"+0", 0, false},      {u".0", 0, false},
      {u"0.00", 0, false},     {u"0 ", 0, false},      {u"abc", 0, false},
      {u"12abc", 12, true},    {u"1/8", 1, true},      {u" 7", 7, true},
      {u"-12.25", -12.25, true}, {u".5", 0.5, true},   {u"1e2", 100, true},
      {u"1e", 1, true},        {u"+3", 3, true},       {u"-", 0, false},
      {u"1,5", 1, true},       {u"0x10", 16, true},    {u"1e999", HUGE_VAL, true},
      {u"1e-999", 0, false},
      // One sign only, as the C conversion reads it: a second sign ends the
      // number before any digit.
      {u"--5", 0, false},      {u"+-5", 0, false},     {u"-+5", 0, false},
      {u"0x-5", 0, false},     {u"-0x-5", 0, false},    {u"0x+5", 0, false},
  };
  for (const auto& c : cases) {
    TypedText t = ReadTypedText(c.text);
    // Minus zero compares equal to 0, so "-0" needs no expected value of its own.
    EXPECT_EQ(t.number, c.number) << std::string(t.text.begin(), t.text.end());
    EXPECT_EQ(t.valid, c.valid) << std::string(t.text.begin(), t.text.end());
    EXPECT_EQ(t.length, static_cast<int>(std::u16string(c.text).size()));
  }
}

TEST(ValueParsersTest, DecimalPointIgnoresTheMachineLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because the next setlocale call may overwrite what the returned pointer
  // shows.
  std::string saved = old ? old : "C";
  bool changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                 std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  EXPECT_EQ(TextToDouble(u"21.5"), 21.5);
  // With a comma locale active, the conversion must still stop at the comma.
  EXPECT_EQ(TextToDouble(u"21,5"), 21.0);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!changed) GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
}

TEST(ValueParsersTest, TextToIntReadsLeadingDigits) {
  // The last two rows exceed the int range and are limited to its ends; the lowest int is written
  // as a subtraction because 2147483648 does not fit an int.
  const std::pair<const char16_t*, int> cases[] = {
      {u"64", 64}, {u" 5", 5}, {u"-1", -1}, {u"+9", 9}, {u"12ab", 12}, {u"ab", 0},
      {u"", 0},    {u"05", 5}, {u"5 ", 5},  {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToInt(text), value);
}

struct StepCase {
  double min, max;
  int steps;
  double value;
  int step;
};

TEST(ValueParsersTest, ValueToStep) {
  // On -60 .. 3 with 126 steps a step is 0.5: -12.3 lies 47.7 above the minimum, which is 95.4
  // steps and gives 95. Past the top, 100.0005 still truncates to the last step, while 100.001 is
  // a whole thousandth outside and gives 0.
  const StepCase cases[] = {
      {0, 100, 100, 50.5, 50},       {0, 100, 100, 50.6, 51},
      {0, 100, 100, 100, 100},       {0, 100, 100, 0, 0},
      {-60, 3, 126, -12.3, 95},      {20001, 1000, 19001, 5000.4, 4000},
      {20001, 1000, 19001, 20000, 19000}, {20001, 1000, 19001, 20001, 19001},
      {0, 100, 100, 100.0005, 100},  {0, 100, 100, 100.001, 0},
      {0, 100, 0, 5, 0},             {0, 100, -3, 5, 0},
      {0.3, 5.0, 47, 0.35, 0},       {-24, 24, 480, -24, 0},
      {-24, 24, 480, 0.05, 240},     {-60, 3, 126, 0, 120},
      {1, 20, 95, 20, 95},           {0.2, 20, 198, 20, 198},
      {1500, 44100, 42600, 44100, 42600}, {0, 100, 100, -1, 0},
      {100, 0, 100, 50, 0},  // another reversed range is not exchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueToStep(c.min, c.max, c.steps, c.value), c.step)
        << c.min << " " << c.max << " " << c.steps << " " << c.value;
  }
}

TEST(ValueParsersTest, PresetSlotLabels) {
  // The number part goes through TextToInt, so a space before or after the digit is accepted.
  // "1AB" passes for the same reason: "1A" reads as 1, and the letter B makes it slot 1 * 3 - 2 =
  // 1.
  const std::pair<const char16_t*, int> cases[] = {
      {u"1A", 0},   {u"01A", 0},  {u"1a", 0},   {u"9C", 26},  {u"12B", 34},  {u"85C", 254},
      {u"85c", 254}, {u"05b", 13}, {u"5 B", 13}, {u" 5B", 13}, {u"2c", 5},
      {u"0A", -1},  {u"00B", -1}, {u"86A", -1}, {u"A1", -1},  {u"5", -1},    {u"100A", -1},
      {u"5D", -1},  {u"12D", -1}, {u"", -1},    {u"-1A", -1}, {u"AB", -1},   {u"1AB", 1},
  };
  for (const auto& [text, slot] : cases) {
    std::u16string s = text;
    EXPECT_EQ(ParsePresetSlotText(static_cast<int>(s.size()), s), slot)
        << std::string(s.begin(), s.end());
  }
  // Every label of the slot table reads back as its slot.
  for (int slot = 0; slot < kPresetSlotCount; ++slot) {
    std::u16string label = SlotLabel(slot);
    // The fixed length 3 also demands that SlotLabel pads its numbers to two digits, since a
    // length that differs from the text is refused.
    EXPECT_EQ(ParsePresetSlotText(3, label), slot);
  }
}

TEST(ValueParsersTest, NoteNames) {
  // Text, then full and short position. "1/2D" is known only to the full list, and "1/1d" to
  // neither, because a lower-case letter merely replaces a D or T that the name already has.
  // Trailing spaces are not trimmed.
  const std::tuple<const char16_t*, int, int> cases[] = {
      {u"1/1", 0, -1},   {u"1/2D", 2, -1}, {u"1/2d", 2, -1}, {u"1/4", 4, 0},
      {u"1/4T", 6, 2},   {u"1/4t", 6, 2},  {u"1/8d", 8, 4},  {u"1/16", 10, 6},
      {u"1/32T", 15, 11}, {u"1/32t", 15, 11}, {u"1/8 ", -1, -1}, {u"1/3", -1, -1},
      {u"1/8x", -1, -1}, {u"", -1, -1},   {u"1/4D ", -1, -1}, {u"1/1d", -1, -1},
  };
  for (const auto& [text, full, shortIndex] : cases) {
    EXPECT_EQ(FullNoteNameIndex(text), full);
    EXPECT_EQ(ShortNoteNameIndex(text), shortIndex);
  }
}

TEST(ValueParsersTest, TempoSubdivisionKeepsTheTimeField) {
  // The subdivision sits in the top four bits: "1/32t" is 11, so 0x07BC becomes 0xB7BC, and "1/4"
  // is 0, so 0xB123 becomes 0x0123. "1/2" and "300" are not in the short list and leave the word
  // alone.
  const std::tuple<const char16_t*, uint16_t, uint16_t> cases[] = {
      {u"1/16T", 0x0123, 0x8123}, {u"1/4", 0xB123, 0x0123}, {u"1/8D", 0x0000, 0x4000},
      {u"1/2", 0x0123, 0x0123},   {u"300", 0x0123, 0x0123}, {u"1/32t", 0x07BC, 0xB7BC},
  };
  for (const auto& [text, before, after] : cases) {
    g_ValueEditText = text;
    uint16_t word = before;
    ParseTempoSubdivisionText(&word, 0);
    EXPECT_EQ(word, after);
    word = before;
    EXPECT_FALSE(ParseTempoSubdivisionText(&word, 1));  // kind 0 only
    EXPECT_EQ(word, before);
  }
  g_ValueEditText.clear();
}

}  // namespace
