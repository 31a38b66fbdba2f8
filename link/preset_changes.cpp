/*
 * Counts the unit's own acts in two atomics; a job copies both into its JobMoment and later
 * compares them with the current counts.
 */
#include "link/preset_changes.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_UnitPresetChanges{0};
std::atomic<uint32_t> g_UnitBufferEdits{0};

}  // namespace

void NoteUnitPresetChange() { g_UnitPresetChanges.fetch_add(1); }

uint32_t UnitPresetChanges() { return g_UnitPresetChanges.load(); }

void CountUnitBufferEdit() { g_UnitBufferEdits.fetch_add(1); }

uint32_t UnitBufferEdits() { return g_UnitBufferEdits.load(); }

void ResetPresetChanges() {
  g_UnitPresetChanges.store(0);
  g_UnitBufferEdits.store(0);
}

JobMoment JobMomentNow() { return JobMoment{MomentOfRequest(), UnitPresetChanges(), UnitBufferEdits()}; }

// Tests for any difference, not for a higher count: with job.changes 3, a count of 4 answers true,
// and so does 0 after ResetPresetChanges.
bool UnitLoadedSince(const JobMoment& job) { return UnitPresetChanges() != job.changes; }

bool UnitEditedSince(const JobMoment& job) { return UnitBufferEdits() != job.edits; }
