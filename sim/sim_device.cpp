/*
 * Builds the simulated unit's memory from fixed formulas, so each run gives the same content, and
 * answers start-up requests from it. BuildSimDevice fills the data once in the constructor;
 * InstallStartupReplies then routes the request codes to Answer, which applies the faults and
 * sends what StartupReply builds. Replies read the data at the moment of the request, so a change
 * made through Data shows in the next one. Select request 0x8E changes the current preset, which
 * later 0x87 replies use.
 */
#include "sim/sim_device.h"

#include <cstring>
#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/param_tables.h"
#include "link/frame.h"

namespace {

const char* const kNameWords[] = {"Clean",  "Crunch", "Lead",  "Blues", "Metal", "Ambient",
                                  "Funk",   "Jazz",   "Rock",  "Shoegaze", "Country", "Fuzz",
                                  "Synth",  "Solo",   "Rhythm", "Lo-Fi", "Surf"};
constexpr int kNameWordCount = sizeof kNameWords / sizeof kNameWords[0];

// Cuts text that is too long; text that fills the field has no NUL after it.
void PutText(uint8_t* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

void Append(SimBytes& out, const void* bytes, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), b, b + n);
}

// Everything derives from the index s, counted from 0, and the tone capture kinds, which must be
// filled beforehand.
void BuildPreset(PresetRecord* p, int s, const uint8_t* toneCapKinds) {
  *p = PresetRecord();
  // The word repeats every 17 presets but the number does not: s = 20 gives "Blues 21".
  std::string name = std::string(kNameWords[s % kNameWordCount]) + " " + std::to_string(s + 1);
  if (s == 10) name = "Sixteen Letters!";  // fills the field, no NUL
  if (s == 11) name = "Caf\xE9 Tone";      // an 8-bit character
  PutText(p->name, sizeof p->name, name);

  for (int m = ModuleSynth; m <= ModuleVol; ++m) {
    ModuleRecord& r = p->modules[m - 1];
    r.enabled = static_cast<uint8_t>((s + m) % 2);
    // A module without models keeps model 0, which also avoids a remainder by zero below.
    int count = ModelEntryCount(m);
    int model = 0;  // counted from 0 here
    if (m == ModuleToneCap) {
      // This index also reads toneCapKinds, so the slot count must not exceed that array's 50
      // entries.
      model = (s * 3) % kToneCapSlotCount;
    } else if (count > 0) {
      model = (s * 7 + m * 3) % count;
    }
    r.model = static_cast<uint8_t>(model + 1);
    r.page = static_cast<uint8_t>((s + m) % 3);  // 0 stays 0
    r.spare = static_cast<uint8_t>(s);
    // The model's defaults, so that every word lies in the range its panel
    // shows (a panel lowers an out-of-range word, which the editor would
    // report back as an edit). Modules whose models share one parameter
    // set (DS/OD, AMP, CAB, TONE CAP) keep it at model slot 0.
    int row = ParamRowOfModule(m);
    // A model without parameters of its own takes those of model 0; words past the parameter count
    // become 0.
    int source = (row >= 0 && ParamCount(row, model) > 0) ? model : 0;
    for (int w = 0; w < kModuleWordCount; ++w) {
      r.words[w] = row >= 0 && w < ParamCount(row, source) ? ParamDefaultWord(row, source, w) : 0;
    }
    if (m == ModuleToneCap) {
      // Overwrites some of the defaults set above. An empty slot's kind, 0xFF, is no valid choice
      // here and becomes 0.
      uint8_t kind = toneCapKinds[model];
      r.words[5] = kind < 3 ? kind : 0;
      r.words[6] = static_cast<uint16_t>(s % 2);
      r.words[14] = static_cast<uint16_t>(s % 3);
      r.words[15] = static_cast<uint16_t>((s + 1) % 3);
      r.words[16] = static_cast<uint16_t>((s + 2) % 3);
    }
  }
  p->fxLoop.enabled = static_cast<uint8_t>(s % 2);
  p->fxLoop.spare = static_cast<uint8_t>(s);
  p->fxLoop.sendLevel = static_cast<uint16_t>(s % 133);
  p->fxLoop.returnLevel = static_cast<uint16_t>((s * 2) % 133);
  p->fxLoop.dryWet = static_cast<uint16_t>(s % 101);
  p->fxLoop.loopMode = static_cast<uint16_t>(s % 2);
  p->fxLoop.outputMode = static_cast<uint16_t>(s % 3);
  ChainOrder& chain = p->chain;
  // Rotates the twelve modules by s, so each appears exactly once: s = 1 starts with the second
  // and ends with the first.
  for (int i = 0; i < 12; ++i) chain.moduleAt[i] = static_cast<uint8_t>(ModuleComp + (i + s) % 12);
  // Spreads the bits of s over the positions, repeating after eight: s = 5 sets positions 0 and 2.
  for (int i = 0; i < kChainPositions; ++i) chain.positionState[i] = static_cast<uint8_t>((s >> (i % 8)) & 1);
  for (int k = 0; k < kChainMarkers; ++k) chain.marker[k] = static_cast<uint8_t>((s + 3 * k) % 13);
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    p->ctrl.switchOption[i] = static_cast<uint8_t>((s + i) % 2);
    p->ctrl.switchColour[i] = static_cast<uint8_t>((s + i) % 8);
    p->ctrl.switchFunction[i] = static_cast<uint8_t>((s + i) % 9);
    for (int j = 0; j < kCtrlModuleListSize; ++j) {
      p->ctrl.moduleList[i][j] = static_cast<uint8_t>((s + i + j) % 16);
    }
  }
  for (size_t i = 0; i < sizeof p->ctrl.reserved; ++i) {
    p->ctrl.reserved[i] = static_cast<uint8_t>(s * 13 + i);
  }
  ExpAssignment& ea = p->expAssign;
  ea.target[0] = static_cast<uint8_t>(s % 15);
  ea.target[1] = static_cast<uint8_t>((s * 3) % 15);
  ea.param[0] = static_cast<uint8_t>(s % 6);
  ea.param[1] = static_cast<uint8_t>((s + 2) % 6);
  ea.listRow[0] = static_cast<uint8_t>(s % 30);
  ea.listRow[1] = static_cast<uint8_t>((s + 7) % 30);
  // Preset indexes divisible by 5 put the first pedal in MERGE mode, and those with remainder 3 by
  // 7 the second; s = 10 sets both.
  ea.mode[0] = s % 5 == 0 ? 1 : 0;
  ea.mode[1] = s % 7 == 3 ? 1 : 0;
  // Stays within 400 .. 2600: s = 59 gives 2583, and s = 60 wraps to 419.
  p->tempo = static_cast<uint16_t>(400 + (s * 37) % 2201);
  for (size_t i = 0; i < sizeof p->reserved; ++i) {
    p->reserved[i] = static_cast<uint8_t>(s + i * 3);
  }
}

}  // namespace

