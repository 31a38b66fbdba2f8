/*
 * Checks the compiled parameter tables in two ways: sweeps over whole rows test the structural
 * rules, and tables of spot cases compare chosen names, counts and defaults with literal values.
 * Some tests read the raw arrays to see cells beyond the counts, others go through the bounded
 * lookups to cover bad indices. The name table is global and writable, so the SYNTH caption test
 * has to leave it as it was built for the other tests to hold in any order.
 */
#include "catalogue/param_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/module_ids.h"

namespace {

// Rows are worked out here again instead of being shared with the table code, whose constants are
// local to its source file.
constexpr int kRowFxA = ModuleFxA - 1;
constexpr int kRowFxB = ModuleFxB - 1;
constexpr int kRowFxLoop = 13;
constexpr int kRowEmpty = 14;

// Makes a UTF-16 name printable in a failure message. Code units from 0x80 up become '?', so the
// output is for reading and not for comparing.
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Looks at the first code unit of all 40 cells and ignores the stated count. It would also count
// names behind a gap, which is why the sweep tests each position as well. Cells must not be null.
int NonEmptyNames(int row, int model) {
  int n = 0;
  for (int p = 0; p < kMaxParams; ++p) n += g_ParamNames[row][model][p][0] != u'\0';
  return n;
}

// Every row and model: names packed from word 0, count = number of names,
// the knob list an order-preserving subsequence of the names with its count
// equal to its length, defaults 0 from the count on. Rows 13 and 14 hold the
// unit's own counts and are checked by themselves below.
TEST(ParamTables, ConsistencySweep) {
  for (int row = 0; row < kRowFxLoop; ++row) {
    for (int model = 0; model < kParamModelSlots; ++model) {
      SCOPED_TRACE("row " + std::to_string(row) + " model " + std::to_string(model));
      const int count = g_ParamCounts[row][model];
      ASSERT_NE(g_ParamNames[row][model][0], nullptr);
      EXPECT_EQ(count, NonEmptyNames(row, model));
      for (int p = 0; p < kMaxParams; ++p) {
        ASSERT_NE(g_ParamNames[row][model][p], nullptr);
        ASSERT_NE(g_KnobParamNames[row][model][p], nullptr);
        // Ties each cell to the count in both directions: a gap below the count and a stray name
        // above it both fail.
        EXPECT_EQ(p < count, g_ParamNames[row][model][p][0] != u'\0') << "word " << p;
        if (p >= count) {
          EXPECT_EQ(g_ParamDefaults[row][model][p], 0) << "word " << p;
        }
      }
      const int knobs = g_KnobParamCounts[row][model];
      // Not reset between knobs, so each knob name must be found behind the previous one. For WAH
      // model 6 the walk matches words 0 to 3, passes over "Curve" at 4 and finds "Output" at 5.
      int p = 0;
      for (int k = 0; k < kMaxParams; ++k) {
        const std::u16string_view knob = g_KnobParamNames[row][model][k];
        EXPECT_EQ(k < knobs, !knob.empty()) << "knob " << k;
        if (knob.empty()) continue;
        while (p < count && g_ParamNames[row][model][p] != knob) ++p;
        EXPECT_LT(p, count) << "knob " << k << " \"" << Narrow(knob) << "\" out of order";
        // Steps past the matched name, so one parameter cannot serve two knobs.
        ++p;
      }
    }
  }
}

TEST(ParamTables, FxBSharesFxAModels) {
  for (int model = 0; model < kParamModelSlots; ++model) {
    SCOPED_TRACE(model);
    if (model < 35) {
      EXPECT_EQ(g_ParamCounts[kRowFxB][model], g_ParamCounts[kRowFxA][model]);
      EXPECT_EQ(g_KnobParamCounts[kRowFxB][model], g_KnobParamCounts[kRowFxA][model]);
      for (int p = 0; p < kMaxParams; ++p) {
        // Wrapped in views to compare the texts; comparing the raw pointers would test addresses.
        EXPECT_EQ(std::u16string_view(g_ParamNames[kRowFxB][model][p]),
                  std::u16string_view(g_ParamNames[kRowFxA][model][p]));
        EXPECT_EQ(std::u16string_view(g_KnobParamNames[kRowFxB][model][p]),
                  std::u16string_view(g_KnobParamNames[kRowFxA][model][p]));
        EXPECT_EQ(g_ParamDefaults[kRowFxB][model][p], g_ParamDefaults[kRowFxA][model][p]);
      }
    } else {
      EXPECT_EQ(g_ParamCounts[kRowFxB][model], 0);
      // Slots 35 to 39 of FX A hold "Drive", "Tone" and "Output", which FX B must not receive.
      EXPECT_EQ(g_ParamCounts[kRowFxA][model], 3);
    }
  }
}

// Model counts per row: how many model slots hold names, and the knob count
// of a few models whose lists leave words out.
TEST(ParamTables, FilledModelsPerRow) {
  // One entry per row from SYNTH to REVERB. The value 1 marks rows that use model slot 0 only, and
  // FX B's 35 is FX A's 40 without the five drives. Adding a model to the catalogue means raising
  // its row's number here.
  const int filled[kRowFxLoop] = {1, 10, 10, 40, 1, 1, 1, 3, 1, 8, 35, 14, 11};
  for (int row = 0; row < kRowFxLoop; ++row) {
    int n = 0;
    for (int model = 0; model < kParamModelSlots; ++model) n += g_ParamCounts[row][model] > 0;
    EXPECT_EQ(n, filled[row]) << "row " << row;
  }
}

TEST(ParamTables, FxLoopAndEmptyRowKeepTheUnitsCounts) {
  EXPECT_EQ(NonEmptyNames(kRowFxLoop, 0), 5);
  // The count is 3 although five names are present, so names 3 and 4 are reached by index below
  // and not through the count.
  EXPECT_EQ(g_ParamCounts[kRowFxLoop][0], 3);
  EXPECT_EQ(g_KnobParamCounts[kRowFxLoop][0], 3);
  EXPECT_EQ(NonEmptyNames(kRowEmpty, 0), 0);
  EXPECT_EQ(g_ParamCounts[kRowEmpty][0], 3);
  EXPECT_EQ(g_KnobParamCounts[kRowEmpty][0], 3);
  const char16_t* knobs[] = {u"Send Level", u"Return Level", u"Dry Wet"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(std::u16string_view(g_KnobParamNames[kRowFxLoop][0][k]), knobs[k]);
    EXPECT_EQ(std::u16string_view(g_KnobParamNames[kRowEmpty][0][k]), knobs[k]);
  }
  EXPECT_EQ(ParamName(kRowFxLoop, 0, 2), u"Dry Wet");
  EXPECT_EQ(ParamName(kRowFxLoop, 0, 4), u"Output Mode");
  // Neither row has a default group, so all their default words must be 0.
  for (int row = kRowFxLoop; row < kParamRows; ++row)
    for (int model = 0; model < kParamModelSlots; ++model)
      for (int p = 0; p < kMaxParams; ++p) EXPECT_EQ(g_ParamDefaults[row][model][p], 0);
}

// One expected name; param is the word index, not the knob position.
struct NameCase {
  int row, model, param;
  const char16_t* name;
};

// Transcription guard: misspellings and capitals are the unit's own.
const NameCase kNameCases[] = {
    {0, 0, 0, u"Waveform1"},
    {0, 0, 31, u"Effect out prot to"},
    {1, 0, 0, u"Sensitvity"},
    {1, 2, 0, u"Thresdold"},
    {1, 3, 1, u"Retio"},
    {1, 6, 0, u"Threshold"},
    {1, 7, 8, u"High Gain"},
    {2, 6, 4, u"Curve"},
    {2, 7, 4, u"Direction"},
    {3, 2, 9, u"Fc4"},
    {3, 2, 11, u"Gain"},
    {3, 26, 0, u"Rete1"},
    {3, 35, 0, u"Drive"},
    {3, 39, 2, u"Output"},
    {4, 0, 4, u"Output"},
    {5, 0, 6, u"Preamp Out"},
    {6, 0, 8, u"Eariy Reflection"},
    {6, 0, 11, u"Mic1 Mic2"},
    {7, 2, 3, u"Damp"},
    {8, 0, 3, u"Output"},
    {9, 3, 4, u"4kKHz"},
    {9, 5, 2, u"126Hz"},
    {9, 7, 16, u"High Cut Freq"},
    {10, 34, 2, u"Mix"},
    {11, 0, 0, u"Feedbeck"},
    {11, 2, 3, u"Time"},
    {11, 7, 10, u"OutPut Mode"},
    {11, 8, 16, u"Output Mode"},
    {11, 8, 13, u"Time4"},
    {11, 12, 4, u"Fuzz lvl"},
    {11, 10, 5, u"S-Rate"},
    {12, 3, 8, u"Filler Output"},
    {12, 4, 12, u"Trail"},
    {12, 10, 6, u"Dist lvl"},
    {12, 10, 8, u"Cab"},
};

TEST(ParamTables, SpotNames) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(ParamName(c.row, c.model, c.param), std::u16string_view(c.name))
        << "row " << c.row << " model " << c.model << " word " << c.param;
  }
}

