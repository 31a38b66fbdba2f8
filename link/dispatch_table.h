#pragma once
// The handler of every code the unit may send, with the payload lengths it
// accepts. Indexed by the command code.

#include <array>
#include <cstdint>

using FrameHandler = void (*)(const uint8_t* frame, int arg);

constexpr int16_t kNoLength = -2;   // no second accepted length
constexpr int16_t kAnyReply = -1;   // any reply of at least code and status

enum DispatchFlags : uint8_t {
  DispatchChecksOwnLength = 1,  // the handler is called whatever the length
};

struct DispatchEntry {
  FrameHandler handler;  // null: answered with StatusUnknownCode
  int16_t arg;           // handed to the handler
  int16_t length;        // accepted payload length, or kAnyReply
  int16_t altLength;     // a second accepted length, or kNoLength
  uint8_t flags;
};

// Mutable so that a test can put a recording handler in; the program never
// changes it.
extern std::array<DispatchEntry, 256> g_DispatchTable;

// True when the entry accepts a payload of length n.
bool DispatchLengthAccepted(const DispatchEntry& entry, int n);
