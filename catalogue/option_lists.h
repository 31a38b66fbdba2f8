#pragma once

// Option lists and name lists: the texts of parameter words and settings
// bytes that hold an index into a short list of choices, and the other fixed
// name lists of the pages. Entry i is the text of stored value i unless said
// otherwise. A drop-down offers the leading entries of a list up to its
// Offered count; a stored value above the last offered index is lowered to
// it when the list opens (LowerToOffered).
//
// The lists are filled during static construction and never change; any
// thread may read them. Code in other files must not read them from its own
// static initialisers.

#include <string>

// ---- sizes and offered counts ------------------------------------------------

constexpr int kSynthWaveformNameCount = 5, kSynthWaveformOffered = 5;
constexpr int kSynthFilterNameCount = 5, kSynthFilterOffered = 5;
constexpr int kSynthModeNameCount = 3, kSynthModeOffered = 3;
constexpr int kWahCurveNameCount = 4, kWahCurveOffered = 4;
constexpr int kWahDirectionNameCount = 2, kWahDirectionOffered = 2;
constexpr int kMonoStereoNameCount = 2, kMonoStereoOffered = 2;
constexpr int kAmpModeNameCount = 2, kAmpModeOffered = 2;
constexpr int kAmpTubeNameCount = 22, kAmpTubeOffered = 12;  // 10 "Empty" never offered
constexpr int kMicNameCount = 21, kMicOffered = 21;
constexpr int kCabPointsNameCount = 3, kCabPointsOffered = 3;  // see CabPointsOffered
constexpr int kLearningModeNameCount = 3, kLearningModeOffered = 3;
constexpr int kDelayTrailNameCount = 2, kDelayTrailOffered = 2;
constexpr int kReverbTrailNameCount = 2, kReverbTrailOffered = 2;
constexpr int kReverbQualityNameCount = 2, kReverbQualityOffered = 2;
constexpr int kVolCurveNameCount = 3, kVolCurveOffered = 3;
constexpr int kLoopModeNameCount = 2, kLoopModeOffered = 2;
constexpr int kMonoStereoAutoNameCount = 3, kMonoStereoAutoOffered = 3;

constexpr int kCtrlNameCount = 8;
constexpr int kFootswitchFunctionNameCount = 9;
constexpr int kAssignTargetModuleNameCount = 16;
constexpr int kDigitNameCount = 8, kDigitOffered = 8;

constexpr int kOutputSelect2NameCount = 2, kOutputSelect2Offered = 2;
constexpr int kOutputRoutingNameCount = 4, kOutputRoutingOffered = 4;
constexpr int kOutputSelectNameCount = 3, kOutputSelectOffered = 2;  // value v shows entry v - 1

constexpr int kMidiChannelNameCount = 17, kMidiChannelOffered = 17;    // tab 690, "Omni" offered
constexpr int kMidiChannel2NameCount = 17, kMidiChannel2Offered = 16;  // tab 689, "017" never offered

// ---- option lists of module parameters ------------------------------------------

extern const std::u16string g_SynthWaveformNames[kSynthWaveformNameCount];  // SYNTH words 0, 10, 20
extern const std::u16string g_SynthFilterNames[kSynthFilterNameCount];      // SYNTH words 4, 14, 24
extern const std::u16string g_SynthModeNames[kSynthModeNameCount];          // SYNTH words 5, 15, 25
extern const std::u16string g_WahCurveNames[kWahCurveNameCount];            // WAH model 6 word 4
extern const std::u16string g_WahDirectionNames[kWahDirectionNameCount];    // WAH model 7 word 4
extern const std::u16string g_MonoStereoNames[kMonoStereoNameCount];        // Output Mode words
extern const std::u16string g_AmpModeNames[kAmpModeNameCount];              // AMP word 4
extern const std::u16string g_AmpTubeNames[kAmpTubeNameCount];              // AMP word 5
extern const std::u16string g_MicNames[kMicNameCount];                      // CAB words 0 and 3
extern const std::u16string g_CabPointsNames[kCabPointsNameCount];          // CAB word 10
extern const std::u16string g_LearningModeNames[kLearningModeNameCount];    // TONE CAP word 5
extern const std::u16string g_DelayTrailNames[kDelayTrailNameCount];        // DELAY/REVERB switches
extern const std::u16string g_ReverbTrailNames[kReverbTrailNameCount];      // REVERB switches
extern const std::u16string g_ReverbQualityNames[kReverbQualityNameCount];  // REVERB Quality
extern const std::u16string g_VolCurveNames[kVolCurveNameCount];            // VOL word 3
extern const std::u16string g_LoopModeNames[kLoopModeNameCount];            // FxLoopRecord offset 8
extern const std::u16string g_MonoStereoAutoNames[kMonoStereoAutoNameCount];  // FxLoopRecord offset 10

// ---- CTRL page ------------------------------------------------------------------

extern const std::u16string g_CtrlNames[kCtrlNameCount];  // "CTRL1" .. "CTRLD"
extern const std::u16string g_FootswitchFunctionNames[kFootswitchFunctionNameCount];  // codes 0 .. 8
// By AssignTarget: "NA", "COMP" .. "REVERB", "FXLOOP", then two empty entries.
extern const std::u16string g_AssignTargetModuleNames[kAssignTargetModuleNameCount];
// Item texts of the colour lists ("0" .. "7"); the rows draw swatches instead.
extern const std::u16string g_DigitNames[kDigitNameCount];

// ---- SYSTEM and GLOBAL EQ pages ---------------------------------------------------

extern const std::u16string g_OutputSelectNames2[kOutputSelect2NameCount];    // SYSTEM, value 0 .. 1
extern const std::u16string g_OutputRoutingNames[kOutputRoutingNameCount];    // SYSTEM routing
extern const std::u16string g_OutputSelectNames[kOutputSelectNameCount];      // GLOBAL EQ, value 1 .. 2

// ---- MIDI page ------------------------------------------------------------------------

extern const std::u16string g_MidiChannelNames[kMidiChannelNameCount];    // "1" .. "16", "Omni"
extern const std::u16string g_MidiChannelNames2[kMidiChannel2NameCount];  // "1" .. "16", "017"

// ---- bounded readers ---------------------------------------------------------------------

// Entry `value` of a list of `count` entries; an empty string for a value
// outside 0 .. count - 1 (or a null list).
const std::u16string& OptionText(const std::u16string* list, int count, int value);

// A stored value as a drop-down with `offered` rows takes it when it opens:
// a value above offered - 1 becomes offered - 1; anything else stays.
int LowerToOffered(int value, int offered);

// Rows of the CAB Points drop-down: all three while g_DelayReverbSwitchState
// is 0, only "512" and "1024" otherwise.
int CabPointsOffered(int delayReverbSwitchState);

// The GLOBAL EQ page's output text: stored value v (1 or 2) shows entry
// v - 1 of g_OutputSelectNames; empty for any other value.
const std::u16string& GlobalEqOutputText(int eqOutput);

// Entry of g_AssignTargetModuleNames for a target; empty outside 0 .. 15.
const std::u16string& AssignTargetModuleText(int target);
