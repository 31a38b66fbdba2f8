#pragma once
// The bytes that close a frame the unit got cut short. The unit takes the
// editor's frames as the editor's own parser takes the unit's (ScanFrames):
// by the declared length, then the checksum, then on from the byte after
// the frame's AA to the next AA. A frame whose write stopped part way
// leaves the unit waiting for the rest of it: whatever the editor writes
// next would be taken as its body, and the frames found inside acted on
// once the declared length is reached. Bytes without an AA that complete
// that length make the unit drop the cut frame by its checksum; the same
// goes for a false AA 55 inside what it got, which begins a frame of its
// own once the cut one is dropped. Closing bytes written when the unit is
// at a frame boundary already are dropped by it as bytes before a frame
// start: extra ones do no harm.

#include <cstdint>
#include <vector>

// The longest payload the unit is taken to wait for: its parser is taken
// to be the editor's own, which sets no bound on a declared length but its
// 16 bits. A unit that drops longer declared lengths at once only drops
// some of the closing bytes as bytes before a frame start.
constexpr int kUnitMaxPayload = 0xFFFF;

// The closing bytes after the unit got the first count bytes of a frame
// (cut[0] its AA, 0 < count): none is 0xAA, and a scan of the cut bytes
// and them, with frames of up to maxPayload payload bytes, ends with
// nothing held of a frame and acts on no frame that ends among them (a
// frame found whole inside the cut bytes alone is beyond their reach).
std::vector<uint8_t> FrameClosingBytes(const uint8_t* cut, int count, int maxPayload = kUnitMaxPayload);
