/*
 * Expands two lists of module and model groups into flat name, knob, count and default tables,
 * then serves bounded lookups over them. BuildParamTables fills the name tables first, checks the
 * defaults against the resulting counts, then copies FX A's shared models to FX B, and last
 * patches the rows of FX LOOP and the empty row after it; later steps read what earlier ones
 * wrote, so this order matters. The public references are views of one store. After the build only
 * UpdateSynthFilterNames changes it, by swapping three SYNTH caption pointers, so lookups made
 * before and after that call can differ.
 */
#include "catalogue/param_tables.h"

#include <initializer_list>

#include "catalogue/module_ids.h"

// The catalogue is written as one entry per module and model group below and
// expanded into the five flat tables at compile time. The expansion checks
// every entry (stated name count, stated knob count, excluded names present,
// default list as long as the name list, no cell filled twice); a mistake
// stops the build.

namespace {

// The tables are built during constant evaluation, where a failed check
// (the throw) stops the build.
constexpr void Require(bool consistent) {
  // Throwing is not allowed in a constant expression, so a false condition makes the initializer
  // of the table invalid and the compiler rejects it. When the condition holds, the throw is never
  // evaluated and costs nothing.
  if (!consistent) throw "inconsistent parameter catalogue entry";
}

// A short list of names, built from a braced list.
struct NameList {
  // Holds pointers only, so the texts must outlive the list; the string literals used here do.
  // Slots from n on stay null, unlike the finished tables, so loops over v have to stop at n.
  const char16_t* v[kMaxParams] = {};
  int n = 0;
  // Not explicit, so a plain braced list inside a group entry converts to it. An empty pair of
  // braces gives n = 0, which is how a group says that no name is left out of its knob list.
  constexpr NameList(std::initializer_list<const char16_t*> names) {
    for (const char16_t* s : names) {
      // Tested before the write, so a 41st name stops the build instead of landing past the array.
      Require(n < kMaxParams);
      v[n++] = s;
    }
  }
};

// A short list of default words, built from a braced list.
struct WordList {
  // Slots from n on are 0, the same value as a parameter without a default, so only n tells a
  // stated 0 from an absent word. A trailing 0 such as the one for "Trail" must therefore still be
  // written out.
  int32_t v[kMaxParams] = {};
  int n = 0;
  constexpr WordList(std::initializer_list<int32_t> words) {
    for (int32_t w : words) {
      Require(n < kMaxParams);
      v[n++] = w;
    }
  }
};

// The parameters of one or more models of a row. `models` lists model slots
// and ranges ("5-7, 10, 11"). The knob list is `names` without `notKnob`.
struct NameGroup {
  // Zero-based table row, one less than the module id for SYNTH to REVERB.
  int row;
  const char* models;
  // Stated number of names, checked against names.n so that a name dropped or added by accident is
  // noticed.
  int count;
  // Stated number of assignable names; it must equal count minus the number of names in notKnob.
  int knobCount;
  // The position in this list is the parameter index and so the word of the module record. Moving
  // a name relabels that word, and the matching default list has to move with it.
  NameList names;
  // Each entry must match a text in names exactly, capitals included. DELAY model 7 spells "OutPut
  // Mode" in both lists, while model 8 spells "Output Mode" in both.
  NameList notKnob;
};

// Default words for one or more models of a row, in the order of the names. The models may be
// grouped differently from the name groups as long as the list lengths agree: the FX A entry
// "5-11, 17-21" spans three name groups, each with four names.
struct DefaultGroup {
  int row;
  const char* models;
  WordList words;
};

// Table rows are derived from module ids by subtracting 1. FX LOOP and the empty row are written
// as plain numbers because they do not follow from an id here; ParamRowOfModule maps FX LOOP
// separately.
constexpr int kSynth = ModuleSynth - 1;
constexpr int kComp = ModuleComp - 1;
constexpr int kWah = ModuleWah - 1;
constexpr int kFxA = ModuleFxA - 1;
constexpr int kDsOd = ModuleDsOd - 1;
constexpr int kAmp = ModuleAmp - 1;
constexpr int kCab = ModuleCab - 1;
constexpr int kNs = ModuleNs - 1;
constexpr int kToneCap = ModuleToneCap - 1;
constexpr int kEq = ModuleEq - 1;
constexpr int kFxB = ModuleFxB - 1;
constexpr int kDelay = ModuleDelay - 1;
constexpr int kReverb = ModuleReverb - 1;
constexpr int kFxLoop = 13;
constexpr int kEmptyRow = 14;

// FX B shares FX A's models 0 .. 34; 35 .. 39 are FX A's drives.
constexpr int kSharedFxModels = 35;

// WAH model 6 shows how an entry reads: six names, one of them ("Curve") left out, so the stated
// counts are 6 and 5. A change to the length of a name list needs the stated counts here and, for
// modules with defaults, the word list below changed together. Two groups of one row may not claim
// the same model.
constexpr NameGroup kNameGroups[] = {
    {kSynth, "0", 32, 23,
     {u"Waveform1", u"Pitch1", u"Attack1", u"Level1", u"Filter1", u"Mode1", u"Fc1", u"Reso1",
      u"Pattern1", u"Arp Speed1", u"Waveform2", u"Pitch2", u"Attack2", u"Level2", u"Filter2",
      u"Mode2", u"Fc2", u"Reso2", u"Pattern2", u"Arp Speed2", u"Waveform3", u"Pitch3",
      u"Attack3", u"Level3", u"Filter3", u"Mode3", u"Fc3", u"Reso3", u"Pattern3", u"Arp Speed3",
      u"Thru Level", u"Effect out prot to"},
     {u"Waveform1", u"Filter1", u"Mode1", u"Waveform2", u"Filter2", u"Mode2", u"Waveform3",
      u"Filter3", u"Mode3"}},

    {kComp, "0, 1", 2, 2, {u"Sensitvity", u"Output"}, {}},
    {kComp, "2, 3", 4, 4, {u"Thresdold", u"Retio", u"Attack", u"Output"}, {}},
    {kComp, "4", 5, 5, {u"Comp", u"Low", u"High", u"Gain", u"Output"}, {}},
    {kComp, "5", 4, 4, {u"Peak Reduction", u"Gain", u"Mix", u"Output"}, {}},
    {kComp, "6", 6, 6, {u"Threshold", u"Ratio", u"Attack", u"Release", u"Mix", u"Output"}, {}},
    {kComp, "7", 10, 10,
     {u"Ratio", u"Attack", u"Release", u"Low Threshold", u"Low Gain", u"Mid Threshold",
      u"Mid Gain", u"High Threshold", u"High Gain", u"Output"},
     {}},
    {kComp, "8", 2, 2, {u"Threshold", u"Output"}, {}},
    {kComp, "9", 3, 3, {u"Sustain", u"Blend", u"Output"}, {}},

    {kWah, "0-2", 4, 4, {u"Position", u"Q", u"Peak", u"Output"}, {}},
    {kWah, "3", 5, 5, {u"Position", u"Low Fc", u"High Fc", u"Peak", u"Output"}, {}},
    {kWah, "4", 4, 4, {u"Position", u"Low Fc", u"High Fc", u"Output"}, {}},
    {kWah, "5", 7, 7, {u"Position", u"Low Fc", u"High Fc", u"Peak", u"Q", u"Mix", u"Output"}, {}},
    {kWah, "6", 6, 5, {u"Rate", u"Range", u"Peak", u"Q", u"Curve", u"Output"}, {u"Curve"}},
    {kWah, "7", 6, 5, {u"Attack", u"Sens", u"Peak", u"Q", u"Direction", u"Output"},
     {u"Direction"}},
    {kWah, "8, 9", 4, 4, {u"Rate", u"Range", u"Peak", u"Output"}, {}},

    {kFxA, "0", 4, 4, {u"Low", u"Mid", u"High", u"Output"}, {}},
    {kFxA, "1", 6, 6, {u"Low", u"Low Mid", u"Mid", u"High Mid", u"High", u"Output"}, {}},
    {kFxA, "2", 15, 15,
     {u"Freq1", u"Q1", u"Gain1", u"Freq2", u"Q2", u"Gain2", u"Freq3", u"Q3", u"Gain3", u"Fc4",
      u"Q4", u"Gain", u"Low Cut", u"High Cut", u"Output"},
     {}},
    {kFxA, "3", 2, 2, {u"Attack", u"Output"}, {}},
    {kFxA, "4", 6, 6, {u"Sub", u"Sub Tone", u"Upper", u"Upper Tone", u"Dry", u"Output"}, {}},
    {kFxA, "5-7, 10, 11, 17, 20, 21", 4, 4, {u"Rate", u"Tone", u"Depth", u"Output"}, {}},
    {kFxA, "8, 9", 4, 4, {u"Rate", u"Sweep", u"Resonance", u"Output"}, {}},
    {kFxA, "12, 13", 5, 5, {u"Rate", u"Feedback", u"Tone", u"Level", u"Output"}, {}},
    {kFxA, "14, 16", 6, 6, {u"Rate", u"Feedback", u"Delay", u"Tone", u"Level", u"Output"}, {}},
    {kFxA, "15", 5, 5, {u"Manual", u"Width", u"Speed", u"Intensity", u"Output"}, {}},
    {kFxA, "18, 19", 4, 4, {u"Speed", u"Intensity", u"Tone", u"Output"}, {}},
    {kFxA, "22, 23", 5, 4, {u"Rate", u"Tone", u"Level", u"Output Mode", u"Output"},
     {u"Output Mode"}},
    {kFxA, "24, 25", 6, 5, {u"Rate", u"Tone", u"Depth", u"Level", u"Output Mode", u"Output"},
     {u"Output Mode"}},
    {kFxA, "26", 9, 8,
     {u"Rete1", u"Depth1", u"Rate2", u"Depth2", u"Rate3", u"Depth3", u"Level", u"Output Mode",
      u"Output"},
     {u"Output Mode"}},
    {kFxA, "27", 4, 4, {u"Rate", u"Tone", u"Level", u"Output"}, {}},
    {kFxA, "28", 6, 6, {u"Time", u"Feedback", u"Mix", u"Low Cut", u"High Cut", u"Output"}, {}},
    {kFxA, "29", 4, 4, {u"Pitch", u"Tone", u"Level", u"Output"}, {}},
    {kFxA, "30", 5, 5, {u"Sample", u"Bit", u"Tone", u"Level", u"Output"}, {}},
    {kFxA, "31, 32", 5, 5, {u"Rate", u"Range", u"Level", u"Depth", u"Output"}, {}},
    {kFxA, "33", 6, 6, {u"Rate", u"Range", u"Q", u"Depth", u"Level", u"Output"}, {}},
    {kFxA, "34", 4, 4, {u"Pitch", u"Tone", u"Mix", u"Output"}, {}},
    {kFxA, "35-39", 3, 3, {u"Drive", u"Tone", u"Output"}, {}},

    // One parameter set for every model, kept at model slot 0.
    {kDsOd, "0", 5, 5, {u"Gain", u"Bass", u"Mid", u"Treble", u"Output"}, {}},
    {kAmp, "0", 10, 8,
     {u"Gain", u"Bass", u"Mid", u"Treble", u"Mode", u"Tube", u"Preamp Out", u"Presence",
      u"Bias", u"Master"},
     {u"Mode", u"Tube"}},
    {kCab, "0", 12, 9,
     {u"Mic1", u"Center1", u"Distance1", u"Mic2", u"Center2", u"Distance2", u"Low Cut",
      u"High Cut", u"Eariy Reflection", u"Output", u"Points", u"Mic1 Mic2"},
     {u"Mic1", u"Mic2", u"Points"}},

    {kNs, "0", 2, 2, {u"Threshold", u"Output"}, {}},
    {kNs, "1", 3, 3, {u"Threshold", u"Depth", u"Output"}, {}},
    {kNs, "2", 5, 5, {u"Attack", u"Release", u"Threshold", u"Damp", u"Output"}, {}},

    {kToneCap, "0", 4, 4, {u"Low", u"Mid", u"High", u"Output"}, {}},

    {kEq, "0", 4, 4, {u"Low", u"Mid", u"High", u"Output"}, {}},
    {kEq, "1", 6, 6, {u"100Hz", u"250Hz", u"630Hz", u"1.6KHz", u"4KHz", u"Output"}, {}},
    {kEq, "2", 6, 6, {u"80Hz", u"240Hz", u"750Hz", u"2.2KHz", u"6.6KHz", u"Output"}, {}},
    {kEq, "3", 6, 6, {u"62.5Hz", u"125Hz", u"500Hz", u"1KHz", u"4kKHz", u"Output"}, {}},
    {kEq, "4", 7, 7,
     {u"100Hz", u"200Hz", u"400Hz", u"800Hz", u"1.6KHz", u"3.2KHz", u"Output"}, {}},
    {kEq, "5", 11, 11,
     {u"31Hz", u"62Hz", u"126Hz", u"250Hz", u"500Hz", u"1KHz", u"2KHz", u"4KHz", u"8KHz",
      u"16KHz", u"Output"},
     {}},
    {kEq, "6", 7, 7,
     {u"Low Gain", u"Low Freq", u"Mid Gain", u"Mid Freq", u"High Gain", u"High Freq",
      u"Output"},
     {}},
    {kEq, "7", 18, 18,
     {u"Low Gain", u"Low Freq", u"Low Q", u"Low Mid Gain", u"Low Mid Freq", u"Low Mid Q",
      u"Mid Gain", u"Mid Freq", u"Mid Q", u"Mid Hi Gain", u"Mid Hi Freq", u"Mid Hi Q",
      u"High Gain", u"High Freq", u"High Q", u"Low Cut Freq", u"High Cut Freq", u"Output"},
     {}},

    {kDelay, "0, 1, 3", 6, 4,
     {u"Feedbeck", u"Mix", u"Time", u"Output", u"Tempo Sync", u"Trail"},
     {u"Tempo Sync", u"Trail"}},
    {kDelay, "2", 7, 5,
     {u"Feedbeck", u"Mix", u"Threshold", u"Time", u"Output", u"Tempo Sync", u"Trail"},
     {u"Tempo Sync", u"Trail"}},
    {kDelay, "4, 5", 8, 6,
     {u"Feedbeck", u"Mix", u"Time", u"Mod Rate", u"Mod Depth", u"Output", u"Tempo Sync",
      u"Trail"},
     {u"Tempo Sync", u"Trail"}},
    {kDelay, "6", 7, 6,
     {u"Feedbeck", u"Mix", u"Time", u"Low Cut", u"High Cut", u"Output", u"Tempo Sync"},
     {u"Tempo Sync"}},
    {kDelay, "7", 13, 11,
     {u"Feedbeck", u"Mix", u"Low Cut", u"High Cut", u"Time1", u"Pan1", u"Level1", u"Time2",
      u"Pan2", u"Level2", u"OutPut Mode", u"Output", u"Tempo Sync"},
     {u"OutPut Mode", u"Tempo Sync"}},
    {kDelay, "8", 19, 17,
     {u"Feedbeck", u"Mix", u"Low Cut", u"High Cut", u"Time1", u"Pan1", u"Level1", u"Time2",
      u"Pan2", u"Level2", u"Time3", u"Pan3", u"Level3", u"Time4", u"Pan4", u"Level4",
      u"Output Mode", u"Output", u"Tempo Sync"},
     {u"Output Mode", u"Tempo Sync"}},
    {kDelay, "9", 7, 4,
     {u"Feedbeck", u"Mix", u"Time", u"Output Mode", u"Output", u"Tempo Sync", u"Trail"},
     {u"Output Mode", u"Tempo Sync", u"Trail"}},
    {kDelay, "10", 7, 6,
     {u"Feedbeck", u"Mix", u"Time", u"Output", u"Bit", u"S-Rate", u"Tempo Sync"},
     {u"Tempo Sync"}},
    {kDelay, "11", 9, 7,
     {u"Feedbeck", u"Mix", u"Time", u"Mod Depth", u"Rate", u"Attack", u"Output Mode",
      u"Output", u"Tempo Sync"},
     {u"Output Mode", u"Tempo Sync"}},
    {kDelay, "12", 9, 8,
     {u"Feedbeck", u"Mix", u"Time", u"Gain", u"Fuzz lvl", u"Tone", u"Cab", u"Output",
      u"Tempo Sync"},
     {u"Tempo Sync"}},
    {kDelay, "13", 9, 7,
     {u"Feedbeck", u"Mix", u"Time", u"Mod Depth", u"Rate", u"Mod Output", u"Output Mode",
      u"Output", u"Tempo Sync"},
     {u"Output Mode", u"Tempo Sync"}},

    {kReverb, "0-2", 9, 6,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Output Mode", u"Output",
      u"Quality", u"Trail"},
     {u"Output Mode", u"Quality", u"Trail"}},
    {kReverb, "3", 12, 10,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Rate", u"Peak", u"Q",
      u"Filler Output", u"Output Mode", u"Output", u"Quality"},
     {u"Output Mode", u"Quality"}},
    {kReverb, "4", 13, 10,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Rate", u"Feedback",
      u"Mod Delay", u"Mod Output", u"Output Mode", u"Output", u"Quality", u"Trail"},
     {u"Output Mode", u"Quality", u"Trail"}},
    {kReverb, "5", 8, 6,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Output Mode", u"Output",
      u"Quality"},
     {u"Output Mode", u"Quality"}},
    {kReverb, "6", 10, 7,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Attack", u"Output Mode",
      u"Output", u"Quality", u"Trail"},
     {u"Output Mode", u"Quality", u"Trail"}},
    {kReverb, "7", 11, 8,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Spring Length",
      u"Spring Depth", u"Output Mode", u"Output", u"Quality", u"Trail"},
     {u"Output Mode", u"Quality", u"Trail"}},
    {kReverb, "8", 12, 9,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Rate", u"Depth",
      u"Mod Output", u"Output Mode", u"Output", u"Quality", u"Trail"},
     {u"Output Mode", u"Quality", u"Trail"}},
    {kReverb, "9", 9, 7,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Shimmer", u"Output Mode",
      u"Output", u"Quality"},
     {u"Output Mode", u"Quality"}},
    {kReverb, "10", 12, 9,
     {u"Pre Delay", u"Delay", u"Low Cut", u"High Cut", u"Mix", u"Gain", u"Dist lvl", u"Tone",
      u"Cab", u"Output Mode", u"Output", u"Quality"},
     {u"Cab", u"Output Mode", u"Quality"}},

    // The words of the FxLoopRecord at offsets 2, 4, 6, 8 and 10.
    {kFxLoop, "0", 5, 3,
     {u"Send Level", u"Return Level", u"Dry Wet", u"Loop Mode", u"Output Mode"},
     {u"Loop Mode", u"Output Mode"}},
};

