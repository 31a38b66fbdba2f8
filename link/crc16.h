#pragma once
// CRC-16 with the CRC-16/GSM parameters: polynomial 0x1021, initial value 0,
// no reflection, result inverted. Used by the frames of the editor and the
// launcher and by the tone-capture slots.

#include <cstdint>

// The CRC of length bytes; 0xFFFF for a length of 0 or less.
uint16_t Crc16(const uint8_t* bytes, int length);
