/*
 * Checks the catalogue against tables of expected texts and counts, then exercises the rewriting
 * of user-slot labels. The label lists are global and writable, so a fixture puts the placeholders
 * back around each test, and the tests do not depend on their order. One table of sample labels
 * serves twice: first to check the starting state, then to check that a reset brings it back.
 * Bounds are probed on both sides, with the last valid index and the first one past it.
 */
#include "catalogue/model_catalogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Makes UTF-16 labels printable in failure messages and comparable with snprintf output. Each code
// unit gives one character, with '?' for anything beyond ASCII, so lengths and positions are kept.
std::string Narrow(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The reset in SetUp gives each test the placeholders to start from; the one in TearDown leaves no
// rewritten label behind, even when an assertion ended the test early.
class ModelCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetUserSlotLabels(); }
  void TearDown() override { ResetUserSlotLabels(); }
};

// `model` counts from 0 and the number inside `label` from 1, so model 99 goes with "100:Carol
// OD".
struct LabelCase {
  int module;
  int model;
  const char16_t* label;
};

// First, last and odd entries of every list, as the unit shows them.
const LabelCase kLabelCases[] = {
    {ModuleComp, 0, u"01:S-Comp"},
    {ModuleComp, 5, u"06:L-Studio Comp"},
    {ModuleComp, 9, u"10:Blood Comp"},
    {ModuleWah, 0, u"01:Cry Wah"},
    {ModuleWah, 9, u"10:Talk Wah Oh"},
    {ModuleFxA, 0, u"01:3-Band EQ"},
    {ModuleFxA, 8, u"09:6 Stage Analog Phaser"},
    {ModuleFxA, 14, u"15:Flanger pro"},
    {ModuleFxA, 31, u"32:Low pass filter"},
    {ModuleFxA, 34, u"35:Pitch Shift"},
    {ModuleFxA, 35, u"36:808 OD"},
    {ModuleFxA, 39, u"40:Flex Boost"},
    {ModuleDsOd, 0, u"01:Tube DR"},
    {ModuleDsOd, 17, u"18:BeeBee +"},
    {ModuleDsOd, 30, u"31:Hustle Drive"},
    {ModuleDsOd, 31, u"32:Empty"},
    {ModuleDsOd, 41, u"42:Empty"},
    {ModuleAmp, 0, u"01:US Blues JR"},
    {ModuleAmp, 85, u"86:Mr. Smith CL"},
    {ModuleAmp, 98, u"99:Carol CL"},
    {ModuleAmp, 99, u"100:Carol OD"},
    {ModuleAmp, 107, u"108:Acoustic 3"},
    {ModuleAmp, 108, u"109:EMPTY"},
    {ModuleAmp, 127, u"128:EMPTY"},
    {ModuleCab, 0, u"01:US DLX 112"},
    {ModuleCab, 13, u"14;DR.ZEE 112"},
    {ModuleCab, 14, u"15:DR.ZEE 212"},
    {ModuleCab, 33, u"34:Cali 412 - 1"},
    {ModuleCab, 42, u"43:Acoustic 112"},
    {ModuleCab, 43, u"44:Empty"},
    {ModuleCab, 62, u"63:Empty"},
    {ModuleCab, 63, u""},
    {ModuleNs, 0, u"01:Noise Killer"},
    {ModuleNs, 2, u"03:Noise Gate"},
    {ModuleToneCap, 0, u"01:User1"},
    {ModuleToneCap, 8, u"09:User9"},
    {ModuleToneCap, 9, u"10:User10"},
    {ModuleToneCap, 45, u"46:User46"},
    {ModuleToneCap, 46, u"47;User47"},
    {ModuleToneCap, 47, u"48:User48"},
    {ModuleToneCap, 49, u"50:User50"},
    {ModuleEq, 0, u"01:3-Band EQ"},
    {ModuleEq, 7, u"08:Studio EQ Pro"},
    {ModuleFxB, 0, u"01:3-Band EQ"},
    {ModuleFxB, 34, u"35:Pitch Shift"},
    {ModuleFxB, 35, u""},
    {ModuleFxB, 37, u""},
    {ModuleDelay, 0, u"01:Digital"},
    {ModuleDelay, 8, u"09:Multi tap Delay"},
    {ModuleDelay, 13, u"14:Crystal Delay"},
    {ModuleReverb, 0, u"01:Room"},
    {ModuleReverb, 10, u"11:Dist-Reverb"},
};

