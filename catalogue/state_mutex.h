#pragma once

// The one lock over the shared records: the preset copies and bank, the
// settings pairs, the tone-capture globals and the MERGE store. Held by the
// receiver while it applies data from the unit, by the sender while it
// compares and copies an edit, and by the UI thread while it composes a
// frame or changes a record. Not recursive; never held across a synchronous
// call into a window of the UI thread.

#include <mutex>

extern std::mutex g_StateMutex;
