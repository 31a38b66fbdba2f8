/*
 * Answers a received frame by echoing its code with a status byte in a small stack buffer, and
 * passes SendFrame's result back to the caller.
 */
#include "link/acknowledge.h"

#include "link/device_link.h"
#include "link/frame.h"

namespace {

int SendStatus(const uint8_t* frame, uint8_t status) {
  // Four header bytes, two of payload, and two left unset here as room for the CRC.
  uint8_t answer[8];
  SetFrameHeader(answer, 2);
  answer[4] = FrameCode(frame);
  answer[5] = status;
  return SendFrame(answer);
}

}  // namespace

int SendAck(const uint8_t* frame) { return SendStatus(frame, StatusAck); }
int SendNakChecksum(const uint8_t* frame) { return SendStatus(frame, StatusCrcError); }
int SendNakUnknown(const uint8_t* frame) { return SendStatus(frame, StatusUnknownCode); }
int SendNakLength(const uint8_t* frame) { return SendStatus(frame, StatusBadLength); }

int SendPresetPartAnswer(const uint8_t* frame, uint8_t status) {
  int n = FramePayloadLength(frame);
  uint8_t answer[11];
  SetFrameHeader(answer, 5);
  answer[4] = FrameCode(frame);
  answer[5] = status;
  // The payload starts at frame[4], so its length guards each read: with n = 3, frame[5] is copied
  // but frame[7], the fourth payload byte, becomes 0.
  answer[6] = n > 1 ? frame[5] : 0;
  answer[7] = 0;
  answer[8] = n > 3 ? frame[7] : 0;
  return SendFrame(answer);
}
