#pragma once
// The receiver thread: the only reader of the port. Collects report bytes,
// cuts frames, checks their CRC and dispatches them in arrival order.

#include <cstdint>
#include <vector>

// The data bytes of one input report.
extern uint8_t g_ReceiveBuffer[63];
// Received bytes not yet consumed as frames. Receiver thread only.
extern std::vector<uint8_t> g_ReceiveQueue;

// Thread entry: reads until g_LinkRunning is cleared or the device is gone
// (then clears g_LinkRunning and calls g_LinkHooks.deviceGone). Returns 0.
int ReceiverThreadProc();
// Appends count bytes to g_ReceiveQueue and handles every complete frame;
// a frame that fails its CRC is answered with SendNakChecksum.
void ParseReceivedBytes(const uint8_t* bytes, int count);
// Calls the handler of the frame's code (or answers StatusUnknownCode or
// StatusBadLength), then, for codes below 0x80, CloseOpenFileDialogs. The
// unit's answer that it could not read a request (the code and status
// StatusCrcError) goes to no handler and answers nothing.
void DispatchFrame(const uint8_t* frame);
// Closes this program's first open file dialog or save-preset dialog.
void CloseOpenFileDialogs();