// One pedal in MERGE mode is enough.
bool SimPresetUsesMerge(const PresetRecord& preset) {
  return preset.expAssign.mode[0] != 0 || preset.expAssign.mode[1] != 0;
}

void BuildSimDevice(SimDeviceData* d) {
  // Clears the whole block, so merge data, page state and name tails not written below are 0.
  // BuildPreset resets each record again before filling it.
  std::memset(static_cast<void*>(d), 0, sizeof *d);
  PutText(d->deviceName, sizeof d->deviceName, "TAVEL_KV710LITE");
  PutText(d->versionA, sizeof d->versionA, "A1.0.3");
  PutText(d->versionB, sizeof d->versionB, "B2.1.0");
  PutText(d->versionC, sizeof d->versionC, "C0.9.1");
  d->mode = 'A';
  // Small equaliser words (low byte first) and settings bytes of 0 or 1:
  // values every page shows inside its sliders and lists.
  for (int w = 0; w < 27; ++w) d->eqGroups[2 * w] = static_cast<uint8_t>(w % 7);
  for (int i = 0; i < 8; ++i) {
    d->ctrlArrays[i] = static_cast<uint8_t>(i % 2);
    d->ctrlArrays[8 + i] = static_cast<uint8_t>((i / 2) % 2);
    d->ctrlArrays[16 + i] = static_cast<uint8_t>(7 - i);
    d->ctrlArrays[24 + i] = static_cast<uint8_t>(i + 1);  // 1 .. 8
  }
  for (int i = 0; i < 36; ++i) d->general[i] = static_cast<uint8_t>(i % 2);
  for (int i = 0; i < 256; ++i) {
    d->midiProgramMap[i] = static_cast<uint8_t>(255 - i);
    d->midiProgramTable[i] = static_cast<uint8_t>(i % 128);
  }
  d->globalTempo = 1205;
  d->volPosition = 55;
  d->pedalSetting[0] = 1;
  d->pedalSetting[1] = 2;
  for (int k = 0; k < 11; ++k) PutText(d->driveNames[k], kSimSlotNameSize, "Drive Slot " + std::to_string(k + 1));
  for (int k = 0; k < 20; ++k) PutText(d->ampNames[k], kSimSlotNameSize, "NR Capture " + std::to_string(k + 1));
  for (int k = 0; k < 20; ++k) PutText(d->cabNames[k], kSimSlotNameSize, "IR Cabinet " + std::to_string(k + 1));
  PutText(d->cabNames[19], kSimSlotNameSize, "Twenty-five letters long!");  // fills the field
  for (int k = 0; k < kSimToneCapSlots; ++k) {
    PutText(d->toneCapNames[k], kSimToneCapNameSize, "Capture " + std::to_string(k + 1));
    // Every fourth slot is empty; the others cycle through kinds 0, 1 and 2.
    d->toneCapKinds[k] = k % 4 == 3 ? 0xFF : static_cast<uint8_t>(k % 4);
    // Distinct values made from the slot index, not computed from the data below: index 1 gets
    // 4173.
    d->toneCapCrcs[k] = static_cast<uint16_t>(0x1000 + k * 77);
    for (int i = 0; i < kSimToneCapDataSize; ++i) {
      d->toneCapData[k][i] = static_cast<uint8_t>(k * 31 + i * 7);
    }
  }
  // Comes after the tone capture loop, because BuildPreset reads toneCapKinds.
  for (int s = 0; s < kSimPresetCount; ++s) {
    BuildPreset(&d->presets[s], s, d->toneCapKinds);
    // The other presets keep merge data of zeros.
    if (SimPresetUsesMerge(d->presets[s])) {
      for (int i = 0; i < kSimMergeFlatSize; ++i) d->merge[s][i] = static_cast<uint8_t>(s + i * 11);
    }
  }
  d->currentPreset = 42;
  d->pageState[0] = 0;
}