// Expected counts for one model and, optionally, the name at one knob position. Positions behind
// an excluded name show that the list is packed: for row 2 model 6 "Output" is knob 4 while its
// word is 5.
struct CountCase {
  int row, model, count, knobCount;
  int knobIndex;  // a knob position to check, -1 for none
  const char16_t* knobName;
};

const CountCase kCountCases[] = {
    {0, 0, 32, 23, 2, u"Level1"},
    {2, 6, 6, 5, 4, u"Output"},
    {3, 22, 5, 4, 3, u"Output"},
    {3, 26, 9, 8, 7, u"Output"},
    {5, 0, 10, 8, 4, u"Preamp Out"},
    {6, 0, 12, 9, 0, u"Center1"},
    {6, 0, 12, 9, 8, u"Mic1 Mic2"},
    {9, 7, 18, 18, 17, u"Output"},
    {11, 7, 13, 11, 10, u"Output"},
    {11, 8, 19, 17, 16, u"Output"},
    {11, 9, 7, 4, 3, u"Output"},
    {11, 12, 9, 8, 6, u"Cab"},
    {12, 3, 12, 10, 9, u"Output"},
    {12, 4, 13, 10, 9, u"Output"},
    {12, 10, 12, 9, 8, u"Output"},
    {4, 1, 0, 0, -1, nullptr},  // shared sets stand at model slot 0 only
    {5, 39, 0, 0, -1, nullptr},
    {10, 35, 0, 0, -1, nullptr},
};

