#include "files/preset_file_name.h"

namespace {

// The base letters of U+00C0 .. U+00FF; a blank where the character is no
// letter with a one-letter form (the ligatures AE and ae, thorn, sharp s,
// which Spelling writes, and the multiplication and division signs). O and
// o with a stroke, and eth, count as accented.
constexpr char16_t kLatin1Bases[] =
    u"AAAAAA CEEEEIIIIDNOOOOO OUUUUY  "
    u"aaaaaa ceeeeiiiidnooooo ouuuuy y";
static_assert(sizeof kLatin1Bases / sizeof kLatin1Bases[0] == 0x40 + 1);

// The usual spelling of a letter of Windows-1252 that has no one-letter
// form without accent; null for every other character.
const char16_t* Spelling(char16_t c) {
  switch (c) {
    case 0x00C6: return u"AE";
    case 0x00E6: return u"ae";
    case 0x0152: return u"OE";
    case 0x0153: return u"oe";
    case 0x00DE: return u"Th";
    case 0x00FE: return u"th";
    case 0x00DF: return u"ss";
    default: return nullptr;
  }
}

// The letter without its accent; a blank for a character that has none.
char16_t WithoutAccent(char16_t c) {
  if (c >= 0xC0 && c <= 0xFF) return kLatin1Bases[c - 0xC0];
  switch (c) {  // the other accented letters of Windows-1252
    case 0x0160: return u'S';
    case 0x0161: return u's';
    case 0x017D: return u'Z';
    case 0x017E: return u'z';
    case 0x0178: return u'Y';
    default: return u' ';
  }
}

bool IsLetterOrDigit(char16_t c) { return FileNamePartCharAccepted(c) && c != u' '; }

}  // namespace

bool FileNamePartCharAccepted(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
}

std::u16string FileNamePartOf(std::u16string_view name) {
  std::u16string part;
  for (char16_t c : name) {
    if (FileNamePartCharAccepted(c)) {
      part += c;
    } else if (const char16_t* spelled = Spelling(c)) {
      part += spelled;
    } else {
      part += WithoutAccent(c);
    }
  }
  // The import reads the name from the first characters of the part only.
  for (size_t i = 0; i < part.size() && i < kFileNamePartChars; ++i) {
    if (IsLetterOrDigit(part[i])) return part;
  }
  return u"Preset";
}

std::u16string NamePartOfTitle(std::u16string_view title) {
  const size_t dot = title.find_last_of(u'.');
  if (dot == std::u16string_view::npos) return std::u16string();
  const size_t dash = title.substr(0, dot).find(u'-');
  if (dash == std::u16string_view::npos) return std::u16string();
  return std::u16string(title.substr(dash + 1, dot - dash - 1));
}