// The data goes on the heap: the merge data alone takes 522240 bytes. The unit is only referenced
// and must outlive this object's use of it.
SimDevice::SimDevice(SimUnit& unit) : unit_(unit), data_(std::make_unique<SimDeviceData>()) {
  BuildSimDevice(data_.get());
}

// The handlers keep this object's address, so it must live as long as the unit may call them.
// Codes 0x8C and 0x8D are left unregistered.
void SimDevice::InstallStartupReplies() {
  for (int code = 0x80; code <= 0x8B; ++code) {
    unit_.SetReply(code, [this](SimUnit& u, const uint8_t* f) { Answer(u, f); });
  }
  unit_.SetReply(0x8E, [this](SimUnit& u, const uint8_t* f) { Answer(u, f); });
}

void SimDevice::Answer(SimUnit& unit, const uint8_t* frame) {
  const int n = FramePayloadLength(frame);
  const uint8_t* p = frame + kFrameHeaderSize;
  const int code = p[0];
  // Matches this one code, not those after it. Returning before StartupReply also keeps a silenced
  // 0x8E from changing the current preset.
  if (faults_.silentFromCode.load() == code) return;
  SimBytes reply = StartupReply(p, n);
  if (reply.empty()) return;
  if (code == 0x88) {
    // Counts valid 0x88 requests even while the fault is off. With a limit of 3, three parts are
    // answered and the fourth makes the unit disappear; 0 does so at the first.
    int served = faults_.bankPartsServed.fetch_add(1) + 1;
    int vanish = faults_.vanishAfterBankParts.load();
    if (vanish >= 0 && served > vanish) {
      unit.Disappear();
      return;
    }
  }
  unit.Reply(reply);
}