TEST(ParamTables, SpotCounts) {
  for (const CountCase& c : kCountCases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " model " + std::to_string(c.model));
    EXPECT_EQ(ParamCount(c.row, c.model), c.count);
    EXPECT_EQ(KnobParamCount(c.row, c.model), c.knobCount);
    // Cases with -1 carry a null knobName, which must not be compared, because turning it into a
    // view would read through it.
    if (c.knobIndex >= 0) {
      EXPECT_EQ(KnobParamName(c.row, c.model, c.knobIndex), c.knobName);
    }
  }
}

// The words are listed up to the model's count, and an empty list means that all 40 defaults must
// be 0. Keep this a plain aggregate: brace initialization then keeps the arrays behind the lists
// alive as long as the table, which a constructor would not.
struct DefaultCase {
  int row, model;
  std::initializer_list<int32_t> words;
};

const DefaultCase kDefaultCases[] = {
    {1, 1, {50, 160}},
    {1, 6, {60, 47, 50, 50, 50, 160}},
    {1, 7, {47, 50, 50, 60, 160, 60, 160, 60, 160, 60}},
    {2, 3, {50, 200, 2250, 50, 120}},
    {2, 6, {50, 50, 50, 18, 1, 120}},
    {3, 2, {8985, 23, 32, 8985, 23, 32, 8985, 23, 32, 8985, 23, 32, 400, 9500, 120}},
    {3, 11, {58, 50, 50, 120}},
    {3, 30, {21300, 7, 50, 50, 120}},
    {3, 35, {50, 50, 100}},
    {10, 32, {58, 50, 50, 50, 120}},
    {7, 2, {50, 50, 0, 50, 120}},
    {9, 5, {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 120}},
    {9, 7, {32, 70, 23, 32, 770, 23, 32, 3170, 23, 32, 5770, 23, 32, 11970, 23, 0, 0, 120}},
    {11, 3, {50, 50, 980, 120, 0, 0}},
    {11, 8, {50, 50, 0, 0, 245, 0, 50, 490, 200, 50, 735, 55, 50, 980, 145, 50, 1, 120, 0}},
    {11, 12, {50, 50, 980, 50, 50, 50, 0, 120, 0}},
    {11, 13, {50, 50, 980, 50, 50, 50, 1, 120, 0}},
    {12, 4, {0, 50, 0, 0, 50, 50, 50, 50, 50, 1, 120, 1, 0}},
    {12, 10, {0, 50, 0, 0, 50, 50, 50, 50, 0, 1, 120, 1}},
    {0, 0, {}},
    {6, 0, {}},
};

TEST(ParamTables, SpotDefaults) {
  for (const DefaultCase& c : kDefaultCases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " model " + std::to_string(c.model));
    int p = 0;
    for (int32_t w : c.words) {
      EXPECT_EQ(ParamDefault(c.row, c.model, p), w) << "word " << p;
      EXPECT_EQ(ParamDefaultWord(c.row, c.model, p), static_cast<uint16_t>(w));
      ++p;
    }
    // Continues with p from the loop above, so every word behind the listed ones is checked to be
    // 0.
    for (; p < kMaxParams; ++p) EXPECT_EQ(ParamDefault(c.row, c.model, p), 0) << "word " << p;
  }
}

