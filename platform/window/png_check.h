#pragma once
// Whether the bytes of a PNG file are whole, before its decoder sees them:
// the decoder's library says on standard error itself what it finds wrong
// with a file cut short or damaged, and the program's own line is the one
// to say it.

#include <cstddef>
#include <cstdint>

namespace platform {

// A whole PNG file is its signature, then chunks (length, type, data, CRC
// of type and data), each inside the file and its CRC right, up to and
// with the IEND chunk; what follows IEND is not looked at.
bool PngIsWhole(const uint8_t* bytes, size_t size);

}  // namespace platform
