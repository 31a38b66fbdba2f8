/*
 * Converts text between Windows-1252, UTF-16 and UTF-8. The 8-bit side rests on two
 * single-character converters that share one table for 0x80 to 0x9F; the whole-string and
 * fixed-field functions build on them. The UTF-8 side works through a code point, which the append
 * helpers encode. Bad input never stops a conversion: a substitute goes out and the loop moves on.
 * No state is kept between calls.
 */
#include "catalogue/text_codec.h"

namespace {

// Windows-1252 bytes 0x80 .. 0x9F; the undefined ones map to themselves.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string* out, uint32_t cp) {
  if (cp < 0x10000) {
    out->push_back(static_cast<char16_t>(cp));
  } else {
    // The offset leaves 20 bits, ten for each surrogate: U+1F3B8 becomes 0xF3B8, which splits into
    // 0xD83C and 0xDFB8.
    cp -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
  }
}

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

char16_t AnsiCharToWide(uint8_t c) {
  if (c >= 0x80 && c <= 0x9F) return kHighControls[c - 0x80];
  return static_cast<char16_t>(c);
}

uint8_t WideCharToAnsi(char16_t c) {
  // 0x80 to 0x9F must go to the table search: U+0081 is found there, but U+0080 is not and ends as
  // '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<uint8_t>(0x80 + i);
  }
  return static_cast<uint8_t>(kUnmappableChar);
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(AnsiCharToWide(static_cast<uint8_t>(c)));
  return out;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      ++i;  // one character outside the BMP: one '?'
      out.push_back(kUnmappableChar);
      continue;
    }
    out.push_back(static_cast<char>(WideCharToAnsi(c)));
  }
  return out;
}

size_t FixedNameLength(const uint8_t* field, size_t fieldSize) {
  if (field == nullptr) return 0;
  size_t n = 0;
  while (n < fieldSize && field[n] != 0) ++n;
  return n;
}

std::u16string ReadFixedName(const uint8_t* field, size_t fieldSize) {
  size_t n = FixedNameLength(field, fieldSize);
  std::u16string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(AnsiCharToWide(field[i]));
  return out;
}

size_t WriteFixedName(uint8_t* field, size_t fieldSize, std::u16string_view name) {
  // With a zero size gone, fieldSize - 1 below cannot wrap around.
  if (field == nullptr || fieldSize == 0) return 0;
  std::string bytes = WideToAnsi(name);
  size_t n = bytes.size() < fieldSize - 1 ? bytes.size() : fieldSize - 1;
  for (size_t i = 0; i < fieldSize; ++i) {
    field[i] = i < n ? static_cast<uint8_t>(bytes[i]) : 0;
  }
  // A NUL inside name is stored as a zero byte, so the recount gives the length readers will see,
  // which can be less than n.
  return FixedNameLength(field, fieldSize);
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    uint32_t cp = c;
    if (IsHighSurrogate(c)) {
      if (i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
        // Reverses the split in AppendUtf16: 0xD83C and 0xDFB8 give 0x10000 + 0xF000 + 0x3B8 =
        // 0x1F3B8.
        cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) +
             (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    } else if (IsLowSurrogate(c)) {
      cp = kReplacement;
    }
    AppendUtf8(&out, cp);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    int extra = 0;
    uint32_t cp = 0;
    uint32_t minimum = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // Lead bytes 0xC0 and 0xC1 are kept out of this range because they could only encode values
      // below 0x80.
      extra = 1; cp = b & 0x1F; minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2; cp = b & 0x0F; minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3; cp = b & 0x07; minimum = 0x10000;
    } else {
      AppendUtf16(&out, kReplacement);
      ++i;
      continue;
    }
    // j counts the bytes accepted so far, lead included. On a break it is the offset of the byte
    // that did not fit, which stays unread.
    size_t j = 1;
    bool ok = true;
    for (; j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= text.size()) { ok = false; break; }
      uint8_t t = static_cast<uint8_t>(text[i + j]);
      if ((t & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (t & 0x3F);
    }
    // The minimum catches overlong forms: 0xE0 0x80 0xAF decodes to 0x2F, below 0x800. These range
    // tests run after all bytes were taken, so the whole sequence gives one U+FFFD.
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      AppendUtf16(&out, kReplacement);
      i += j;  // skip the lead byte and the continuation bytes seen
      continue;
    }
    AppendUtf16(&out, cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}