TEST(ParamTables, LookupsOutsideTheTablesAreEmpty) {
  // Each entry is row, model, parameter. The first four have a model slot past 39, the next two a
  // row outside 0 to 14, and the last two a bad parameter index only.
  const int bad[][3] = {{6, 40, 0},  {5, 127, 0}, {4, 41, 0}, {3, 255, 0},
                        {-1, 0, 0},  {15, 0, 0},  {1, 0, 40}, {1, 0, -1}};
  for (const auto& b : bad) {
    SCOPED_TRACE(std::to_string(b[0]) + "/" + std::to_string(b[1]) + "/" + std::to_string(b[2]));
    EXPECT_TRUE(ParamName(b[0], b[1], b[2]).empty());
    EXPECT_TRUE(KnobParamName(b[0], b[1], b[2]).empty());
    EXPECT_EQ(ParamDefault(b[0], b[1], b[2]), 0);
    // Entries with a bad parameter index name a real model, COMP 0, whose count is 2, so the
    // counts are tested only where row or model is out of range.
    if (b[2] == 0) {
      EXPECT_EQ(ParamCount(b[0], b[1]), 0);
      EXPECT_EQ(KnobParamCount(b[0], b[1]), 0);
    }
  }
}

TEST(ParamTables, FindByName) {
  EXPECT_EQ(FindParamByName(11, 8, u"Time4"), 13);
  // Model 8 spells it "Output Mode"; the capital P belongs to model 7, so this checks that case
  // matters.
  EXPECT_EQ(FindParamByName(11, 8, u"OutPut Mode"), -1);
  EXPECT_EQ(FindParamByName(1, 6, u"Thresdold"), -1);
  EXPECT_EQ(FindParamByName(1, 6, u""), -1);
  // Model 45 has a count of 0, so the search ends without reading any cell.
  EXPECT_EQ(FindParamByName(6, 45, u"Output"), -1);
  EXPECT_EQ(FindKnobParamByName(2, 6, u"Output"), 4);
  EXPECT_EQ(FindKnobParamByName(2, 6, u"Curve"), -1);
  EXPECT_EQ(FindKnobParamByName(11, 12, u"Cab"), 6);
  // "Cab" is a parameter of this reverb model but is excluded from its knobs, whereas delay model
  // 12 above keeps it.
  EXPECT_EQ(FindKnobParamByName(12, 10, u"Cab"), -1);
}

TEST(ParamTables, RowOfModule) {
  EXPECT_EQ(ParamRowOfModule(ModuleSynth), 0);
  EXPECT_EQ(ParamRowOfModule(ModuleReverb), 12);
  EXPECT_EQ(ParamRowOfModule(ModuleFxLoop), 13);
  EXPECT_EQ(ParamRowOfModule(ModuleVol), -1);
  EXPECT_EQ(ParamRowOfModule(0), -1);
  EXPECT_EQ(ParamRowOfModule(16), -1);
}

// The cases run in order on the same global table, and each starts from the captions the previous
// one left. The third expects the second's captions because its mode values are all above 2. The
// last, with all modes 0, restores the built names; without it the consistency sweep would no
// longer find the knob name "Fc1" among the SYNTH names if it ran later.
TEST(ParamTables, SynthFilterNamesFollowTheModeWords) {
  struct Case {
    uint16_t mode1, mode2, mode3;
    const char16_t *name1, *name2, *name3;
  };
  const Case cases[] = {
      {0, 1, 2, u"Fc1", u"Sensitivity2", u"Rate3"},
      {2, 0, 1, u"Rate1", u"Fc2", u"Sensitivity3"},
      {7, 3, 0xFFFF, u"Rate1", u"Fc2", u"Sensitivity3"},  // other values: unchanged
      {0, 0, 0, u"Fc1", u"Fc2", u"Fc3"},
  };
  // Only words 5, 15 and 25 matter to the call; the rest stay 0.
  uint16_t words[kMaxParams] = {};
  for (const Case& c : cases) {
    words[5] = c.mode1;
    words[15] = c.mode2;
    words[25] = c.mode3;
    UpdateSynthFilterNames(words);
    EXPECT_EQ(ParamName(0, 0, 6), c.name1);
    EXPECT_EQ(ParamName(0, 0, 16), c.name2);
    EXPECT_EQ(ParamName(0, 0, 26), c.name3);
    // The knob table must not follow the modes. Its positions 3, 10 and 17 differ from words 6, 16
    // and 26 because three names per voice are left out.
    EXPECT_EQ(KnobParamName(0, 0, 3), u"Fc1");
    EXPECT_EQ(KnobParamName(0, 0, 10), u"Fc2");
    EXPECT_EQ(KnobParamName(0, 0, 17), u"Fc3");
  }
}

}  // namespace
