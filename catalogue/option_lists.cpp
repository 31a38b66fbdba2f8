// Texts of the option lists and name lists, entry 0 first. They are the
// unit's own texts and are kept exactly, case and spelling included.

#include "catalogue/option_lists.h"

// The array bounds come from option_lists.h. A surplus entry does not compile, but a missing one
// does: the texts after the gap move down one place and the last entry becomes an empty string.
// Where the index is a stored value, inserting or reordering texts changes what existing data
// shows.
const std::u16string g_SynthWaveformNames[kSynthWaveformNameCount] = {
    u"Sin",
    u"Saw",
    u"Tri",
    u"Sqr",
    u"Imp",
};

const std::u16string g_SynthFilterNames[kSynthFilterNameCount] = {
    u"Off",
    u"Lp",
    u"Hp",
    u"Bp",
    u"Pk",
};

const std::u16string g_SynthModeNames[kSynthModeNameCount] = {
    u"Static",
    u"Touch",
    u"LFO",
};

const std::u16string g_WahCurveNames[kWahCurveNameCount] = {
    u"Trig",
    u"Sine",
    u"Step",
    u"Rand",
};

const std::u16string g_WahDirectionNames[kWahDirectionNameCount] = {
    u"Lo to Hi",
    u"Hi to Lo",
};

const std::u16string g_MonoStereoNames[kMonoStereoNameCount] = {
    u"Mono",
    u"Stereo",
};

const std::u16string g_AmpModeNames[kAmpModeNameCount] = {
    u"Original",
    u"Distinct",
};

// The usable choices have to stay in front, at 0 .. 11, because a drop-down offers a leading run
// of kAmpTubeOffered entries and cannot skip one in the middle.
const std::u16string g_AmpTubeNames[kAmpTubeNameCount] = {
    u"Off",
    u"Normal EL34",
    u"Normal EL84",
    u"Normal 6L6",
    u"Normal 6V6",
    u"Doctor3 EL84",
    u"Badger EL34",
    u"UK Gold EL34",
    u"Cali 6L6",
    u"US DLX 6L6",
    u"JJ EL84",
    u"Baby bomb",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
    u"Empty",
};

// The number inside each text is one above its index: value 0 shows "01:SM57" and value 20 shows
// "21:C535".
const std::u16string g_MicNames[kMicNameCount] = {
    u"01:SM57",
    u"02:SM7A",
    u"03:U47",
    u"04:U87",
    u"05:M143",
    u"06:M147",
    u"07:KM184",
    u"08:NT1",
    u"09:NT2",
    u"10:NTV",
    u"11:MD421",
    u"12:MD441",
    u"13:E609",
    u"14:E835",
    u"15:MXL2001",
    u"16:MXL2003",
    u"17:C3000",
    u"18:C4000B",
    u"19:C414",
    u"20:D112",
    u"21:C535",
};

// "2048" must stay last, since CabPointsOffered withdraws it by shortening the list from the end.
const std::u16string g_CabPointsNames[kCabPointsNameCount] = {
    u"512",
    u"1024",
    u"2048",
};

const std::u16string g_LearningModeNames[kLearningModeNameCount] = {
    u"Learning:Guit",
    u"Learning:Amp&Stomp",
    u"Learning:IR",
};

const std::u16string g_DelayTrailNames[kDelayTrailNameCount] = {
    u"Off",
    u"On",
};

const std::u16string g_ReverbTrailNames[kReverbTrailNameCount] = {
    u"Off",
    u"On",
};

const std::u16string g_ReverbQualityNames[kReverbQualityNameCount] = {
    u"Standard",
    u"High",
};

const std::u16string g_VolCurveNames[kVolCurveNameCount] = {
    u"log",
    u"Linear",
    u"exponential",
};

const std::u16string g_LoopModeNames[kLoopModeNameCount] = {
    u"Serial",
    u"Parallel",
};

const std::u16string g_MonoStereoAutoNames[kMonoStereoAutoNameCount] = {
    u"Mono",
    u"Stereo",
    u"Auto",
};

