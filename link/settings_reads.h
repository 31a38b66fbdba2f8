#pragma once
// The global settings the editor may not know, and their reads after the
// start-up.
//
// A write of the settings that the sender gives up after its three sends
// (the global tempo 0xA0, the output equaliser 0xA2, the CTRL switches'
// global bytes 0xA3, the system block 0xA4, the pedal setting 0xA6, a MIDI
// table entry 0xA8, the VOL position with 0x9D) may have reached the unit
// or not: the block it wrote is unknown from then on, and is read again
// with the start-up's read of that block (0x82 equaliser, 0x83 CTRL
// switches, 0x84 system block, 0x85 MIDI tables, 0x86 global tempo, VOL
// position and pedal settings). The read goes out on the sender's next
// turn; one whose reply has not come within g_LateAnswerMs goes again once
// the unit has answered anything since it went out.
//
// The reply is a picture of the block as the unit held it when it acted on
// the read. It is taken only when no write of the block was built since the
// read went out (the unit acts on that write after the read, so that the
// reply is older than what the unit then holds): otherwise the block stays
// unknown and is read again. Taking it, each field of the device copy
// becomes the unit's, and so does the edit copy's, but for a field the user
// edited and no write has sent yet (the edit copy unlike the device copy):
// that edit stays and its write goes out next, carrying the fields the
// reply brought. The block is known from then on.
//
// The state lives under g_StateMutex, beside the copies: the write
// builders note a write in the lock in which they copy the edit copy into
// the device copy, and the reply is taken in the lock in which it is
// written into the copies.

#include <cstddef>
#include <cstdint>

// The sender gave up the request of code (sender thread, g_StateMutex
// held): where it wrote the settings, their block is unknown.
void NoteSettingsWriteDropped(int code);
// A write of code that carries settings is built (its builder, g_StateMutex
// held).
void NoteSettingsWriteBuilt(int code);
// The read builder of readCode (0x82 .. 0x86) after the start-up (sender
// thread; takes g_StateMutex): whether the read of its block is due; when
// it is, it is noted as on its way.
bool TakeSettingsRead(int readCode);
// The reply to readCode after the start-up (receiver thread, g_StateMutex
// held): whether it is the picture of a read on its way, with no write of
// its block built since; then the block is known, and the handler takes
// each field with TakeSettingsField.
bool TakeSettingsReply(int readCode);
// One field of size bytes: the device copy becomes unit, and so does the
// edit copy unless it holds an edit not yet sent (g_StateMutex held).
void TakeSettingsField(void* edit, void* device, const void* unit, size_t size);
// Whether the editor counts the block readCode reads (0x82 .. 0x86) as
// known: no write of it given up since its last picture (any thread).
bool SettingsBlockKnown(int readCode);
// Every block known, no read on its way (a reset of the link's state).
void ResetSettingsReads();
