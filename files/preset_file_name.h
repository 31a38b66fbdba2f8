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
// "\u00dc" gives "U"), every other character that is not accepted becomes a
// blank, and a name whose first kFileNamePartChars characters are left
// without a letter or digit is written "Preset".
std::u16string FileNamePartOf(std::u16string_view name);
