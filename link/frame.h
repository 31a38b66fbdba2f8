#pragma once
// The AA 55 frame: AA 55, payload length N (u16 little-endian), N payload
// bytes (byte 0 the command code), Crc16 over length and payload stored
// high byte first. Shared by the editor and the launcher.

#include <cstdint>
#include <vector>

constexpr uint8_t kFrameStart0 = 0xAA;
constexpr uint8_t kFrameStart1 = 0x55;
constexpr int kFrameHeaderSize = 4;     // AA 55 and the length
constexpr int kFrameOverhead = 6;       // header and CRC
constexpr int kMaxReplyPayload = 520;   // longest payload the unit sends (0x88, 0xA5)

enum FrameStatus : uint8_t {
  StatusAck = 0x80,
  StatusCrcError = 0xE1,
  StatusUnknownCode = 0xE2,
  StatusBadLength = 0xE3,
};

// Payload length N from frame bytes 2 and 3.
int FramePayloadLength(const uint8_t* frame);
// Command code: frame byte 4.
uint8_t FrameCode(const uint8_t* frame);
// Writes AA 55 and the length N into frame bytes 0 .. 3.
void SetFrameHeader(uint8_t* frame, int payloadLength);
// Computes the CRC of a frame whose header and payload are filled and stores
// it after the payload. Returns the frame's whole length N + 6.
int StoreFrameCrc(uint8_t* frame);
// True when the stored CRC matches length and payload.
bool FrameCrcMatches(const uint8_t* frame);
// A complete frame around payload.
std::vector<uint8_t> MakeFrame(const std::vector<uint8_t>& payload);

// Cuts frames out of a byte queue. For each complete frame at an AA 55 with
// a payload length of at most maxPayload: a matching CRC calls onFrame
// (never for an empty payload, which carries no code), a mismatch calls
// onBadCrc; both get a pointer to the frame's 0xAA, valid during the call.
// A frame start that announces more than maxPayload bytes, a lone AA not
// followed by 55 and bytes before a frame start are dropped without a call.
// Bytes of an incomplete frame stay in the queue for the next call.
struct FrameSink {
  void (*onFrame)(const uint8_t* frame, void* context);
  void (*onBadCrc)(const uint8_t* frame, void* context);
  void* context;
};
void ScanFrames(std::vector<uint8_t>& queue, int maxPayload, const FrameSink& sink);