// Defaults of the modules whose model change carries values over; every
// other row is 0. Entries beyond a model's count are 0.
constexpr DefaultGroup kDefaultGroups[] = {
    {kComp, "0, 1", {50, 160}},
    {kComp, "2, 3", {60, 22, 50, 160}},
    {kComp, "4", {50, 16, 16, 50, 160}},
    {kComp, "5", {50, 50, 50, 160}},
    {kComp, "6", {60, 47, 50, 50, 50, 160}},
    {kComp, "7", {47, 50, 50, 60, 160, 60, 160, 60, 160, 60}},
    {kComp, "8", {60, 160}},
    {kComp, "9", {50, 50, 160}},

    {kWah, "0-2", {50, 19, 50, 120}},
    {kWah, "3", {50, 200, 2250, 50, 120}},
    {kWah, "4", {50, 200, 2250, 120}},
    {kWah, "5", {50, 200, 2250, 50, 18, 50, 120}},
    {kWah, "6", {50, 50, 50, 18, 1, 120}},
    {kWah, "7", {50, 50, 50, 18, 0, 120}},
    {kWah, "8, 9", {50, 50, 50, 120}},

    {kFxA, "0", {24, 24, 24, 120}},
    {kFxA, "1", {24, 24, 24, 24, 24, 120}},
    {kFxA, "2", {8985, 23, 32, 8985, 23, 32, 8985, 23, 32, 8985, 23, 32, 400, 9500, 120}},
    {kFxA, "3", {50, 120}},
    {kFxA, "4", {50, 50, 50, 50, 50, 120}},
    {kFxA, "5-11, 17-21", {58, 50, 50, 120}},
    {kFxA, "12, 13, 31, 32", {58, 50, 50, 50, 120}},
    {kFxA, "14, 16", {58, 50, 50, 50, 50, 120}},
    {kFxA, "15", {50, 50, 50, 50, 120}},
    {kFxA, "22, 23", {58, 50, 50, 0, 120}},
    {kFxA, "24, 25", {58, 50, 50, 50, 0, 120}},
    {kFxA, "26", {58, 50, 58, 50, 58, 50, 50, 0, 120}},
    {kFxA, "27", {50, 50, 50, 120}},
    {kFxA, "28", {1000, 50, 50, 0, 0, 120}},
    {kFxA, "29", {100, 50, 50, 120}},
    {kFxA, "30", {21300, 7, 50, 50, 120}},
    {kFxA, "33", {58, 50, 23, 50, 50, 120}},
    {kFxA, "34", {120, 50, 50, 120}},
    {kFxA, "35-39", {50, 50, 100}},

    {kNs, "0", {0, 120}},
    {kNs, "1", {0, 50, 120}},
    {kNs, "2", {50, 50, 0, 50, 120}},

    {kEq, "0", {32, 32, 32, 120}},
    {kEq, "1-3", {32, 32, 32, 32, 32, 120}},
    {kEq, "4", {32, 32, 32, 32, 32, 32, 120}},
    {kEq, "5", {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 120}},
    {kEq, "6", {32, 70, 32, 770, 32, 3170, 120}},
    {kEq, "7",
     {32, 70, 23, 32, 770, 23, 32, 3170, 23, 32, 5770, 23, 32, 11970, 23, 0, 0, 120}},

    {kDelay, "0, 1, 3", {50, 50, 980, 120, 0, 0}},
    {kDelay, "2", {50, 50, 50, 980, 120, 0, 0}},
    {kDelay, "4, 5", {50, 50, 980, 50, 50, 120, 0, 0}},
    {kDelay, "6", {50, 50, 980, 0, 0, 120, 0}},
    {kDelay, "7", {50, 50, 0, 0, 490, 0, 50, 980, 200, 50, 1, 120, 0}},
    {kDelay, "8", {50, 50, 0, 0, 245, 0, 50, 490, 200, 50, 735, 55, 50, 980, 145, 50, 1, 120, 0}},
    {kDelay, "9", {50, 50, 980, 1, 120, 0, 0}},
    {kDelay, "10", {50, 50, 980, 120, 50, 50, 0}},
    {kDelay, "11, 13", {50, 50, 980, 50, 50, 50, 1, 120, 0}},
    {kDelay, "12", {50, 50, 980, 50, 50, 50, 0, 120, 0}},

    {kReverb, "0-2", {0, 50, 0, 0, 50, 1, 120, 1, 0}},
    {kReverb, "3", {0, 50, 0, 0, 50, 50, 50, 50, 50, 1, 120, 1}},
    {kReverb, "4", {0, 50, 0, 0, 50, 50, 50, 50, 50, 1, 120, 1, 0}},
    {kReverb, "5", {0, 50, 0, 0, 50, 1, 120, 1}},
    {kReverb, "6", {0, 50, 0, 0, 50, 50, 1, 120, 1, 0}},
    {kReverb, "7", {0, 50, 0, 0, 50, 50, 50, 1, 120, 1, 0}},
    {kReverb, "8", {0, 50, 0, 0, 50, 50, 50, 50, 1, 120, 1, 0}},
    {kReverb, "9", {0, 50, 0, 0, 50, 50, 1, 120, 1}},
    {kReverb, "10", {0, 50, 0, 0, 50, 50, 50, 50, 0, 1, 120, 1}},
};