// Each answer starts with the code and StatusAck. Returning an empty result drops them and means
// no reply, so the length is tested before any argument byte is read.
SimBytes SimDevice::StartupReply(const uint8_t* p, int n) {
  SimDeviceData& d = *data_;
  const int code = p[0];
  SimBytes r = {static_cast<uint8_t>(code), StatusAck};
  switch (code) {
    case 0x80:
      Append(r, d.deviceName, sizeof d.deviceName);
      Append(r, d.versionA, 7);
      Append(r, d.versionB, 7);
      Append(r, d.versionC, 7);
      // Low byte first, so mode 'A' goes out as 0x41, 0x00.
      r.push_back(static_cast<uint8_t>(d.mode & 0xFF));
      r.push_back(static_cast<uint8_t>(d.mode >> 8));
      return r;
    case 0x81: Append(r, d.pageState, 5); return r;
    case 0x82: Append(r, d.eqGroups, 54); return r;
    case 0x83: Append(r, d.ctrlArrays, 32); return r;
    case 0x84: Append(r, d.general, 36); return r;
    case 0x85:
      Append(r, d.midiProgramMap, 256);
      Append(r, d.midiProgramTable, 256);
      return r;
    case 0x86:
      r.push_back(static_cast<uint8_t>(d.globalTempo & 0xFF));
      r.push_back(static_cast<uint8_t>(d.globalTempo >> 8));
      r.push_back(d.volPosition);
      r.push_back(d.pedalSetting[0]);
      r.push_back(d.pedalSetting[1]);
      return r;
    case 0x87: {
      if (n < 2) return {};
      int part = p[1];
      int idx = d.currentPreset;
      if (part < 1 || part > 8) return {};
      r.insert(r.end(), {static_cast<uint8_t>(idx), 0, static_cast<uint8_t>(part)});
      // Parts 1 .. 4 cut the record into 512-byte pieces, so it must hold at least 2048 bytes;
      // parts 5 .. 8 do the same for the merge data, part 6 starting at byte 512.
      if (part <= 4) {
        Append(r, reinterpret_cast<const uint8_t*>(&d.presets[idx]) + (part - 1) * 512, 512);
      } else {
        Append(r, d.merge[idx] + (part - 5) * 512, 512);
      }
      return r;
    }
    case 0x88: {
      if (n < 4) return {};
      int slot = p[1];
      int part = p[3];
      // Byte 2 of the request is not looked at. A bad slot or part gets no reply and is not
      // counted by Answer.
      if (slot >= kSimPresetCount || part < 1 || part > 8) return {};
      r.insert(r.end(), {static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(part), 0, 0, 0});
      if (part <= 4) {
        Append(r, reinterpret_cast<const uint8_t*>(&d.presets[slot]) + (part - 1) * 512, 512);
      } else {
        Append(r, d.merge[slot] + (part - 5) * 512, 512);
      }
      return r;
    }
    case 0x89: {
      if (n < 3) return {};
      int list = p[1];
      int part = p[2];
      r.insert(r.end(), {static_cast<uint8_t>(list), static_cast<uint8_t>(part)});
      // Room for 20 names of 25 bytes. The 11 drive names leave 225 zero bytes, and an unknown
      // list is answered with zeros throughout.
      SimBytes entries(500, 0);
      auto names = [&](const uint8_t (*src)[kSimSlotNameSize], int count) {
        for (int k = 0; k < count; ++k) std::memcpy(&entries[k * 25], src[k], 25);
      };
      if (list == 4) names(d.driveNames, 11);
      if (list == 5) names(d.ampNames, 20);
      if (list == 6) names(d.cabNames, 20);
      if (list == 8 && (part == 1 || part == 2)) {
        for (int k = 0; k < 25; ++k) {
          // Each part holds 25 entries of 20 bytes: a 16-byte name, the kind and three zeros. Part
          // 2 starts at slot index 25.
          int s = (part - 1) * 25 + k;
          std::memcpy(&entries[k * 20], d.toneCapNames[s], kSimToneCapNameSize);
          entries[k * 20 + 16] = d.toneCapKinds[s];
        }
      }
      Append(r, entries.data(), entries.size());
      return r;
    }
    case 0x8A: {
      if (n < 4) return {};
      int list = p[1], slot = p[2], part = p[3];
      r.insert(r.end(), {static_cast<uint8_t>(list), static_cast<uint8_t>(slot),
                         static_cast<uint8_t>(part)});
      SimBytes data(512, 0);
      // The slot counts from 1 here: slot 2, part 3 reads the second capture from byte 1024.
      // Anything out of range is still answered, with zeros.
      if (list == 8 && slot >= 1 && slot <= kSimToneCapSlots && part >= 1 && part <= 8) {
        std::memcpy(data.data(), d.toneCapData[slot - 1] + (part - 1) * 512, 512);
      }
      Append(r, data.data(), data.size());
      return r;
    }
    case 0x8B:
      for (uint16_t crc : d.toneCapCrcs) {
        r.push_back(static_cast<uint8_t>(crc & 0xFF));
        r.push_back(static_cast<uint8_t>(crc >> 8));
      }
      return r;
    case 0x8E:
      // The highest index is 254; a missing or larger one leaves the preset unchanged but is still
      // acknowledged.
      if (n >= 2 && p[1] < kSimPresetCount) d.currentPreset = p[1];
      return r;
    default:
      return {};
  }
}
