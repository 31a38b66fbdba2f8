#pragma once
// The main window's pointer input. The window calls these with the point
// already in design coordinates (1232 x 778); the wheel with its delta.
// UI thread only; none of the four handlers may be called with g_StateMutex
// held: each takes it around what it reads or writes of the shared records.
#include <cstdint>

// A left-button press: hands the point to the open page, popup or list, or
// tests the toolbar, tabs, preset list, chain and module view, and decides
// what becomes the open view.
void OnMainLButtonDown(int x, int y);
// The release: chain toggles, moves and marker drops; ends every drag.
void OnMainLButtonUp(int x, int y);
// A move: rebuilds the hover state and drags what the press grabbed.
void OnMainMouseMove(int x, int y);
// One wheel message: one row per message, up for a positive delta.
void OnMainMouseWheel(int x, int y, int delta);
// Whether a press at (x, y) can change nothing of the preset the editor
// shows (its record, its MERGE data, its tempo, its CTRL and MIDI parts)
// by itself: a press on a toolbar button (Save, Import, Export, the
// firmware page; a job that goes by its own rules), on the preset list or
// its scrollbar, with no page, popup or list open to take it; or on a
// TONE CAP import overlay (the answer to an import's question). The open
// view is read as the press would read it.
bool PressChangesNoPreset(int x, int y);

// The module view's press test (records g_ClickedControlId, steps panel
// pages, calls the selected module's press handler). Always false. Reads
// and writes the edit copy and the panel pages: caller holds g_StateMutex.
bool ClickHitTestMainView(uint16_t x, uint16_t y);
// The module view's hover test (records g_HoverControlId, calls the
// selected module's drag handler). Always false. Caller holds
// g_StateMutex.
bool HoverHitTestMainView(uint16_t x, uint16_t y);