// One flag per model slot, so a slot listed twice within one text is simply set twice, while a
// clash between two groups is caught by the count check in BuildParamTables.
struct ModelSet {
  bool has[kParamModelSlots] = {};
};

// "5-7, 10, 11" -> slots 5, 6, 7, 10, 11.
constexpr ModelSet ParseModels(const char* text) {
  // Starts with every flag false; an empty text would return it that way and the group would fill
  // nothing.
  ModelSet set;
  const char* s = text;
  while (*s != '\0') {
    while (*s == ' ' || *s == ',') ++s;
    // Ends the scan after trailing separators; without it the digit check below would reject the
    // terminator.
    if (*s == '\0') break;
    Require(*s >= '0' && *s <= '9');
    int first = 0;
    while (*s >= '0' && *s <= '9') first = first * 10 + (*s++ - '0');
    // A single number is treated as a range of one: "10" gives first = last = 10. In "5-7" the
    // dash replaces last with 7, and the loop marks 5, 6 and 7.
    int last = first;
    if (*s == '-') {
      ++s;
      // A dash needs a digit right behind it, and the check above needs one at the start of an
      // item, so spaces around the dash stop the build.
      Require(*s >= '0' && *s <= '9');
      last = 0;
      while (*s >= '0' && *s <= '9') last = last * 10 + (*s++ - '0');
    }
    // Rejects reversed ranges such as "7-5" and slots past 39 before they are used as an index.
    Require(first <= last && last < kParamModelSlots);
    for (int m = first; m <= last; ++m) set.has[m] = true;
  }
  return set;
}