// The address comparison matters for CAB 63 and FX B 35 and 37. Their stored text is empty, so a
// lookup that wrongly treated them as out of range would return equal text, but from a different
// string.
TEST_F(ModelCatalogueTest, LabelsAreTheUnitsTexts) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module << " model " << c.model);
    EXPECT_EQ(ModelLabel(c.module, c.model), std::u16string(c.label))
        << Narrow(ModelLabel(c.module, c.model));
    // The lookup and the array agree.
    EXPECT_EQ(&ModelLabel(c.module, c.model), &ModelListOf(c.module)[c.model]);
  }
}

// Expected row of the module table. `list` is compared as a pointer, so a row wired to another
// module's list fails even if the sizes agree.
struct ModuleCase {
  int module;
  const char16_t* name;
  const std::u16string* list;
  int entries;
  int offered;
  int firstUserSlot;
  int userSlots;
};

// The sizes are plain numbers, not the header's constants, so changing a constant makes this table
// disagree instead of following along. A new module or a resized list has to be entered here too.
const ModuleCase kModuleCases[] = {
    {ModuleSynth, u"SYNTH", nullptr, 0, 0, -1, 0},
    {ModuleComp, u"COMP", g_CompModelNames, 10, 10, -1, 0},
    {ModuleWah, u"WAH", g_WahModelNames, 10, 10, -1, 0},
    {ModuleFxA, u"FX A", g_FxModelNames, 40, 40, -1, 0},
    {ModuleDsOd, u"DS/OD", g_DriveModelNames, 42, 31, 31, 11},
    {ModuleAmp, u"AMP", g_AmpModelNames, 128, 108, 108, 20},
    {ModuleCab, u"CAB", g_CabModelNames, 64, 63, 43, 20},
    {ModuleNs, u"NS", g_NsModelNames, 3, 3, -1, 0},
    {ModuleToneCap, u"TONE CAP", g_ToneCapSlotNames, 50, 50, 0, 50},
    {ModuleEq, u"EQ", g_EqModelNames, 8, 8, -1, 0},
    {ModuleFxB, u"FX B", g_FxBModelNames, 38, 35, -1, 0},
    {ModuleDelay, u"DELAY", g_DelayModelNames, 14, 14, -1, 0},
    {ModuleReverb, u"REVERB", g_ReverbModelNames, 11, 11, -1, 0},
    {ModuleVol, u"VOL", nullptr, 0, 0, -1, 0},
    {ModuleFxLoop, u"FX LOOP", nullptr, 0, 0, -1, 0},
};

TEST_F(ModelCatalogueTest, ModuleTableGivesListsAndCounts) {
  for (const ModuleCase& c : kModuleCases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module);
    EXPECT_EQ(ModuleNameOfId(c.module), std::u16string_view(c.name));
    EXPECT_EQ(ModelListOf(c.module), c.list);
    EXPECT_EQ(ModelEntryCount(c.module), c.entries);
    EXPECT_EQ(OfferedModelCount(c.module), c.offered);
    EXPECT_EQ(ModuleCatalogue(c.module).firstUserSlot, c.firstUserSlot);
    EXPECT_EQ(ModuleCatalogue(c.module).userSlots, c.userSlots);
    // Each row the selector offers needs a label, so the offered count may not exceed the list
    // size.
    EXPECT_LE(c.offered, c.entries);
  }
}

