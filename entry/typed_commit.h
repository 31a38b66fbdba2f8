#pragma once
// The commit of a typed value: CommitTypedValue reads g_ValueEditText once
// and, by the control that was active when Enter was pressed, stores it
// into the edit copies, the settings records, the MERGE values or the
// tone-capture slot names. Nothing is sent from here: the link finds the
// changed edit copies by comparison. UI thread; every store is made with
// g_StateMutex held, so the caller must not hold it.
#include "entry/value_parsers.h"

constexpr int kFirstToneCapRow = 324;  // rows of the open TONE CAP model list
constexpr int kLastToneCapRow = 348;
constexpr int kTempoField = 10;
constexpr int kModelListView = 12;

// The first tone-capture user slot the open TONE CAP model list shows.
int ToneCapListTop();
// The user slot of a row id 324 .. 348 of the open list; -1 outside 0 .. 49.
int ToneCapSlotOfRow(int rowId);
// True when the slot holds a capture of the TONE CAP record's current
// ToneCaptureKind (0 .. 2). Caller holds g_StateMutex.
bool ToneCapSlotHoldsCurrentKind(int slot);

// Dispatches on activeControl (g_OpenView at Enter).
void CommitTypedValue(int activeControl);

// The two cases that are no value labels; true when a value was stored.
bool CommitTempoField(const TypedText& text);
bool CommitToneCapSlotName(int rowId, const TypedText& text);
