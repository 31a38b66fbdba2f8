#pragma once
// The hit test of the MERGE sub-page's value labels, slider tracks and
// row clear buttons, run on a press inside (50, 160) - (1101, 740) before
// the merge panel's press handler. It records what lies under the point in
// g_ClickedControlId and re-places the value edit box. UI thread.
#include <cstdint>

constexpr int kFirstMergeClearExp1 = 656;
constexpr int kFirstMergeClearExp2 = 671;
constexpr int kMergeTrackIdBase = 700;

// The control under a design point on the MERGE panel, or `current` when
// nothing is there. Reads the edit copy and the panel pages: caller holds
// g_StateMutex.
int MergeControlAt(uint16_t x, uint16_t y, int current);
// Sets g_ClickedControlId from MergeControlAt (under g_StateMutex); when it
// now differs from g_OpenView, empties the box and the committed text,
// hides the box and calls PlaceValueEditBox with it. Caller holds no lock.
void HitTestMergeValueLabels(uint16_t x, uint16_t y);
