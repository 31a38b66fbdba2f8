#include "files/preset_import.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "link/unit_picture.h"
#include "files/file_choosers.h"
#include "files/mo_file.h"
#include "files/preset_file.h"
#include "files/preset_file_name.h"
#include "files/preset_normalize.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string Trim(const std::u16string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// atoi of a short text: optional blanks and sign, then digits.
long LeadingNumber(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long v = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') v = v * 10 + (text[i++] - u'0');
  return negative ? -v : v;
}

void StoreName(PresetRecord* record, const std::string& name) {
  std::memset(record->name, 0, sizeof record->name);
  std::memcpy(record->name, name.data(), name.size() < 15 ? name.size() : 15);
}

// Names an imported record. A file whose name part is exactly the one the
// export writes for the name the file holds keeps that name byte for byte:
// the file name cannot carry what the export wrote otherwise (a symbol, a
// letter it spelled without its accent, trailing blanks, an empty name).
// A file the user renamed, also in case only, takes its name from the file
// name (parsedName), as does a file that holds no preset record.
void NameImportedPreset(PresetRecord* record, bool fromFile, const std::u16string& title,
                        const std::string& parsedName) {
  if (fromFile && NamePartOfTitle(title) == FileNamePartOf(ReadFixedName(record->name, kPresetNameSize))) {
    return;
  }
  StoreName(record, parsedName);
}

// A chosen file read into memory objects: the preset, its MERGE data and
// the index of its capture entry.
struct ParsedFile {
  bool single = false;     // a single-preset file
  bool hasRecord = false;  // the file carried a preset record
  bool hasMerge = false;
  int captureEntry = kNoEntry;
  PresetRecord record;
  uint8_t merge[kMergeFlatSize] = {};
};

// Reads one file; 0 on success, else ImportBadFile or ImportShortEntry.
int ReadPresetFile(const std::u16string& path, MoFile* container, ParsedFile* out) {
  auto single = std::make_unique<KV710_PresetFile>();
  int32_t error = 0;
  if (single->LoadFile(path, &error)) {
    single->CopyBytes(&out->record, 0, kPresetRecordSize);
    single->CopyBytes(out->merge, kPresetRecordSize, kMergeFlatSize);
    out->single = out->hasRecord = out->hasMerge = true;
    return 0;
  }
  if (!container->Load(Utf16ToUtf8(path))) return ImportBadFile;
  for (uint32_t i = 0; i < container->EntriesToWalk(); ++i) {
    const std::string name = container->EntryName(i);
    if (name == g_MoEntryNames[0]) {
      if (!container->CopyPayload(i, reinterpret_cast<uint8_t*>(&out->record), kPresetRecordSize)) {
        return ImportShortEntry;
      }
      out->hasRecord = true;
    } else if (name == g_MoEntryNames[1]) {
      if (!container->CopyPayload(i, out->merge, kMergeFlatSize)) return ImportShortEntry;
      out->hasMerge = true;
    } else if (name == g_MoEntryNames[2]) {
      out->captureEntry = static_cast<int>(i);
    }
  }
  return 0;
}

// The kind fix-up of every bank slot. Caller holds g_StateMutex.
void KindFixUpWholeBank() {
  for (int s = 0; s < kPresetSlotCount; ++s) SlotCaptureKindFixUp(s);
}