// Compares the texts, not the pointers. Equal literals need not share an address, so a pointer
// comparison could miss an excluded name. Neither argument may be null, since the views look for
// the terminator.
constexpr bool SameName(const char16_t* a, const char16_t* b) {
  return std::u16string_view(a) == std::u16string_view(b);
}

// All five tables in one object, so that a single constant expression can build them. Each of the
// names, knobNames and defaults arrays has 15 x 40 x 40 = 24000 cells.
struct ParamTableStore {
  const char16_t* names[kParamRows][kParamModelSlots][kMaxParams];
  // The names without the excluded ones, packed from 0. A knob position is therefore not a
  // parameter index: in WAH model 6 "Output" is parameter 5 but knob 4.
  const char16_t* knobNames[kParamRows][kParamModelSlots][kMaxParams];
  int32_t counts[kParamRows][kParamModelSlots];
  int32_t knobCounts[kParamRows][kParamModelSlots];
  int32_t defaults[kParamRows][kParamModelSlots][kMaxParams];
};

// Runs during compilation to give the store its initial value. Each pass relies on the previous
// ones, so a new pass must come after the data it reads and before anything that copies its
// result.
constexpr ParamTableStore BuildParamTables() {
  // Sets counts and defaults to 0, which the duplicate checks below take to mean "not filled yet".
  ParamTableStore t{};
  // The name pointers start out null. Filling both name tables with the empty literal lets the
  // lookups build a view from any cell, including those of models that have no entry.
  for (auto& model : t.names)
    for (auto& cells : model)
      for (auto& cell : cells) cell = u"";
  for (auto& model : t.knobNames)
    for (auto& cells : model)
      for (auto& cell : cells) cell = u"";

  for (const NameGroup& g : kNameGroups) {
    Require(g.names.n == g.count);
    // For SYNTH this is 32 names - 9 excluded = 23 knobs.
    Require(g.count - g.notKnob.n == g.knobCount);
    // A misspelled exclusion would leave the subtraction above correct but remove nothing, and the
    // knob list would come out longer than stated. Each excluded name therefore has to be found
    // among the names.
    for (int x = 0; x < g.notKnob.n; ++x) {
      bool present = false;
      for (int p = 0; p < g.names.n; ++p) present = present || SameName(g.names.v[p], g.notKnob.v[x]);
      Require(present);
    }
    const ModelSet set = ParseModels(g.models);
    for (int m = 0; m < kParamModelSlots; ++m) {
      if (!set.has[m]) continue;
      // A nonzero count means another group already claimed this model. This works because every
      // group has at least one name.
      Require(t.counts[g.row][m] == 0);
      // Counts the names kept so far and so is the next free knob position. It falls behind p
      // after each excluded name, which closes the gaps and keeps the order.
      int k = 0;
      for (int p = 0; p < g.names.n; ++p) {
        t.names[g.row][m][p] = g.names.v[p];
        bool excluded = false;
        for (int x = 0; x < g.notKnob.n; ++x) excluded = excluded || SameName(g.names.v[p], g.notKnob.v[x]);
        if (!excluded) t.knobNames[g.row][m][k++] = g.names.v[p];
      }
      t.counts[g.row][m] = g.names.n;
      // Stores the number of names really copied, not the stated one.
      t.knobCounts[g.row][m] = k;
    }
  }

  for (const DefaultGroup& g : kDefaultGroups) {
    const ModelSet set = ParseModels(g.models);
    for (int m = 0; m < kParamModelSlots; ++m) {
      if (!set.has[m]) continue;
      // Needs the counts from the loop above, so names must be filled first. A default list for a
      // model without names also fails here, unless it is empty.
      Require(g.words.n == t.counts[g.row][m]);
      for (int p = 0; p < g.words.n; ++p) {
        // Catches a cell that already holds a nonzero default. A stored 0 cannot be told from an
        // unfilled cell.
        Require(t.defaults[g.row][m][p] == 0);
        t.defaults[g.row][m][p] = g.words.v[p];
      }
    }
  }

  // FX B's models 0 .. 34 are FX A's.
  for (int m = 0; m < kSharedFxModels; ++m) {
    // FX B must have no name group of its own for slots 0 to 34, otherwise the copy would silently
    // replace it. Slots 35 to 39 are not copied and stay empty with a count of 0.
    Require(t.counts[kFxB][m] == 0);
    for (int p = 0; p < kMaxParams; ++p) {
      // Copies pointers, so both rows refer to the same literals. This must follow the names and
      // the defaults loops, or FX B would receive empty cells.
      t.names[kFxB][m][p] = t.names[kFxA][m][p];
      t.knobNames[kFxB][m][p] = t.knobNames[kFxA][m][p];
      t.defaults[kFxB][m][p] = t.defaults[kFxA][m][p];
    }
    t.counts[kFxB][m] = t.counts[kFxA][m];
    t.knobCounts[kFxB][m] = t.knobCounts[kFxA][m];
  }

  // The unit's tables give FX LOOP's row a count of 3 for its five names, and
  // the empty row after it FX LOOP's three knob names and counts of 3. Nothing
  // reads these counts; they are kept as the unit has them.
  t.counts[kFxLoop][0] = 3;
  // Copies "Send Level", "Return Level" and "Dry Wet". Only the knob table of the empty row gets
  // names; its names table keeps empty strings although its count becomes 3.
  for (int k = 0; k < t.knobCounts[kFxLoop][0]; ++k) {
    t.knobNames[kEmptyRow][0][k] = t.knobNames[kFxLoop][0][k];
  }
  t.counts[kEmptyRow][0] = 3;
  t.knobCounts[kEmptyRow][0] = t.knobCounts[kFxLoop][0];
  return t;
}

