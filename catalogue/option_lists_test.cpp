/*
 * Checks the option lists' sizes, texts and bounded readers against values written out by hand.
 * Two tables, one naming the lists with their constants and end texts and one holding plain
 * numbers, are walked in step, so their rows must keep the same order. Further tests spell out
 * single entries where a typing slip would not show at the ends. The remaining tests drive the
 * reader functions at and beyond their limits, including the cut-down CAB Points list and the
 * output text counted from one.
 */
#include "catalogue/option_lists.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "catalogue/module_ids.h"

namespace {

// One list under test. `list` is a bare pointer, so the array's size is lost and has to travel
// along in `count`.
struct ListCase {
  const char* what;
  const std::u16string* list;
  int count;
  int offered;  // -1: not a drop-down list
  const char16_t* first;
  const char16_t* last;
};

// Builds a ListCase row; `#name` gives the text for failure messages and `stem` is pasted into the
// size constant. LIST(g_MicNames, Mic, ...) takes its count from kMicNameCount. The stem is given
// separately because it does not always follow from the array's name: g_OutputSelectNames2 goes
// with OutputSelect2.
#define LIST(name, stem, offered, first, last) \
  {#name, name, k##stem##NameCount, offered, first, last}

// Holds just the addresses of the lists, so building this table reads no string that another file
// may not have constructed yet. The strings themselves are read inside the tests.
const ListCase kLists[] = {
    LIST(g_SynthWaveformNames, SynthWaveform, kSynthWaveformOffered, u"Sin", u"Imp"),
    LIST(g_SynthFilterNames, SynthFilter, kSynthFilterOffered, u"Off", u"Pk"),
    LIST(g_SynthModeNames, SynthMode, kSynthModeOffered, u"Static", u"LFO"),
    LIST(g_WahCurveNames, WahCurve, kWahCurveOffered, u"Trig", u"Rand"),
    LIST(g_WahDirectionNames, WahDirection, kWahDirectionOffered, u"Lo to Hi", u"Hi to Lo"),
    LIST(g_MonoStereoNames, MonoStereo, kMonoStereoOffered, u"Mono", u"Stereo"),
    LIST(g_AmpModeNames, AmpMode, kAmpModeOffered, u"Original", u"Distinct"),
    LIST(g_AmpTubeNames, AmpTube, kAmpTubeOffered, u"Off", u"Empty"),
    LIST(g_MicNames, Mic, kMicOffered, u"01:SM57", u"21:C535"),
    LIST(g_CabPointsNames, CabPoints, kCabPointsOffered, u"512", u"2048"),
    LIST(g_LearningModeNames, LearningMode, kLearningModeOffered, u"Learning:Guit", u"Learning:IR"),
    LIST(g_DelayTrailNames, DelayTrail, kDelayTrailOffered, u"Off", u"On"),
    LIST(g_ReverbTrailNames, ReverbTrail, kReverbTrailOffered, u"Off", u"On"),
    LIST(g_ReverbQualityNames, ReverbQuality, kReverbQualityOffered, u"Standard", u"High"),
    LIST(g_VolCurveNames, VolCurve, kVolCurveOffered, u"log", u"exponential"),
    LIST(g_LoopModeNames, LoopMode, kLoopModeOffered, u"Serial", u"Parallel"),
    LIST(g_MonoStereoAutoNames, MonoStereoAuto, kMonoStereoAutoOffered, u"Mono", u"Auto"),
    LIST(g_CtrlNames, Ctrl, -1, u"CTRL1", u"CTRLD"),
    LIST(g_FootswitchFunctionNames, FootswitchFunction, -1, u"NA", u"EXT CTRL2"),
    LIST(g_AssignTargetModuleNames, AssignTargetModule, -1, u"NA", u""),
    LIST(g_DigitNames, Digit, kDigitOffered, u"0", u"7"),
    LIST(g_OutputSelectNames2, OutputSelect2, kOutputSelect2Offered, u"1:Headphones&Output", u"2:Xlr"),
    LIST(g_OutputRoutingNames, OutputRouting, kOutputRoutingOffered, u"Dry/Effect", u"Effect/Effect"),
    LIST(g_OutputSelectNames, OutputSelect, kOutputSelectOffered, u"1:Headphones&Output", u""),
    LIST(g_MidiChannelNames, MidiChannel, kMidiChannelOffered, u"1", u"Omni"),
    LIST(g_MidiChannelNames2, MidiChannel2, kMidiChannel2Offered, u"1", u"017"),
};

#undef LIST

// Expected numbers for the ListCase at the same position. They are literals on purpose of
// comparison: taken from the header's constants, they would change along with them and prove
// nothing.
struct CountCase {
  const char* what;
  int count;
  int offered;
};

// Sizes and offered rows as the pages use them.
const CountCase kCounts[] = {
    {"SynthWaveform", 5, 5}, {"SynthFilter", 5, 5}, {"SynthMode", 3, 3},
    {"WahCurve", 4, 4}, {"WahDirection", 2, 2}, {"MonoStereo", 2, 2},
    {"AmpMode", 2, 2},  {"AmpTube", 22, 12},    {"Mic", 21, 21},
    {"CabPoints", 3, 3}, {"LearningMode", 3, 3}, {"DelayTrail", 2, 2},
    {"ReverbTrail", 2, 2}, {"ReverbQuality", 2, 2}, {"VolCurve", 3, 3},
    {"LoopMode", 2, 2}, {"MonoStereoAuto", 3, 3}, {"Ctrl", 8, -1},
    {"FootswitchFunction", 9, -1}, {"AssignTargetModule", 16, -1},
    {"Digit", 8, 8}, {"OutputSelect2", 2, 2}, {"OutputRouting", 4, 4},
    {"OutputSelect", 3, 2}, {"MidiChannel", 17, 17}, {"MidiChannel2", 17, 16},
};

TEST(OptionListsTest, SizesAndOfferedCounts) {
  // Must be an ASSERT: the loop runs over kLists and indexes kCounts with the same i, so a shorter
  // kCounts would be read past its end.
  ASSERT_EQ(std::size(kCounts), std::size(kLists));
  for (size_t i = 0; i < std::size(kLists); ++i) {
    SCOPED_TRACE(kLists[i].what);
    EXPECT_EQ(kLists[i].count, kCounts[i].count);
    EXPECT_EQ(kLists[i].offered, kCounts[i].offered);
    // A list that is no drop-down carries the marker -1, which is not a number of rows and has no
    // place in this comparison.
    if (kLists[i].offered >= 0) {
      EXPECT_LE(kLists[i].offered, kLists[i].count);
    }
  }
}

// The last entry also reveals a text lost from the middle. Without "Tri", for example, "Imp" would
// move to index 3 and leave an empty string at index 4. Lists that end in an empty text do not
// give this signal.
TEST(OptionListsTest, FirstAndLastEntries) {
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.list[0], std::u16string(c.first));
    EXPECT_EQ(c.list[c.count - 1], std::u16string(c.last));
  }
}

