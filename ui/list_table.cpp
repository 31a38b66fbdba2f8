// The list table: every drop-down list of the main window with the rows it
// offers, its item texts and what it edits. Rectangles come from
// g_ListRects (ui/layout_tables.cpp).
#include <cstddef>

#include "catalogue/model_catalogue.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "link/link_ui_state.h"
#include "ui/drop_down_list.h"

// list, rows offered, texts, size of the text array, target, module, index
const ListTableEntry g_ListTable[kListTableCount] = {
    {1, 10, g_CompModelNames, kCompModelCount, ListTargetModelByte, ModuleComp, 0},
    {2, 10, g_WahModelNames, kWahModelCount, ListTargetModelByte, ModuleWah, 0},
    {3, 40, g_FxModelNames, kFxModelCount, ListTargetModelByte, ModuleFxA, 0},
    {4, 31, g_DriveModelNames, kDriveModelCount, ListTargetModelByte, ModuleDsOd, 0},
    {5, 108, g_AmpModelNames, kAmpModelCount, ListTargetModelByte, ModuleAmp, 0},
    {6, 63, g_CabModelNames, kCabModelCount, ListTargetModelByte, ModuleCab, 0},
    {7, 3, g_NsModelNames, kNsModelCount, ListTargetModelByte, ModuleNs, 0},
    {8, 50, g_ToneCapSlotNames, kToneCapSlotCount, ListTargetModelByte, ModuleToneCap, 0},
    {9, 8, g_EqModelNames, kEqModelCount, ListTargetModelByte, ModuleEq, 0},
    {10, 35, g_FxBModelNames, kFxBModelCount, ListTargetModelByte, ModuleFxB, 0},
    {11, 14, g_DelayModelNames, kDelayModelCount, ListTargetModelByte, ModuleDelay, 0},
    {12, 11, g_ReverbModelNames, kReverbModelCount, ListTargetModelByte, ModuleReverb, 0},
    {14, 21, g_MicNames, kMicNameCount, ListTargetModuleWord, ModuleCab, 0},
    {15, 21, g_MicNames, kMicNameCount, ListTargetModuleWord, ModuleCab, 3},
    {16, 5, g_SynthWaveformNames, kSynthWaveformNameCount, ListTargetModuleWord, ModuleSynth, 0},
    {17, 3, g_SynthModeNames, kSynthModeNameCount, ListTargetModuleWord, ModuleSynth, 5},
    {18, 5, g_SynthFilterNames, kSynthFilterNameCount, ListTargetModuleWord, ModuleSynth, 4},
    {19, 12, g_AmpTubeNames, kAmpTubeNameCount, ListTargetModuleWord, ModuleAmp, 5},
    {20, 2, g_AmpModeNames, kAmpModeNameCount, ListTargetModuleWord, ModuleAmp, 4},
    {21, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleDelay, 10},
    {22, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleDelay, 16},
    {23, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleDelay, 3},
    {24, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {25, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {26, 3, g_LearningModeNames, kLearningModeNameCount, ListTargetModuleWord, ModuleToneCap, 5},
    {27, 4, g_WahCurveNames, kWahCurveNameCount, ListTargetModuleWord, ModuleWah, 4},
    {28, 2, g_WahDirectionNames, kWahDirectionNameCount, ListTargetModuleWord, ModuleWah, 4},
    {29, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxA, 3},
    {30, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxA, 3},
    {31, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxA, 4},
    {32, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxA, 4},
    {33, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxA, 7},
    {34, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxB, 3},
    {35, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxB, 3},
    {36, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxB, 4},
    {37, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxB, 4},
    {38, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleFxB, 7},
    {39, 3, g_VolCurveNames, kVolCurveNameCount, ListTargetModuleWord, ModuleVol, 3},
    {40, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 5},
    {41, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 7},
    {42, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 5},
    {43, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 7},
    {44, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 5},
    {45, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 7},
    {46, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 9},
    {47, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 11},
    {48, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 9},
    {49, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 11},
    {50, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 5},
    {51, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 7},
    {52, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 6},
    {53, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {54, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 7},
    {55, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 9},
    {56, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {57, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 10},
    {58, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 6},
    {59, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {60, 2, g_MonoStereoNames, kMonoStereoNameCount, ListTargetModuleWord, ModuleReverb, 9},
    {61, 2, g_ReverbQualityNames, kReverbQualityNameCount, ListTargetModuleWord, ModuleReverb, 11},
    {62, 2, g_OutputSelectNames2, kOutputSelect2NameCount, ListTargetSystemByte, ModuleNone, 548},
    {63, 4, g_OutputRoutingNames, kOutputRoutingNameCount, ListTargetSystemByte, ModuleNone, 2},
    {64, 2, g_OutputSelectNames, kOutputSelectNameCount, ListTargetOutputByte, ModuleNone, 0},
    {65, 2, g_LoopModeNames, kLoopModeNameCount, ListTargetFxLoopWord, ModuleFxLoop, 8},
    {66, 3, g_MonoStereoAutoNames, kMonoStereoAutoNameCount, ListTargetFxLoopWord, ModuleFxLoop, 10},
    {67, 3, g_CabPointsNames, kCabPointsNameCount, ListTargetModuleWord, ModuleCab, 10},
    {68, 2, g_ReverbTrailNames, kReverbTrailNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {69, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 4},
    {70, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 4},
    {71, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 5},
    {72, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 4},
    {73, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {74, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {75, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {76, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 12},
    {77, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 18},
    {78, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 5},
    {79, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {80, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 8},
    {81, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 8},
    {82, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 8},
    {83, 17, g_MidiChannelNames, kMidiChannelNameCount, ListTargetSystemByte, ModuleNone, 31},
    {84, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {85, 3, g_CabPointsNames, kCabPointsNameCount, ListTargetModuleWord, ModuleCab, 10},
    {86, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 17},
    {87, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 18},
    {88, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 19},
    {89, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 20},
    {90, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 21},
    {91, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 22},
    {92, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 23},
    {93, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 24},
    {94, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 25},
    {95, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 26},
    {96, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 27},
    {97, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 28},
    {98, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 29},
    {99, 8, g_DigitNames, kDigitNameCount, ListTargetSystemByte, ModuleNone, 30},
    {100, 8, g_DigitNames, kDigitNameCount, ListTargetCtrlColour, ModuleNone, 0},
    {101, 16, g_MidiChannelNames2, kMidiChannel2NameCount, ListTargetSystemByte, ModuleNone, 34},
    {102, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 0},
    {103, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 1},
    {104, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 2},
    {105, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 3},
    {106, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 4},
    {107, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 5},
    {108, 14, g_AssignTargetModuleNames, kAssignTargetModuleNameCount, ListTargetCtrlModule, ModuleNone, 6},
    {109, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 5},
    {110, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 5},
    {111, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {112, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 5},
    {113, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 7},
    {114, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 7},
    {115, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleDelay, 6},
    {116, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {117, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {118, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 8},
    {119, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 12},
    {120, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 9},
    {121, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 10},
    {122, 2, g_DelayTrailNames, kDelayTrailNameCount, ListTargetModuleWord, ModuleReverb, 11},
    {123, 2, g_CabPointsNames, kCabPointsNameCount, ListTargetModuleWord, ModuleCab, 10},
    {124, 2, g_CabPointsNames, kCabPointsNameCount, ListTargetModuleWord, ModuleCab, 10},
    {125, 50, g_ToneCapSlotNames, kToneCapSlotCount, ListTargetStagingToneCap, ModuleNone, 0},
};

namespace {

// DrawModuleView and the SynthVoicePage condition in ui/module_view.cpp read the same entry of
// g_PanelPages by its plain index 10, so a new index has to be changed in both files.
constexpr int kSynthVoicePage = 10;   // g_PanelPages entry of the SYNTH panel
// ui/module_view.cpp keeps the same 3 as kSynthPagesCommon and draws no highlight for the voice
// selectors on that page. Here the same page makes the voice lists resolve to no word, so the two
// constants have to change together.
constexpr int kSynthVoiceCount = 3;   // page 3 is the common page
// Lists 16 to 18 are the only rows of the table that edit ModuleSynth, and they are numbered
// without a gap. ListWordTarget relies on that: it picks the voice lists by this range and not by
// their module.
constexpr int kSynthFirstList = 16;
constexpr int kSynthLastList = 18;
// The only system list whose byte depends on a setting at run time; the other system rows use
// their index as it stands.
constexpr int kRoutingList = 63;
// The only list whose stored byte counts from 1 while its rows count from 0; ListShownValue makes
// up the difference.
constexpr int kGlobalEqOutputList = 64;

// Reads the global once, so the value tested is the value returned. Both callers index arrays by
// switch with the result, so each has to turn away -1 first.
int SelectedCtrlSwitch() {
  int s = g_SelectedCtrlSwitch;
  return s >= 0 && s < kCtrlSwitchCount ? s : -1;
}

}  // namespace

// Finds the row of a list by arithmetic, not by a search, so g_ListTable has to stay sorted by
// list number with 13 as its only gap. Both target functions and ListShownValue start here and
// take null to mean that there is no such list.
const ListTableEntry* ListTableOf(int list) {
  // These bounds have to hold before the table is indexed. A list added after 125 needs the upper
  // limit raised along with its row, or it stays unknown here.
  if (list < 1 || list > 125 || list == 13) return nullptr;
  // Up to list 12 the row is the number less one; from 14 on the missing 13 shifts it by one more.
  // List 12 takes row 11, list 14 row 12 and list 125 row 123.
  const ListTableEntry* e = &g_ListTable[list < 13 ? list - 1 : list - 2];
  // Catches a table whose order no longer fits the arithmetic: a misplaced row gives null instead
  // of letting a list edit the value of another one.
  return e->list == list ? e : nullptr;
}

// Resolves the 16-bit value a list edits, as a pointer into g_EditPreset itself, so a write
// through it changes the edited preset. Null covers an unknown list, a list that edits a byte, a
// module without a record and the common SYNTH page. The SYNTH result depends on the page shown at
// the time of the call, so ask again after a page change rather than keep the pointer.
uint16_t* ListWordTarget(int list) {
  const ListTableEntry* e = ListTableOf(list);
  if (!e) return nullptr;
  switch (e->target) {
    case ListTargetModuleWord: {
      ModuleRecord* record = ModuleRecordOf(&g_EditPreset, e->module);
      if (!record) return nullptr;
      int word = e->index;
      if (list >= kSynthFirstList && list <= kSynthLastList) {
        // The table holds the word numbers of the first voice only. Each further voice lies 10
        // words on, so list 18 (index 4) edits word 4, 14 or 24 for voice 0, 1 or 2. On the common
        // page no voice is chosen and the result is null.
        int voice = g_PanelPages[kSynthVoicePage];
        if (voice < 0 || voice >= kSynthVoiceCount) return nullptr;
        word += 10 * voice;
      }
      // The word number is not checked against the size of the array, so the table rows have to
      // keep within it. The highest one reached is 25, by list 17 on the third voice (5 + 20).
      return &record->words[word];
    }
    case ListTargetFxLoopWord:
      // The index only chooses between two named fields here and is no offset into the record: 8
      // (list 65) is the loop mode, and any other value, such as the 10 of list 66, is the output
      // mode. A third FX loop list would need a case of its own.
      return e->index == 8 ? &g_EditPreset.fxLoop.loopMode : &g_EditPreset.fxLoop.outputMode;
    default:
      return nullptr;
  }
}

// The counterpart of ListWordTarget for lists that edit a single byte. No target kind is handled
// by both functions, so at most one of them gives a pointer for a list. The pointers lead into
// different global records: the edited preset, the staging preset, and the system, output and CTRL
// settings.
uint8_t* ListByteTarget(int list) {
  const ListTableEntry* e = ListTableOf(list);
  if (!e) return nullptr;
  switch (e->target) {
    case ListTargetModelByte: {
      ModuleRecord* record = ModuleRecordOf(&g_EditPreset, e->module);
      return record ? &record->model : nullptr;
    }
    case ListTargetSystemByte: {
      // System rows hold byte offsets from the start of SystemSettings, so moving a field in that
      // struct means correcting the indexes in g_ListTable too.
      uint8_t* bytes = reinterpret_cast<uint8_t*>(&g_SystemSettings);
      int offset = e->index;
      if (list == kRoutingList) {
        // The routing byte of the shown output; an output byte the unit
        // sent out of range counts as output 2, as the page shows it.
        int output = g_SystemSettings.systemOutput > 1 ? 1 : g_SystemSettings.systemOutput;
        // The routing bytes of the two outputs lie 3 apart, starting from index 2 of the table:
        // output 0 edits byte 2 and output 1 edits byte 5. An output byte of 7 has been cut to 1
        // above and edits byte 5 as well.
        offset += 3 * output;
      }
      // Tested after the routing step, so the limit holds for the final offset and not just for
      // the table index.
      if (offset < 0 || offset >= static_cast<int>(sizeof(SystemSettings))) return nullptr;
      return bytes + offset;
    }
    case ListTargetOutputByte:
      return &g_OutputSettings.eqOutput;
    case ListTargetCtrlColour: {
      int s = SelectedCtrlSwitch();
      if (s < 0) return nullptr;
      // The source of the selected switch decides which record owns its colour: 0 means the edited
      // preset, 1 the CTRL settings. With any other source there is no colour to edit and the list
      // has no target.
      if (g_CtrlSettings.switchSource[s] == 0) return &g_EditPreset.ctrl.switchColour[s];
      if (g_CtrlSettings.switchSource[s] == 1) return &g_CtrlSettings.switchColour[s];
      return nullptr;
    }
    // Lists 102 to 108 carry indexes 0 to 6, one for each slot in the module list of the selected
    // switch: with switch s selected, list 104 edits moduleList[s][2].
    case ListTargetCtrlModule: {
      int s = SelectedCtrlSwitch();
      if (s < 0 || e->index < 0 || e->index >= kCtrlModuleListSize) return nullptr;
      return &g_EditPreset.ctrl.moduleList[s][e->index];
    }
    case ListTargetStagingToneCap: {
      // The module is named here because the table row has ModuleNone. This list has the same
      // texts as list 8 but writes to g_StagingPreset, so the edited preset keeps its model.
      ModuleRecord* record = ModuleRecordOf(&g_StagingPreset, ModuleToneCap);
      return record ? &record->model : nullptr;
    }
    default:
      return nullptr;
  }
}

// Turns a stored value into the row it stands for. Most lists store the row number itself and get
// it back unchanged, and so does an unknown list. The result is not limited to the number of rows
// offered, so check it before using it as an index into the texts.
int ListShownValue(int list, int stored) {
  const ListTableEntry* e = ListTableOf(list);
  if (!e) return stored;
  // Stored 1 and 2 become rows 0 and 1. A stored 0 gives -1, which is no row.
  if (list == kGlobalEqOutputList) return stored - 1;
  if (e->target == ListTargetCtrlModule) {
    // Module numbers start at 1 and rows at 0, so a stored 1 shows row 0 and a stored 14 shows row
    // 13.
    if (stored >= 1 && stored <= 14) return stored - 1;
    // The FX loop takes row 13, the last of the 14 rows offered, whatever its module number is.
    // Any value matched by neither test falls through and is returned as stored.
    if (stored == ModuleFxLoop) return 13;
  }
  return stored;
}
