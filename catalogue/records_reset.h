#pragma once

// Puts every shared record back to its start state: the preset copies and
// the bank, the MERGE store and the MERGE panel values, the settings records
// (edit and device copies), the tone-capture records, CRCs and slot kinds,
// and the user-slot labels of the model lists. The caller holds
// g_StateMutex when other threads may be running.
void ResetRecordsToStart();