// Entries that a slip of the pen would change: case, spelling, separators.
TEST(OptionListsTest, SpotEntries) {
  // Each row carries its list's size because the text is fetched through OptionText; a size that
  // is too small would yield an empty string and fail the row.
  const struct {
    const std::u16string* list;
    int count;
    int value;
    const char16_t* text;
  } cases[] = {
      {g_SynthWaveformNames, kSynthWaveformNameCount, 3, u"Sqr"},
      {g_SynthFilterNames, kSynthFilterNameCount, 3, u"Bp"},
      {g_SynthModeNames, kSynthModeNameCount, 1, u"Touch"},
      {g_WahCurveNames, kWahCurveNameCount, 2, u"Step"},
      {g_AmpTubeNames, kAmpTubeNameCount, 5, u"Doctor3 EL84"},
      {g_AmpTubeNames, kAmpTubeNameCount, 6, u"Badger EL34"},
      {g_AmpTubeNames, kAmpTubeNameCount, 7, u"UK Gold EL34"},
      {g_AmpTubeNames, kAmpTubeNameCount, 9, u"US DLX 6L6"},
      {g_AmpTubeNames, kAmpTubeNameCount, 11, u"Baby bomb"},
      {g_AmpTubeNames, kAmpTubeNameCount, 12, u"Empty"},
      {g_MicNames, kMicNameCount, 1, u"02:SM7A"},
      {g_MicNames, kMicNameCount, 9, u"10:NTV"},
      {g_MicNames, kMicNameCount, 17, u"18:C4000B"},
      {g_CabPointsNames, kCabPointsNameCount, 1, u"1024"},
      {g_LearningModeNames, kLearningModeNameCount, 1, u"Learning:Amp&Stomp"},
      {g_VolCurveNames, kVolCurveNameCount, 1, u"Linear"},
      {g_MonoStereoAutoNames, kMonoStereoAutoNameCount, 1, u"Stereo"},
      {g_CtrlNames, kCtrlNameCount, 3, u"CTRL4"},
      {g_CtrlNames, kCtrlNameCount, 4, u"CTRLA"},
      {g_FootswitchFunctionNames, kFootswitchFunctionNameCount, 1, u"SUB-PATCH"},
      {g_FootswitchFunctionNames, kFootswitchFunctionNameCount, 2, u"ON/OFF"},
      {g_FootswitchFunctionNames, kFootswitchFunctionNameCount, 3, u"TAP TEMPO"},
      {g_FootswitchFunctionNames, kFootswitchFunctionNameCount, 6, u"MUTE"},
      {g_FootswitchFunctionNames, kFootswitchFunctionNameCount, 7, u"EXT CTRL1"},
      {g_OutputRoutingNames, kOutputRoutingNameCount, 1, u"Effect/Dry"},
      {g_OutputRoutingNames, kOutputRoutingNameCount, 2, u"Dry/Dry"},
      {g_OutputSelectNames, kOutputSelectNameCount, 1, u"2:XLR"},
      {g_MidiChannelNames, kMidiChannelNameCount, 9, u"10"},
      {g_MidiChannelNames, kMidiChannelNameCount, 15, u"16"},
      {g_MidiChannelNames2, kMidiChannel2NameCount, 15, u"16"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OptionText(c.list, c.count, c.value), std::u16string(c.text)) << c.value;
  // Covers indexes 12 .. 21, the entries past the offered rows, where the table above looks at 12
  // alone.
  for (int i = 12; i < kAmpTubeNameCount; ++i) EXPECT_EQ(g_AmpTubeNames[i], u"Empty") << i;
  // Each expected text is a single character counted up from u'0', which works because the indexes
  // stop at 7.
  for (int i = 0; i < kDigitNameCount; ++i)
    EXPECT_EQ(g_DigitNames[i], std::u16string(1, static_cast<char16_t>(u'0' + i)));
  // Stops before entry 16, where the two channel lists part ("Omni" and "017");
  // FirstAndLastEntries checks that one.
  for (int i = 0; i < 16; ++i) {
    // Channel i + 1 as text. Up to i = 8 it is one digit, ending at "9"; from i = 9 it is "1" plus
    // the digit i - 9, so 9 gives "10" and 15 gives "16".
    const std::u16string n = i < 9 ? std::u16string(1, static_cast<char16_t>(u'1' + i))
                                   : std::u16string(u"1") + static_cast<char16_t>(u'0' + i - 9);
    EXPECT_EQ(g_MidiChannelNames[i], n) << i;
    EXPECT_EQ(g_MidiChannelNames2[i], n) << i;
  }
}

TEST(OptionListsTest, AssignTargetModuleTexts) {
  // The whole list is written out, so an entry that moved to another target fails at its own
  // index.
  const char16_t* expected[kAssignTargetModuleNameCount] = {
      u"NA",   u"COMP",  u"WAH",    u"FXA",    u"DS/OD", u"AMP", u"CAB", u"NS",
      u"TONE CAP", u"EQ", u"FXB", u"DELAY", u"REVERB", u"FXLOOP", u"", u""};
  for (int t = 0; t < kAssignTargetModuleNameCount; ++t)
    EXPECT_EQ(AssignTargetModuleText(t), std::u16string(expected[t])) << t;
  // These lines go through the enumerators of module_ids.h, tying the order of the texts to
  // AssignTarget: renumbering either target without moving its text fails here.
  EXPECT_EQ(AssignTargetModuleText(TargetFxLoop), u"FXLOOP");
  EXPECT_EQ(AssignTargetModuleText(TargetFxA), u"FXA");
  // Empty for two different reasons: TargetVol is inside the list and its entry is blank, while 16
  // and -1 lie outside and get the fallback string.
  EXPECT_TRUE(AssignTargetModuleText(TargetVol).empty());
  EXPECT_TRUE(AssignTargetModuleText(16).empty());
  EXPECT_TRUE(AssignTargetModuleText(-1).empty());
}

// Takes the last valid index and the first one past it, then values far outside on both sides. In
// the null row the value 0 lies within the count of 5, so the null check alone can stop the read.
TEST(OptionListsTest, OptionTextIsBounded) {
  const struct {
    const std::u16string* list;
    int count;
    int value;
    const char16_t* text;
  } cases[] = {
      {g_SynthWaveformNames, kSynthWaveformNameCount, 4, u"Imp"},
      {g_SynthWaveformNames, kSynthWaveformNameCount, 5, u""},
      {g_SynthWaveformNames, kSynthWaveformNameCount, 7, u""},
      {g_SynthWaveformNames, kSynthWaveformNameCount, -1, u""},
      {g_AmpTubeNames, kAmpTubeNameCount, 11, u"Baby bomb"},
      {g_AmpTubeNames, kAmpTubeNameCount, 22, u""},
      {g_MidiChannelNames, kMidiChannelNameCount, 16, u"Omni"},
      {g_MidiChannelNames, kMidiChannelNameCount, 255, u""},
      {g_MicNames, kMicNameCount, INT_MAX, u""},
      {g_MicNames, kMicNameCount, INT_MIN, u""},
      {nullptr, 5, 0, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OptionText(c.list, c.count, c.value), std::u16string(c.text)) << c.value;
}

// Rows come in pairs around the limit: the last offered index stays and anything above drops to
// it. The CAB Points rows feed CabPointsOffered straight into LowerToOffered, so the same stored 2
// gives 1 or 2 depending on the switch state.
TEST(OptionListsTest, OpeningAListLowersAValueAboveItsOfferedRows) {
  const struct {
    int value;
    int offered;
    int result;
  } cases[] = {
      {7, kSynthWaveformOffered, 4},  // waveform 7 becomes "Imp"
      {4, kSynthWaveformOffered, 4},
      {0, kSynthWaveformOffered, 0},
      {15, kAmpTubeOffered, 11},      // a stored "Empty" tube becomes "Baby bomb"
      {11, kAmpTubeOffered, 11},
      {2, CabPointsOffered(1), 1},    // "2048" becomes "1024" while a switch is on
      {2, CabPointsOffered(0), 2},
      {5, CabPointsOffered(0), 2},
      {16, kMidiChannel2Offered, 15}, // "017" is never kept
      {16, kMidiChannelOffered, 16},
      {65535, kMicOffered, 20},
      {3, 0, 3},                      // a list with no rows changes nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(LowerToOffered(c.value, c.offered), c.result) << c.value << "/" << c.offered;
}

TEST(OptionListsTest, CabPointsOfferedFollowsTheSwitchState) {
  EXPECT_EQ(CabPointsOffered(0), 3);
  // Several nonzero states are tried because the rule is "zero or not"; a test for the value 1 or
  // for a single bit would let one of them through.
  for (int state = 1; state <= 3; ++state) EXPECT_EQ(CabPointsOffered(state), 2) << state;
}

TEST(OptionListsTest, GlobalEqOutputIsCountedFromOne) {
  EXPECT_EQ(GlobalEqOutputText(1), u"1:Headphones&Output");
  EXPECT_EQ(GlobalEqOutputText(2), u"2:XLR");
  // Without the lower bound, 0 would read the entry before the array, so it must come back empty
  // rather than as the first output.
  EXPECT_TRUE(GlobalEqOutputText(0).empty());
  EXPECT_TRUE(GlobalEqOutputText(3).empty());
  EXPECT_TRUE(GlobalEqOutputText(-1).empty());
  // The SYSTEM page's list is counted from 0 and spells its second entry
  // differently.
  EXPECT_EQ(g_OutputSelectNames2[1], u"2:Xlr");
}

}  // namespace