// constinit demands that the builder runs at compile time, which turns a failed Require into a
// build error and makes the tables ready before dynamic initialization. The object is not const
// because UpdateSynthFilterNames writes to its names.
constinit ParamTableStore g_ParamTableStore = BuildParamTables();

// Indexed by voice, then by mode word. Column 0 repeats the names the table is built with, so mode
// 0 restores them.
constexpr const char16_t* kSynthFilterCaptions[3][3] = {
    {u"Fc1", u"Sensitivity1", u"Rate1"},
    {u"Fc2", u"Sensitivity2", u"Rate2"},
    {u"Fc3", u"Sensitivity3", u"Rate3"},
};

// Covers row and model only; lookups that also take a parameter or knob index check that index
// themselves.
bool InTables(int row, int model) {
  return row >= 0 && row < kParamRows && model >= 0 && model < kParamModelSlots;
}

}  // namespace

// These references bind directly to the store and copy nothing, so a caption rewritten through
// g_ParamNames is what ParamName returns next. The other four are const views of their tables.
const char16_t* (&g_ParamNames)[kParamRows][kParamModelSlots][kMaxParams] = g_ParamTableStore.names;
const char16_t* const (&g_KnobParamNames)[kParamRows][kParamModelSlots][kMaxParams] =
    g_ParamTableStore.knobNames;
