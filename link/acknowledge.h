#pragma once
// The editor's answers to the unit's notifications: AA 55 02 00, the
// notification's code, a status byte, CRC. Each takes the received frame
// (pointer to its 0xAA).

#include <cstdint>

int SendAck(const uint8_t* frame);          // StatusAck 0x80
int SendNakChecksum(const uint8_t* frame);  // StatusCrcError 0xE1
int SendNakUnknown(const uint8_t* frame);   // StatusUnknownCode 0xE2
int SendNakLength(const uint8_t* frame);    // StatusBadLength 0xE3
// The five-byte answer of a stored-preset part (0x25): code, status, the
// slot byte, 0, the part byte; payload bytes the frame does not have count
// as 0.
int SendPresetPartAnswer(const uint8_t* frame, uint8_t status);
