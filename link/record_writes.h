#pragma once
// The record writes of the sender's cycle (record_writes.cpp). The writes
// of the current preset go out with these codes: the module records
// 0x90 .. 0x9D (TONE CAP 0x98, VOL 0x9D), FX LOOP 0x9E, the preset tempo
// 0xA0, the chain 0xA1, the CTRL block 0xA3, the pedal assignment 0xA6, the
// CTRL module lists 0xA7 and a MERGE cell 0xA9.
constexpr int kPresetWriteCodes[] = {0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
                                     0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0xA0, 0xA1, 0xA3, 0xA6, 0xA7, 0xA9};

// Whether the write of code has an edit of the current preset to send, as
// its builder compares (false for a code that is no such write). Caller
// holds g_StateMutex.
bool PresetWritePending(int code);

// Whether a write of the settings has something to send: the global tempo,
// the edited pedal's setting, the CTRL switches' global bytes, the system
// block, the MIDI tables or the output equaliser. (The VOL position goes
// with the VOL write: PresetWritePending(0x9D).) Caller holds g_StateMutex.
bool SettingsWritePending();