const int32_t (&g_ParamCounts)[kParamRows][kParamModelSlots] = g_ParamTableStore.counts;
const int32_t (&g_KnobParamCounts)[kParamRows][kParamModelSlots] = g_ParamTableStore.knobCounts;
const int32_t (&g_ParamDefaults)[kParamRows][kParamModelSlots][kMaxParams] = g_ParamTableStore.defaults;

// The range test relies on the ids from SYNTH to REVERB being consecutive. The empty row 14 is
// never returned, and callers must handle -1, although the bounded lookups also accept it and give
// empty results.
int ParamRowOfModule(int moduleId) {
  if (moduleId >= ModuleSynth && moduleId <= ModuleReverb) return moduleId - 1;
  if (moduleId == ModuleFxLoop) return kFxLoop;
  return -1;
}

std::u16string_view ParamName(int row, int model, int param) {
  if (!InTables(row, model) || param < 0 || param >= kMaxParams) return {};
  // The view refers to a literal and stays valid. One taken before UpdateSynthFilterNames keeps
  // showing the old caption, because that call replaces the pointer in the cell and not the text.
  return g_ParamNames[row][model][param];
}

std::u16string_view KnobParamName(int row, int model, int knob) {
  if (!InTables(row, model) || knob < 0 || knob >= kMaxParams) return {};
  // An index past the knob count but below 40 is not an error: the cell holds the empty literal,
  // so the result is an empty view.
  return g_KnobParamNames[row][model][knob];
}

