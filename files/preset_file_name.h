#pragma once
// The name part of a preset file name ("<bank><letter>-<name>.mo"): the one
// definition of what the import accepts there, and the name part the export
// writes for a preset so that its import accepts it.

#include <cstddef>
#include <string>
#include <string_view>

// The import reads at most this many characters of the name part.
constexpr size_t kFileNamePartChars = 15;

// True for the characters the name part may hold: ASCII letters, digits and
// the blank.
bool FileNamePartCharAccepted(char16_t c);

// The name part for a preset name (its 8-bit name field as UTF-16): an
// accented Latin letter loses its accent ("Caf\u00e9" gives "Cafe",
// "\u00dc" gives "U", "\u00d0" gives "D"), a letter that has no one-letter
// form without accent takes its usual spelling ("\u00df" gives "ss",
// "\u00c6" "AE", "\u0152" "OE", "\u00de" "Th", and their small forms),
// every other character that is not accepted becomes a blank, and a name
// whose part is left without a letter or digit in its first
// kFileNamePartChars characters is written "Preset". The part may be
// longer than the name.
std::u16string FileNamePartOf(std::u16string_view name);

// The name part of a file title as it stands on disk: the text between its
// first "-" and its last ".", blanks included (the import's file-name rule
// trims and cuts it; this is what the export wrote). Empty when the title
// has no "-" before its last ".".
std::u16string NamePartOfTitle(std::u16string_view title);
