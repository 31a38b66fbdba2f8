#pragma once
// The preset files of a several-preset import that the ending tests end in
// the middle of: one container per slot, its preset another preset of the
// unit's renamed, with MERGE data of its own and, when asked, a capture;
// each as the import reads it (normalized), so that a slot the import
// wrote whole holds exactly the file's bytes.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/mo_file.h"
#include "files/preset_normalize.h"

// What one file holds: the preset's record and MERGE data (flat form), and
// its capture's data (empty: none).
struct EndingImportFile {
  std::string path;
  std::vector<uint8_t> record;
  std::vector<uint8_t> merge;
  std::vector<uint8_t> capture;
};

// The file for slot (the l-th of the import) in folder, its preset made
// from source; with captureSlot >= 0 (from 0) the preset uses that capture
// slot and the file carries a capture labelled label. Empty path when the
// file could not be written.
inline EndingImportFile WriteEndingImportFile(const std::string& folder, int slot, int l, PresetRecord source,
                                              int captureSlot = -1, const char* label = "") {
  EndingImportFile f;
  const std::string name = "End " + std::to_string(l);
  SetPresetName(&source, Utf8ToUtf16(name));
  source.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(captureSlot >= 0 ? captureSlot + 1 : 0);
  auto store = std::make_unique<MergeStore>();
  uint8_t* cells = store->stored[0].Bytes();
  for (int i = 0; i < kMergeDataSize; ++i) cells[i] = static_cast<uint8_t>(l * 37 + i * 5 + 1);
  const uint8_t* flat = store->FlattenStored(nullptr, 0);
  f.merge.assign(flat, flat + kMergeFlatSize);
  NormalizeImportedPreset(&source, f.merge.data(), false);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(&source);
  f.record.assign(record, record + kPresetRecordSize);
  MoFile mo;
  if (!mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4)) return f;
  mo.AppendPayload(f.record.data(), f.record.size());
  if (!mo.AddEntry("KV710_MERGE", "KV710_MERGE", 5, 8)) return f;
  mo.AppendPayload(f.merge.data(), f.merge.size());
  if (captureSlot >= 0) {
    std::vector<uint8_t> payload(4608, 0);
    for (int i = 0; i < kToneCaptureDataSize; ++i) payload[i] = static_cast<uint8_t>(0x5A ^ (i * 3));
    f.capture.assign(payload.begin(), payload.begin() + kToneCaptureDataSize);
    if (!mo.AddEntry("KV710_TONECAP", label, 9, 17)) return f;
    mo.AppendPayload(payload.data(), payload.size());
  }
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, "%02d%c-%s.mo", slot / 3 + 1, "ABC"[slot % 3], name.c_str());
  const std::string path = folder + "/" + leaf;
  if (mo.Save(path)) f.path = path;
  return f;
}

// Which of old and now held is, whole: "old", "new", else "mixed" with
// each 512-byte chunk's kind (n new, o old, ? neither).
inline std::string EndingVerdict(const std::vector<uint8_t>& held, const std::vector<uint8_t>& old,
                                 const std::vector<uint8_t>& now) {
  if (held == old) return "old";
  if (held == now) return "new";
  std::string chunks;
  for (size_t at = 0; at < held.size(); at += 512) {
    const size_t n = std::min<size_t>(512, held.size() - at);
    const auto same = [&](const std::vector<uint8_t>& v) {
      return v.size() >= at + n && std::memcmp(held.data() + at, v.data() + at, n) == 0;
    };
    chunks += same(now) ? "n" : same(old) ? "o" : "?";
  }
  return "mixed (" + chunks + ")";
}

// Every 512-byte chunk of a differs from b's: a slot cut anywhere is told
// from a whole one.
inline bool DiffersInEveryChunk(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); at += 512) {
    if (std::memcmp(a.data() + at, b.data() + at, std::min<size_t>(512, a.size() - at)) == 0) return false;
  }
  return true;
}
