#pragma once
// The sender's cycle: the request codes that have a builder, in code order;
// after 0xFF the cycle starts again at 0x80.

#include <array>
#include <cstdint>

using RequestBuilder = void (*)(int arg);

struct RequestEntry {
  uint8_t code;
  RequestBuilder builder;
  int8_t arg;       // handed to the builder (the module index of a record write)
  int8_t flag;      // the pending-request flag that drives it, -1 for writes
  uint8_t awaited;  // 1: the sender waits for the reply and resends
};

constexpr int kRequestCount = 47;
extern const std::array<RequestEntry, kRequestCount> g_RequestTable;

// The entry of a code, null for a code the cycle never visits.
const RequestEntry* FindRequestEntry(int code);
// The code after code in the cycle (0xFF is followed by 0x80).
int NextRequestCode(int code);
// False for the chain reads 0x80 .. 0x8A, the bulk transfers 0xB0 and 0xB1
// and the looper commands 0xFD .. 0xFF, whose replies raise the next step.
bool RequestAwaitsReply(int code);