// Every entry but the two stored with a semicolon is the model number
// counted from 1 (two digits below 100), a colon and a non-empty name; the
// entries past the last model (CAB 63, FX B 35 .. 37) are empty.
TEST_F(ModelCatalogueTest, EveryLabelCarriesItsModelNumber) {
  // Walks every id from 1 to 15. SYNTH, VOL and FX LOOP have zero entries, so the inner loop does
  // not run for them.
  for (int module = 1; module <= kModuleCount; ++module) {
    const int entries = ModelEntryCount(module);
    // Entries from `used` onwards must be empty: CAB has 64 entries with 63 in use, FX B has 38
    // with 35 in use.
    const int used = module == ModuleCab ? 63 : module == ModuleFxB ? 35 : entries;
    for (int model = 0; model < entries; ++model) {
      SCOPED_TRACE(testing::Message() << "module " << module << " model " << model);
      const std::u16string& label = ModelLabel(module, model);
      if (model >= used) {
        EXPECT_TRUE(label.empty());
        continue;
      }
      char prefix[16];
      // The precision pads to at least two digits and does not cut longer numbers: model 0 gives
      // "01" and model 99 gives "100".
      std::snprintf(prefix, sizeof prefix, "%.2d", model + 1);
      std::string expected = prefix;
      // These are "14;DR.ZEE 112" and "47;User47", at indices 13 and 46 because the index is one
      // below the number.
      const bool odd = (module == ModuleCab && model == 13) ||
                       (module == ModuleToneCap && model == 46);
      expected += odd ? ';' : ':';
      // Strictly longer than the prefix means that a name follows it. For "01:" the expected size
      // is 3, so the label needs at least 4 characters.
      ASSERT_GT(label.size(), expected.size());
      EXPECT_EQ(Narrow(label.substr(0, expected.size())), expected);
    }
  }
}

// Compares the 35 shared effects only. FX A goes on with drives from index 35, where FX B has
// empty entries.
TEST_F(ModelCatalogueTest, FxBRepeatsTheEffectModelsOfFxA) {
  for (int model = 0; model < kFxEffectModelCount; ++model)
    EXPECT_EQ(g_FxBModelNames[model], g_FxModelNames[model]) << model;
}