int32_t ParamCount(int row, int model) {
  return InTables(row, model) ? g_ParamCounts[row][model] : 0;
}

int32_t KnobParamCount(int row, int model) {
  return InTables(row, model) ? g_KnobParamCounts[row][model] : 0;
}

int32_t ParamDefault(int row, int model, int param) {
  if (!InTables(row, model) || param < 0 || param >= kMaxParams) return 0;
  return g_ParamDefaults[row][model][param];
}

uint16_t ParamDefaultWord(int row, int model, int param) {
  // The defaults listed above lie between 0 and 21300, so the mask loses nothing today. A negative
  // default would come out in two's complement, for example -1 as 65535.
  return static_cast<uint16_t>(ParamDefault(row, model, param) & 0xFFFF);
}

// Linear search, with capitals significant. It sees the current SYNTH captions: while mode word 5
// is 1, "Fc1" is not found and "Sensitivity1" gives 6.
int FindParamByName(int row, int model, std::u16string_view name) {
  // Needed for the empty row, whose model 0 has a count of 3 but only empty names; an empty search
  // text would otherwise match at index 0.
  if (name.empty()) return -1;
  // A bad row or model gives 0 here, so the loop is skipped and the result is -1. For FX LOOP the
  // count is 3, so the search covers the first three of its five names, while ParamName reaches
  // all five.
  const int count = ParamCount(row, model);
  for (int p = 0; p < count && p < kMaxParams; ++p)
    if (ParamName(row, model, p) == name) return p;
  return -1;
}

