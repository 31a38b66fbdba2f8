/*
 * Checks the text conversions with tables of inputs and expected results. The Windows-1252 tests
 * cover all 256 byte values and characters without a byte. The fixed-field tests surround the
 * field with filler, so that a read or write past its end changes the result. The UTF-8 test pairs
 * round trips with malformed sequences and counts the replacement characters each one yields.
 */
#include "catalogue/text_codec.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(TextCodec, EveryByteSurvivesARoundTrip) {
  for (int b = 0; b < 256; ++b) {
    char16_t wide = AnsiCharToWide(static_cast<uint8_t>(b));
    // Failing here would mean that two bytes share one UTF-16 value or that the reverse search
    // misses a table entry.
    EXPECT_EQ(WideCharToAnsi(wide), b) << "byte " << b;
  }
  std::string all;
  // The first byte is NUL, so this also shows that the string functions go by length and do not
  // stop at a terminator.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::u16string wide = AnsiToWide(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(WideToAnsi(wide), all);
}

TEST(TextCodec, ByteToUtf16FollowsWindows1252) {
  struct Case { uint8_t byte; char16_t wide; };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
      {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
      {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiCharToWide(c.byte), c.wide) << "byte " << int(c.byte);
    EXPECT_EQ(WideCharToAnsi(c.wide), c.byte) << "byte " << int(c.byte);
  }
}

TEST(TextCodec, UnmappableUtf16BecomesQuestionMark) {
  // C1 controls that Windows-1252 uses for other characters, Latin Extended,
  // CJK, the replacement character.
  const char16_t unmappable[] = {0x0080, 0x0083, 0x009F, 0x0100, 0x0101, 0x4E2D, 0xFFFD};
  for (char16_t c : unmappable) EXPECT_EQ(WideCharToAnsi(c), '?') << int(c);
  EXPECT_EQ(WideToAnsi(u"A\u0100B"), "A?B");
  // A character outside the BMP is one character: one '?'.
  EXPECT_EQ(WideToAnsi(u"x\U0001F600y"), "x?y");
  // Lone surrogates are unmappable each.
  std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  // 0xD800 is followed by a plain letter and 0xDC00 ends the text, so neither forms a pair.
  EXPECT_EQ(WideToAnsi(lone), "a?b?");
}

TEST(TextCodec, FixedNameReadingStopsAtFieldEnd) {
  struct Case {
    const char* bytes;  // field content, exactly `size` bytes
    size_t size;
    std::u16string expected;
  };
  // Bytes behind the first NUL are leftovers and must not show: the last case holds twenty of them
  // and still reads as four characters.
  const Case cases[] = {
      {"Clean\0\0\0\0\0\0\0\0\0\0\0", 16, u"Clean"},
      {"ABCDEFGHIJKLMNOP", 16, u"ABCDEFGHIJKLMNOP"},  // fills the field, no NUL
      {"\0BCDEFGHIJKLMNOP", 16, u""},
      {"abcdefghijklmnopqrstuvwxy", 25, u"abcdefghijklmnopqrstuvwxy"},
      {"Caf\xE9\0zzzzzzzzzzzzzzzzzzzz", 25, u"Caf\u00E9"},
  };
  for (const Case& c : cases) {
    // Place the field right before a non-zero guard so that reading past it
    // would show.
    uint8_t buffer[40];
    std::memset(buffer, 'Z', sizeof(buffer));
    std::memcpy(buffer, c.bytes, c.size);
    EXPECT_EQ(ReadFixedName(buffer, c.size), c.expected);
    EXPECT_EQ(FixedNameLength(buffer, c.size), c.expected.size());
  }
  EXPECT_EQ(ReadFixedName(nullptr, 16), u"");
}

TEST(TextCodec, FixedNameWritingKeepsTerminatorAndZeroFills) {
  struct Case {
    std::u16string name;
    size_t size;
    std::string stored;  // without padding
  };
  // A field of 16 keeps 15 bytes, so the 19-character name loses its last four. A field of 1 has
  // room for the NUL alone and stores nothing of "ab".
  const Case cases[] = {
      {u"Lead", 16, "Lead"},
      {u"123456789012345", 16, "123456789012345"},
      {u"1234567890123456789", 16, "123456789012345"},
      {u"\u20ACuro \u4E2D", 16, "\x80uro ?"},
      {u"", 16, ""},
      {u"abcdefghijklmnopqrstuvwxyz", 25, "abcdefghijklmnopqrstuvwx"},
      {u"ab", 1, ""},
  };
  for (const Case& c : cases) {
    uint8_t field[32];
    std::memset(field, 0xEE, sizeof(field));
    size_t n = WriteFixedName(field, c.size, c.name);
    EXPECT_EQ(n, c.stored.size());
    EXPECT_EQ(std::memcmp(field, c.stored.data(), c.stored.size()), 0);
    for (size_t i = c.stored.size(); i < c.size; ++i) EXPECT_EQ(field[i], 0) << i;
    // The largest size is 25 and the buffer has 32 bytes, so this index stays inside it and still
    // holds the filler.
    EXPECT_EQ(field[c.size], 0xEE) << "wrote past the field";
  }
  uint8_t untouched = 0x55;
  // A zero size must return before the terminator is written, or this single byte would change.
  EXPECT_EQ(WriteFixedName(&untouched, 0, u"x"), 0u);
  EXPECT_EQ(untouched, 0x55);
}

TEST(TextCodec, Utf8RoundTripAndInvalidInput) {
  const std::u16string texts[] = {
      u"", u"plain.mo", u"Pr\u00E9set \u20AC", u"\u4E2D\u6587.wav", u"emoji \U0001F3B8.ds",
  };
  for (const std::u16string& t : texts) EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(t)), t);
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F3B8"), "\xF0\x9F\x8E\xB8");

  struct Bad { std::string utf8; std::u16string expected; };
  // The first literal is split because a hex escape swallows every hex digit after it, and b is
  // one.
  const Bad bad[] = {
      {"a\xFF" "b", u"a\uFFFDb"},          // invalid lead byte
      {"a\xC3", u"a\uFFFD"},               // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong lead bytes are invalid
      {"\xE0\x80\xAF", u"\uFFFD"},         // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},         // encoded surrogate
      {"\xE4\xB8x", u"\uFFFDx"},           // broken continuation
  };
  // 0xC0 0xAF gives two marks because neither byte can lead a sequence. 0xE0 0x80 0xAF gives one
  // because its form is complete and fails only on value.
  for (const Bad& b : bad) EXPECT_EQ(Utf8ToUtf16(b.utf8), b.expected) << b.utf8;
  std::u16string lone = {char16_t(0xDC00), u'a'};
  EXPECT_EQ(Utf16ToUtf8(lone), "\xEF\xBF\xBD" "a");
}