// Targets count from 0 while module ids count from 1, so this lookup is checked apart from
// ModuleNameOfId. The extreme int values exercise both ends of its range check.
TEST_F(ModelCatalogueTest, ModuleNamesFollowAssignTarget) {
  const struct {
    int target;
    const char16_t* name;
  } cases[] = {
      {TargetNone, u"SYNTH"}, {TargetComp, u"COMP"},     {TargetFxA, u"FX A"},
      {TargetDsOd, u"DS/OD"}, {TargetToneCap, u"TONE CAP"}, {TargetFxB, u"FX B"},
      {TargetReverb, u"REVERB"}, {TargetFxLoop, u"FX LOOP"},
      // No entry for VOL or anything else outside 0 .. 13.
      {TargetVol, u""},       {15, u""}, {-1, u""}, {INT_MIN, u""}, {INT_MAX, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ModuleNameOfTarget(c.target), std::u16string(c.name)) << c.target;
  EXPECT_EQ(g_ModuleNames[13], u"FX LOOP");
}

// Covers three kinds of miss: a module without a list, an id outside 1 to 15, and a model outside
// the list. For lists the first bad index is `entries`, hence COMP 10, AMP 128 and CAB 64; 255 is
// the largest value a model byte can hold.
TEST_F(ModelCatalogueTest, LookupsOutsideTheListsGiveEmptyText) {
  const struct {
    int module;
    int model;
  } cases[] = {
      {ModuleSynth, 0},   {ModuleVol, 0},     {ModuleFxLoop, 0}, {0, 0},
      {16, 0},            {-1, 0},            {INT_MAX, 0},      {ModuleComp, 10},
      {ModuleComp, -1},   {ModuleAmp, 128},   {ModuleAmp, 255},  {ModuleCab, 64},
      {ModuleFxB, 38},    {ModuleFxB, 39},    {ModuleToneCap, 50}, {ModuleNs, 3},
      {ModuleReverb, INT_MAX}, {ModuleDelay, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module << " model " << c.model);
    EXPECT_TRUE(ModelLabel(c.module, c.model).empty());
  }
  EXPECT_EQ(ModelListOf(0), nullptr);
  EXPECT_EQ(ModelEntryCount(99), 0);
  EXPECT_EQ(OfferedModelCount(-5), 0);
  EXPECT_TRUE(ModuleNameOfId(0).empty());
  EXPECT_TRUE(ModuleNameOfId(16).empty());
}

// For an index that is no slot, both texts are nullptr. For a tone-capture slot only `cleared` is,
// which marks a slot that accepts a name but refuses to be cleared.
struct SlotCase {
  int module;
  int model;
  bool isSlot;
  const char16_t* labelForName;  // label after SetUserSlotLabel(.., u"Clean")
  const char16_t* cleared;       // label after ClearUserSlotLabel, or nullptr
};

// Each slot range appears with its first and last index and the neighbours just outside. For AMP
// these are 107, 108, 127 and 128, so a range shifted by one fails on at least one row.
const SlotCase kSlotCases[] = {
    // DS slots "%d:"
    {ModuleDsOd, 30, false, nullptr, nullptr},
    {ModuleDsOd, 31, true, u"32:Clean", u"32:Empty"},
    {ModuleDsOd, 41, true, u"42:Clean", u"42:Empty"},
    {ModuleDsOd, 42, false, nullptr, nullptr},
    // NR slots "%d:", three digits from 100 on
    {ModuleAmp, 107, false, nullptr, nullptr},
    {ModuleAmp, 108, true, u"109:Clean", u"109:Empty"},
    {ModuleAmp, 127, true, u"128:Clean", u"128:Empty"},
    {ModuleAmp, 128, false, nullptr, nullptr},
    // IR slots "%d:"; the empty entry 63 is no slot
    {ModuleCab, 42, false, nullptr, nullptr},
    {ModuleCab, 13, false, nullptr, nullptr},
    {ModuleCab, 43, true, u"44:Clean", u"44:Empty"},
    {ModuleCab, 62, true, u"63:Clean", u"63:Empty"},
    {ModuleCab, 63, false, nullptr, nullptr},
    {ModuleCab, 64, false, nullptr, nullptr},
    // Tone-capture slots "%.2d:"; they are renamed, never cleared
    {ModuleToneCap, 0, true, u"01:Clean", nullptr},
    {ModuleToneCap, 5, true, u"06:Clean", nullptr},
    {ModuleToneCap, 46, true, u"47:Clean", nullptr},
    {ModuleToneCap, 49, true, u"50:Clean", nullptr},
    {ModuleToneCap, 50, false, nullptr, nullptr},
    {ModuleToneCap, -1, false, nullptr, nullptr},
    // Modules without user slots
    {ModuleComp, 0, false, nullptr, nullptr},
    {ModuleFxB, 35, false, nullptr, nullptr},
    {ModuleSynth, 0, false, nullptr, nullptr},
    {ModuleFxLoop, 0, false, nullptr, nullptr},
    {0, 0, false, nullptr, nullptr},
    {99, 5, false, nullptr, nullptr},
};

// The order within a case matters. The slot is renamed first, so that a successful clear has
// something to replace and a refused clear can be seen to leave "Clean" in place.
TEST_F(ModelCatalogueTest, UserSlotLabelsAreRewrittenOnlyInTheirSlots) {
  for (const SlotCase& c : kSlotCases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module << " model " << c.model);
    ResetUserSlotLabels();
    // Has to be a copy: ModelLabel returns a reference to the live list element, which would
    // change along with the label and make the later comparison pass regardless.
    const std::u16string before = ModelLabel(c.module, c.model);
    EXPECT_EQ(IsUserSlotModel(c.module, c.model), c.isSlot);

    EXPECT_EQ(SetUserSlotLabel(c.module, c.model, u"Clean"), c.isSlot);
    if (c.isSlot) {
      EXPECT_EQ(ModelLabel(c.module, c.model), std::u16string(c.labelForName));
      EXPECT_EQ(FormatUserSlotLabel(c.module, c.model, u"Clean"),
                std::u16string(c.labelForName));
    } else {
      EXPECT_EQ(ModelLabel(c.module, c.model), before);
      EXPECT_TRUE(FormatUserSlotLabel(c.module, c.model, u"Clean").empty());
    }

    // A tone-capture slot must return false here although the rename just succeeded, since
    // clearing is limited to the plain "%d:" format.
    EXPECT_EQ(ClearUserSlotLabel(c.module, c.model), c.cleared != nullptr);
    if (c.cleared != nullptr) {
      EXPECT_EQ(ModelLabel(c.module, c.model), std::u16string(c.cleared));
    } else if (c.isSlot) {
      EXPECT_EQ(ModelLabel(c.module, c.model), std::u16string(c.labelForName));
    }
  }
}

