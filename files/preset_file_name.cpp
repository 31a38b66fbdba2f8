#include "files/preset_file_name.h"

namespace {

// The base letters of U+00C0 .. U+00FF; a blank where the character is no
// accented letter (the ligatures AE and ae, eth, thorn, sharp s, the
// multiplication and division signs). O and o with a stroke count as
// accented.
constexpr char16_t kLatin1Bases[] =
    u"AAAAAA CEEEEIIII NOOOOO OUUUUY  "
    u"aaaaaa ceeeeiiii nooooo ouuuuy y";
static_assert(sizeof kLatin1Bases / sizeof kLatin1Bases[0] == 0x40 + 1);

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
  bool named = false;
  for (char16_t c : name) {
    const char16_t kept = FileNamePartCharAccepted(c) ? c : WithoutAccent(c);
    if (part.size() < kFileNamePartChars && IsLetterOrDigit(kept)) named = true;
    part += kept;
  }
  return named ? part : std::u16string(u"Preset");
}