int ImportOne(const std::u16string& path, PresetRecord* staging, MergeStore* store, int* slots) {
  if (path.size() > kMaxPathChars || path.find(u'/') == std::u16string::npos) return ImportBadName;
  int slot = 0;
  std::string name;
  const std::u16string title = PathLeaf(path);
  if (!ParsePresetFileName(title, &slot, &name)) return ImportBadName;

  MoFile container;
  auto parsed = std::make_unique<ParsedFile>();
  int r = ReadPresetFile(path, &container, parsed.get());
  if (r != 0) return r;
  // Without a preset there is nothing to make the unit's current preset.
  if (!parsed->hasRecord) return ImportBadFile;

  bool overlay = false;
  if (parsed->single) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    const int c = CaptureSlotOf(parsed->record);
    if (c >= 0) g_ToneCaptureRecords[c].state = ToneCaptureEmpty;
    NormalizeImportedPreset(&parsed->record, parsed->merge, true);
    CaptureKindFixUp(&parsed->record);
  } else {
    NormalizeImportedPreset(&parsed->record, parsed->hasMerge ? parsed->merge : nullptr, false);
    r = PlaceCaptureOne(container, parsed->captureEntry, &parsed->record, &overlay);
    if (r != PlacementDone) return ImportShortEntry;
    if (!parsed->hasMerge) std::memset(parsed->merge, 0, sizeof parsed->merge);
  }
  NameImportedPreset(&parsed->record, parsed->hasRecord, title, name);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    *staging = parsed->record;
    std::memcpy(store->flat, parsed->merge, kMergeFlatSize);
    if (!parsed->single) KindFixUpWholeBank();
    // Remembered only now that the import has succeeded.
    const int c = CaptureSlotOf(parsed->record);
    g_ImportCaptureSlot = static_cast<uint8_t>(c < 0 ? 0xFF : c);
  }
  slots[0] = 0;
  return overlay ? ImportNothing : 1;
}

// The parsing phase of a several-file import; false with *result set when
// a file ends the import.
bool ParseSeveral(int n, const std::u16string& folder, const std::u16string (&names)[kMaxPresetFiles],
                  std::vector<PresetRecord>& records, std::vector<uint8_t>& mergeFlags,
                  MergeStore* temp, CaptureImportState* captures, int* slots, int* result) {
  for (int l = 0; l < n; ++l) {
    const std::u16string path = folder + u"/" + names[l];
    int slot = 0;
    std::string name;
    if (path.size() > kMaxPathChars || !ParsePresetFileName(names[l], &slot, &name)) {
      *result = ImportBadName;
      return false;
    }
    slots[l] = slot;
    MoFile container;
    auto parsed = std::make_unique<ParsedFile>();
    int r = ReadPresetFile(path, &container, parsed.get());
    if (r != 0) {
      *result = r;
      return false;
    }
    if (parsed->hasRecord) records[l] = parsed->record;
    PresetRecord& record = records[l];
    if (parsed->single) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      const int c = CaptureSlotOf(record);
      if (c >= 0) {
        NoteCaptureSlot(captures, c);
        g_ToneCaptureRecords[c].state = ToneCaptureEmpty;
      }
      NormalizeImportedPreset(&record, parsed->merge, true);
      CaptureKindFixUp(&record);
    } else {
      NormalizeImportedPreset(&record, parsed->hasMerge ? parsed->merge : nullptr, false);
      r = PlaceCaptureSeveral(captures, container, parsed->captureEntry, &record);
      if (r != PlacementDone) {
        *result = r == PlacementCancelled ? ImportNothing : ImportShortEntry;
        return false;
      }
    }
    if (parsed->hasMerge) {
      std::memcpy(temp->flat, parsed->merge, kMergeFlatSize);
      temp->ApplyAllToStored(static_cast<uint16_t>(slot));
      mergeFlags[l] = 1;
    }
    NameImportedPreset(&record, parsed->hasRecord, names[l], name);
  }
  return true;
}