// Returns a position in the packed knob list. To get the word of the record, look the name up
// again with FindParamByName; for WAH model 6 "Output" gives 4 here and 5 there. SYNTH captions
// are the exception, since the knob list keeps "Fc1" whatever the mode.
int FindKnobParamByName(int row, int model, std::u16string_view name) {
  if (name.empty()) return -1;
  const int count = KnobParamCount(row, model);
  for (int k = 0; k < count && k < kMaxParams; ++k)
    if (KnobParamName(row, model, k) == name) return k;
  return -1;
}

// Changes shared global state without locking, so it must not run while another thread reads the
// names. A null pointer leaves the captions as they are; otherwise the array must hold at least 26
// words, as word 25 is the last one read.
void UpdateSynthFilterNames(const uint16_t* synthWords) {
  if (synthWords == nullptr) return;
  for (int voice = 0; voice < 3; ++voice) {
    // Each voice takes ten words, so the mode words are 5, 15 and 25 and the captions sit one word
    // later at 6, 16 and 26.
    const uint16_t mode = synthWords[10 * voice + 5];
    // The test also keeps the caption index inside its three columns. With word 15 equal to 1,
    // voice 1 puts "Sensitivity2" into cell 16.
    if (mode <= 2) g_ParamNames[kSynth][0][10 * voice + 6] = kSynthFilterCaptions[voice][mode];
  }
}
