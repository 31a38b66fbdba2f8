#pragma once

// Text conversion between the unit's 8-bit names and the UTF-16 text of the
// user interface.
//
// The unit's names are Windows-1252, converted with a fixed table in both
// directions whatever the machine's locale. The five bytes Windows-1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number and back, so every byte survives a round
// trip. A UTF-16 character without a Windows-1252 byte becomes '?' (a
// surrogate pair is one character and gives one '?').
//
// Names in fixed fields (the 16-byte preset name, the 25-byte tone-capture
// name) may fill their field without a terminating NUL: every reader is
// bounded by the field size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr char kUnmappableChar = '?';

char16_t AnsiCharToWide(uint8_t c);
// The Windows-1252 byte of a UTF-16 code unit; '?' when there is none.
uint8_t WideCharToAnsi(char16_t c);

// Whole strings; every byte converts (a NUL byte gives a NUL code unit).
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);

// Length of the 8-bit name in a field: up to the first NUL, at most fieldSize.
size_t FixedNameLength(const uint8_t* field, size_t fieldSize);
// The name in a field as UTF-16, bounded by fieldSize; empty for a null field.
std::u16string ReadFixedName(const uint8_t* field, size_t fieldSize);
// Stores name into a field: at most fieldSize - 1 bytes of Windows-1252,
// the rest of the field NUL-filled, so the stored name is always terminated.
// Returns the number of bytes of name stored.
size_t WriteFixedName(uint8_t* field, size_t fieldSize, std::u16string_view name);

// File names go through UTF-8. Invalid input (a lone surrogate, a malformed
// UTF-8 sequence) gives U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