// Index 110 becomes number 111. The entries on either side, the last factory model and a slot in
// another list must keep their text, which would expose a write to a wrong index or list.
TEST_F(ModelCatalogueTest, RewritingOneSlotLeavesItsNeighbours) {
  ASSERT_TRUE(SetUserSlotLabel(ModuleAmp, 110, u"My NR"));
  EXPECT_EQ(g_AmpModelNames[110], u"111:My NR");
  EXPECT_EQ(g_AmpModelNames[109], u"110:EMPTY");
  EXPECT_EQ(g_AmpModelNames[111], u"112:EMPTY");
  EXPECT_EQ(g_AmpModelNames[107], u"108:Acoustic 3");
  EXPECT_EQ(g_CabModelNames[45], u"46:Empty");  // other lists untouched
}

TEST_F(ModelCatalogueTest, SlotNamesKeepTheirTextAsGiven) {
  // Names come as the unit or the user gives them: empty, digits only, long,
  // non-ASCII.
  const struct {
    const char16_t* name;
    const char16_t* label;
  } cases[] = {
      {u"", u"07:"},
      {u"123", u"07:123"},
      {u"A very long capture name of many words", u"07:A very long capture name of many words"},
      {u"Caf\u00e9 \u20ac", u"07:Caf\u00e9 \u20ac"},
  };
  // Index 6 gives the prefix "07:". Each name is read back through ToneCapSlotName as well, so
  // prefix and stripping have to agree. The empty name leaves a label of exactly three characters,
  // the shortest that function accepts, and "123" shows that digits in a name are not taken for
  // the number.
  for (const auto& c : cases) {
    ASSERT_TRUE(SetUserSlotLabel(ModuleToneCap, 6, c.name));
    EXPECT_EQ(g_ToneCapSlotNames[6], std::u16string(c.label));
    EXPECT_EQ(ToneCapSlotName(6), std::u16string_view(c.name));
  }
}

// Stripping goes by position and does not look for a colon, which is why the label with a
// semicolon gives its name like the others.
TEST_F(ModelCatalogueTest, ToneCapSlotNameDropsNumberAndSeparator) {
  EXPECT_EQ(ToneCapSlotName(0), u"User1");
  EXPECT_EQ(ToneCapSlotName(46), u"User47");  // stored as "47;User47"
  EXPECT_EQ(ToneCapSlotName(49), u"User50");
  EXPECT_TRUE(ToneCapSlotName(-1).empty());
  EXPECT_TRUE(ToneCapSlotName(50).empty());
}

// Overwrites all the user slots first: 11 DS/OD, 20 AMP, 20 CAB and 50 TONE CAP.
TEST_F(ModelCatalogueTest, ResetRestoresThePlaceholders) {
  for (int m = 31; m < 42; ++m) SetUserSlotLabel(ModuleDsOd, m, u"x");
  for (int m = 108; m < 128; ++m) SetUserSlotLabel(ModuleAmp, m, u"x");
  for (int m = 43; m < 63; ++m) SetUserSlotLabel(ModuleCab, m, u"x");
  for (int m = 0; m < 50; ++m) SetUserSlotLabel(ModuleToneCap, m, u"x");
  ResetUserSlotLabels();
  // The sample table tells a reset from a clear: AMP 108 has to read "109:EMPTY" again, while
  // ClearUserSlotLabel would have left "109:Empty". It also holds factory labels, which must come
  // through unchanged.
  for (const LabelCase& c : kLabelCases)
    EXPECT_EQ(ModelLabel(c.module, c.model), std::u16string(c.label))
        << c.module << "/" << c.model;
}

}  // namespace
