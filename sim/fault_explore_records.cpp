/*
 * Decides whether two presets count as the same by bringing both to a common form and comparing
 * raw bytes. Bytes that may rightly differ are cleared or carried over on local copies, so the
 * caller's records stay untouched. A unit's record reaches the edit copy's form through
 * EditFormOf, which lowers it and lets WithDerivedBytesOf finish it; AsWritten works in unit form
 * on a single module record. DifferingFields puts a mismatch into words for a problem line.
 */
#include "sim/fault_explore_records.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "link/device_rules.h"
#include "sim/writes_fixture.h"

namespace fault_explore {

std::string Quoted(const std::u16string& text) {
  std::string s = Utf16ToUtf8(text);
  // Each pair is replaced by two characters, a backslash and an n, so the length holds and the
  // search, resuming at i, cannot find the same break again. A lone CR or LF stays as it is.
  for (size_t i = 0; (i = s.find("\r\n", i)) != std::string::npos;) s.replace(i, 2, "\\n");
  return "\"" + s + "\"";
}

std::string Quoted(const char* text) { return Quoted(Utf8ToUtf16(text)); }

// Padding would count as well, and n must not exceed either object.
bool Same(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

PresetRecord WithDerivedBytesOf(const PresetRecord& editForm, const PresetRecord& edit) {
  // Word 5 comes from edit itself, so comparing the result with edit can never report a difference
  // there. Module ids count from 1, the array from 0.
  PresetRecord r = editForm;
  // The learning mode the editor takes from the capture slot's kind, and
  // TONE CAP switched off while its capture is not active: its enabled
  // byte and its first chain position, nothing else.
  r.modules[ModuleToneCap - 1].words[5] = edit.modules[ModuleToneCap - 1].words[5];
  SwitchOffInactiveToneCap(&r);
  return r;
}

PresetRecord EditFormOf(const PresetRecord& unitForm, const PresetRecord& edit) {
  PresetRecord lowered = unitForm;
  LowerModelPageBytes(&lowered);
  PresetRecord r = WithDerivedBytesOf(lowered, edit);
  // A pedal target above kMaxAssignTarget becomes 0; one equal to it is kept.
  for (int p = 0; p < 2; ++p) {
    if (r.expAssign.target[p] > kMaxAssignTarget) r.expAssign.target[p] = 0;
  }
  return r;
}

bool SamePart(const PresetRecord& a, const PresetRecord& b, int part) {
  // The offset is not checked, so the caller must keep part within 0 .. 3.
  const uint8_t* x = reinterpret_cast<const uint8_t*>(&a) + part * kPresetPartSize;
  const uint8_t* y = reinterpret_cast<const uint8_t*>(&b) + part * kPresetPartSize;
  return std::memcmp(x, y, kPresetPartSize) == 0;
}

bool SameBesidesName(const PresetRecord& a, const PresetRecord& b) {
  PresetRecord x = a;
  PresetRecord y = b;
  std::memset(x.name, 0, sizeof x.name);
  std::memset(y.name, 0, sizeof y.name);
  return Same(&x, &y, sizeof x);
}

bool SameStored(const PresetRecord& a, const PresetRecord& b) {
  PresetRecord x = a;
  PresetRecord y = b;
  // Clearing the same bytes on both sides takes them out of the comparison. Only TONE CAP's switch
  // is ignored; another module's still counts.
  for (PresetRecord* r : {&x, &y}) {
    std::memset(r->name, 0, sizeof r->name);
    r->modules[ModuleToneCap - 1].words[5] = 0;
    r->modules[ModuleToneCap - 1].enabled = 0;
    std::memset(r->chain.positionState, 0, sizeof r->chain.positionState);
  }
  return Same(&x, &y, sizeof x);
}

bool BankHolds(const PresetRecord& bank, const PresetRecord& unit, const int* kinds) {
  if (Same(&bank, &unit, sizeof bank)) return true;
  const int c = CaptureSlotOf(unit);
  // The sign of c is tested first, since it indexes kinds.
  if (c < 0 || kinds[c] < 0) return false;
  // A kind the slot marks, not necessarily the one it marks now: the fix-up
  // derives the word from the kind the slot held then, and every use of
  // the word (a load into the edit copy, an export) derives it again.
  const uint16_t derived = bank.modules[ModuleToneCap - 1].words[kToneCaptureKindWord];
  if (derived > 2) return false;
  // Only this word is taken from the bank. With 2 in the bank and 0 in the unit, x gets 2, and
  // every other byte must still match.
  PresetRecord x = unit;
  x.modules[ModuleToneCap - 1].words[kToneCaptureKindWord] = derived;
  return Same(&bank, &x, sizeof bank);
}

ModuleRecord AsWritten(const ModuleRecord& unitForm, uint8_t enabled) {
  ModuleRecord r = unitForm;
  r.enabled = enabled;
  // Model 0 with page 3 becomes model 1 with page 3: only a 0 is raised.
  if (r.model == 0) r.model = 1;
  if (r.page == 0) r.page = 1;
  return r;
}

SimBytes StoredMergeForm(const SimBytes& flat) {
  auto store = std::make_unique<MergeStore>();
  // flat must hold at least kMergeFlatSize bytes.
  std::memcpy(store->flat, flat.data(), kMergeFlatSize);
  store->ApplyAllToStored(0);
  const uint8_t* back = store->FlattenStored(nullptr, 0);
  // The bytes are copied out while store still exists.
  return SimBytes(back, back + kMergeFlatSize);
}

std::string DifferingFields(const PresetRecord& a, const PresetRecord& b) {
  std::vector<std::string> fields;
  // Arrays arrive by reference, so sizeof covers the whole array, not a pointer.
  auto differ = [](const auto& x, const auto& y) { return !Same(&x, &y, sizeof x); };
  if (differ(a.name, b.name)) fields.push_back("the name");
  for (int m = 0; m < kModuleRecordCount; ++m) {
    const ModuleRecord& x = a.modules[m];
    const ModuleRecord& y = b.modules[m];
    if (!differ(x, y)) continue;
    std::string f = "module " + std::to_string(m);
    std::vector<std::string> what;
    if (x.enabled != y.enabled) what.push_back("switch");
    if (x.model != y.model) what.push_back("model");
    if (x.page != y.page) what.push_back("page");
    if (x.spare != y.spare) what.push_back("spare byte");
    // The words that differ, in runs.
    for (int w = 0; w < kModuleWordCount; ++w) {
      if (x.words[w] == y.words[w]) continue;
      int last = w;
      while (last + 1 < kModuleWordCount && x.words[last + 1] != y.words[last + 1]) ++last;
      what.push_back(last == w ? "word " + std::to_string(w)
                               : "words " + std::to_string(w) + " .. " + std::to_string(last));
      // If words 4, 5, 6 and 9 differ, the first run ends at 6 and the loop goes on at 7, giving
      // "words 4 .. 6, word 9".
      w = last;
    }
    for (size_t k = 0; k < what.size(); ++k) f += (k == 0 ? " (" : ", ") + what[k];
    fields.push_back(f + ")");
  }
  if (differ(a.fxLoop, b.fxLoop)) fields.push_back("FX LOOP");
  if (differ(a.chain, b.chain)) fields.push_back("the chain");
  if (differ(a.ctrl, b.ctrl)) fields.push_back("the CTRL block");
  if (differ(a.expAssign, b.expAssign)) fields.push_back("the pedal assignment");
  if (a.tempo != b.tempo) fields.push_back("the tempo");
  if (differ(a.reserved, b.reserved)) fields.push_back("the reserved tail");
  // A whole other preset is named by its first fields.
  constexpr size_t kNamed = 5;
  std::string out;
  for (size_t k = 0; k < fields.size() && k < kNamed; ++k) out += (k == 0 ? "" : ", ") + fields[k];
  // Seven differing fields give five names and "and 2 more fields"; equal records give an empty
  // string.
  if (fields.size() > kNamed) out += " and " + std::to_string(fields.size() - kNamed) + " more fields";
  return out;
}

}  // namespace fault_explore