const std::u16string g_CtrlNames[kCtrlNameCount] = {
    u"CTRL1",
    u"CTRL2",
    u"CTRL3",
    u"CTRL4",
    u"CTRLA",
    u"CTRLB",
    u"CTRLC",
    u"CTRLD",
};

const std::u16string g_FootswitchFunctionNames[kFootswitchFunctionNameCount] = {
    u"NA",
    u"SUB-PATCH",
    u"ON/OFF",
    u"TAP TEMPO",
    u"TUNER",
    u"LOOPER",
    u"MUTE",
    u"EXT CTRL1",
    u"EXT CTRL2",
};

// TargetVol (14) falls on the first of the empty entries, so its text looks the same as that of a
// target out of range.
const std::u16string g_AssignTargetModuleNames[kAssignTargetModuleNameCount] = {
    u"NA",
    u"COMP",
    u"WAH",
    u"FXA",
    u"DS/OD",
    u"AMP",
    u"CAB",
    u"NS",
    u"TONE CAP",
    u"EQ",
    u"FXB",
    u"DELAY",
    u"REVERB",
    u"FXLOOP",
    u"",
    u"",
};

const std::u16string g_DigitNames[kDigitNameCount] = {
    u"0",
    u"1",
    u"2",
    u"3",
    u"4",
    u"5",
    u"6",
    u"7",
};

const std::u16string g_OutputSelectNames2[kOutputSelect2NameCount] = {
    u"1:Headphones&Output",
    u"2:Xlr",
};

const std::u16string g_OutputRoutingNames[kOutputRoutingNameCount] = {
    u"Dry/Effect",
    u"Effect/Dry",
    u"Dry/Dry",
    u"Effect/Effect",
};

const std::u16string g_OutputSelectNames[kOutputSelectNameCount] = {
    u"1:Headphones&Output",
    u"2:XLR",
    u"",
};

const std::u16string g_MidiChannelNames[kMidiChannelNameCount] = {
    u"1",
    u"2",
    u"3",
    u"4",
    u"5",
    u"6",
    u"7",
    u"8",
    u"9",
    u"10",
    u"11",
    u"12",
    u"13",
    u"14",
    u"15",
    u"16",
    u"Omni",
};

// Differs from g_MidiChannelNames in entry 16 alone. In both lists the index is one below the
// channel shown, so value 9 reads "10".
const std::u16string g_MidiChannelNames2[kMidiChannel2NameCount] = {
    u"1",
    u"2",
    u"3",
    u"4",
    u"5",
    u"6",
    u"7",
    u"8",
    u"9",
    u"10",
    u"11",
    u"12",
    u"13",
    u"14",
    u"15",
    u"16",
    u"017",
};

// The readers below return references, so their empty result needs static storage; a local string
// would be gone before the caller read it.
static const std::u16string s_EmptyOption;

// The result refers to the list's own entry or to s_EmptyOption; nothing is copied. `count` must
// not exceed the array's real size, which cannot be checked through the pointer.
const std::u16string& OptionText(const std::u16string* list, int count, int value) {
  if (list == nullptr || value < 0 || value >= count) return s_EmptyOption;
  return list[value];
}

int LowerToOffered(int value, int offered) {
  // With 12 rows a value of 15 becomes 11. The test for offered > 0 keeps an empty drop-down from
  // turning a value into -1. Negative values pass through unchanged, so a caller still needs a
  // bounded read.
  if (offered > 0 && value > offered - 1) return offered - 1;
  return value;
}

int CabPointsOffered(int delayReverbSwitchState) {
  return delayReverbSwitchState == 0 ? kCabPointsOffered : kCabPointsOffered - 1;
}

const std::u16string& GlobalEqOutputText(int eqOutput) {
  // The bound is the offered count, not the array size, so the blank third entry is not reached.
  // Testing before the subtraction keeps 0 from becoming index -1.
  if (eqOutput < 1 || eqOutput > kOutputSelectOffered) return s_EmptyOption;
  return g_OutputSelectNames[eqOutput - 1];
}

const std::u16string& AssignTargetModuleText(int target) {
  return OptionText(g_AssignTargetModuleNames, kAssignTargetModuleNameCount, target);
}