int ImportSeveral(int n, const std::u16string& folder, const std::u16string (&names)[kMaxPresetFiles],
                  PresetRecord* bank, MergeStore* store, int* slots, ImportedPreset* imported) {
  std::vector<PresetRecord> records(static_cast<size_t>(n));
  std::vector<uint8_t> mergeFlags(static_cast<size_t>(n), 0);
  auto temp = std::make_unique<MergeStore>();
  CaptureImportState captures;
  BeginCaptureImport(&captures);
  int result = ImportNothing;
  if (!ParseSeveral(n, folder, names, records, mergeFlags, temp.get(), &captures, slots, &result)) {
    // The unit receives nothing: the capture changes made for earlier files go too.
    RollBackCaptureImport(&captures);
    return result;
  }

  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (int s = 0; s < kPresetSlotCount; ++s) {
    captures.bankKinds[s] = bank[s].modules[ModuleToneCap - 1].words[kToneCaptureKindWord];
  }
  for (int l = 0; l < n; ++l) {
    const int s = slots[l];
    captures.bankWritten[s] = true;
    if (mergeFlags[l]) {
      std::memcpy(store->flat, temp->FlattenStored(nullptr, static_cast<uint16_t>(s)), kMergeFlatSize);
    } else {
      std::memset(store->flat, 0, kMergeFlatSize);
    }
    // The bank shows the imported preset; the unit holds it only once the
    // transfer has written it (a transfer refused or cut short has the slot
    // read: EndCaptureImport).
    AssumeSlotRecord(s, records[l]);
    AssumeSlotMerge(s, MergeStore::FromFlat(store->flat), false);
  }
  KindFixUpWholeBank();
  // What the transfer sends, taken in the same hold of the lock: a preset
  // the unit reports afterwards changes the bank, not these.
  for (int l = 0; l < n; ++l) {
    const uint16_t s = static_cast<uint16_t>(slots[l]);
    imported[l].record = bank[s];
    std::memcpy(imported[l].merge, store->FlattenStored(nullptr, s), kMergeFlatSize);
  }
  // Until the transfer has ended: a capture it does not deliver goes back.
  KeepCaptureImportUntilSent(std::move(captures));
  return n;
}

}  // namespace

bool ParsePresetFileName(const std::u16string& title, int* slot, std::string* name) {
  size_t dot = title.find_last_of(u'.');
  if (dot == std::u16string::npos) return false;
  const std::u16string base = Trim(title.substr(0, dot));
  const size_t p = base.find(u'-');
  if (p == std::u16string::npos) return false;
  const char16_t letterChar = base[p == 0 ? 0 : p - 1];
  int letter = -1;
  for (int i = 0; i < 3; ++i) {
    if (letterChar == g_SlotLetters[i][0]) letter = i;
  }
  if (letter < 0) return false;
  const size_t bankAt = p >= 3 ? p - 3 : 0;
  const long bankNumber = LeadingNumber(base.substr(bankAt, 2));
  if (bankNumber == 0) return false;
  const long s = (bankNumber - 1) * 3 + letter;
  if (s < 0 || s >= kPresetSlotCount) return false;
  std::u16string namePart = base.substr(p + 1);
  if (namePart.size() > kFileNamePartChars) namePart = Trim(namePart.substr(0, kFileNamePartChars));
  const std::string bytes = WideToAnsi(namePart);
  if (bytes.empty()) return false;
  for (char c : bytes) {
    if (!FileNamePartCharAccepted(static_cast<unsigned char>(c))) return false;
  }
  *slot = static_cast<int>(s);
  *name = bytes;
  return true;
}

int ImportPresetFiles(PresetRecord* staging, PresetRecord* bank, MergeStore* store, int* slots,
                      ImportedPreset* imported) {
  // A question about the last one-file import's capture that the unit
  // closed before the user answered: that capture goes nowhere.
  EndCaptureQuestion(-1);
  static std::u16string names[kMaxPresetFiles];
  for (auto& n : names) n.clear();
  std::u16string folder;
  const int n = ChoosePresetFilesToOpen(names, &folder);
  if (n <= 0) return ImportNothing;
  if (n == 1) return ImportOne(folder, staging, store, slots);
  return ImportSeveral(n, folder, names, bank, store, slots, imported);
}

const char16_t* ImportResultMessage(int result) {
  switch (result) {
    case ImportBadName: return kMsgWrongFileName;
    case ImportBadFile:
    case ImportShortEntry: return kMsgWrongPresetFile;
    default: return nullptr;
  }
}
