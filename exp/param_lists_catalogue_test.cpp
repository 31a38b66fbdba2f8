// The FUNCTION lists against the parameter catalogue: every row names the
// knob parameter of the same position in the model's knob list, with the
// word index the catalogue gives that name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/param_tables.h"
#include "catalogue/preset_record.h"
#include "exp/param_lists.h"

namespace {

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

struct ModuleCase {
  const char* name;
  int target;
  int models;            // model bytes that have a list
  bool namedOnce;        // the catalogue names the knobs under model 0 only
};

// Every target whose rows are the catalogue's knob rows.
const ModuleCase kKnobModules[] = {
    {"COMP", TargetComp, kCompModelCount, false},
    {"WAH", TargetWah, kWahModelCount, false},
    {"FX A", TargetFxA, kFxModelCount, false},
    {"DS/OD", TargetDsOd, kDriveModelCount, true},
    {"AMP", TargetAmp, kAmpModelCount, true},
    {"CAB", TargetCab, kCabFactoryModelCount, true},
    {"NS", TargetNs, kNsModelCount, false},
    {"TONE CAP", TargetToneCap, kToneCapSlotCount, true},
    {"EQ", TargetEq, kEqModelCount, false},
    {"FX B", TargetFxB, kFxEffectModelCount, false},
    {"REVERB", TargetReverb, kReverbModelCount, false},
    {"FX LOOP", TargetFxLoop, 1, false},
};

// The knob list of (row, model) without the names a list leaves out.
std::vector<std::u16string> KnobNames(int row, int model, const std::u16string& leaveOut) {
  std::vector<std::u16string> names;
  for (int k = 0; k < KnobParamCount(row, model); ++k) {
    const std::u16string name(KnobParamName(row, model, k));
    if (name != leaveOut) names.push_back(name);
  }
  return names;
}

void ExpectRowsAreKnobs(const AssignList& list, int row, int model, const char* what,
                        const std::u16string& leaveOut = u"") {
  const std::vector<std::u16string> knobs = KnobNames(row, model, leaveOut);
  ASSERT_EQ(list.count, static_cast<int>(knobs.size())) << what << " model " << model;
  for (int k = 0; k < list.count; ++k) {
    EXPECT_EQ(Narrow(ParamName(row, model, list.rows[k].param)), Narrow(knobs[k]))
        << what << " model " << model << " row " << k << " label " << Narrow(list.rows[k].label);
  }
}

TEST(AssignListCatalogue, RowsAreTheKnobListInOrder) {
  for (const ModuleCase& c : kKnobModules) {
    const int row = ParamRowOfModule(ModuleOfTarget(c.target));
    ASSERT_GE(row, 0) << c.name;
    for (int m = 0; m < c.models; ++m) {
      const AssignList list = AssignParamList(c.target, m);
      ASSERT_GT(list.count, 0) << c.name << " model " << m;
      ExpectRowsAreKnobs(list, row, c.namedOnce ? 0 : m, c.name);
    }
  }
}

TEST(AssignListCatalogue, DelayWithoutTempoSyncIsTheKnobList) {
  const int row = ParamRowOfModule(ModuleDelay);
  for (int m = 0; m < kDelayModelCount; ++m) {
    // "13:Fuzz Delay" has "Cab" in its knob list, which the list leaves out.
    ExpectRowsAreKnobs(DelayAssignList(m, 0), row, m, "DELAY", m == 12 ? u"Cab" : u"");
  }
}

TEST(AssignListCatalogue, DelayTempoSyncWordIsNamedSo) {
  const int row = ParamRowOfModule(ModuleDelay);
  for (int m = 0; m < kDelayModelCount; ++m)
    EXPECT_EQ(Narrow(ParamName(row, m, DelayTempoSyncWord(m))), "Tempo Sync") << "model " << m;
  EXPECT_EQ(DelayTempoSyncWord(-1), -1);
  EXPECT_EQ(DelayTempoSyncWord(kDelayModelCount), -1);
}

// With "Tempo Sync" 1 exactly the time words' rows leave the list; every
// other row keeps its parameter index and order.
TEST(AssignListCatalogue, DelayTempoSyncListDropsTheTimeRows) {
  struct TimeWords {
    int model;
    std::vector<int> words;
  };
  const TimeWords cases[] = {
      {0, {2}}, {1, {2}}, {2, {3}}, {3, {2}}, {4, {2}}, {5, {2}}, {6, {2}},
      {7, {4, 7}}, {8, {4, 7, 10, 13}}, {9, {2}}, {10, {2}}, {11, {2}}, {12, {2}}, {13, {2}}};
  const int row = ParamRowOfModule(ModuleDelay);
  for (const TimeWords& c : cases) {
    const AssignList all = DelayAssignList(c.model, 0);
    const AssignList synced = DelayAssignList(c.model, 1);
    std::vector<int> expected;
    for (int k = 0; k < all.count; ++k) {
      bool time = false;
      for (int w : c.words) time = time || all.rows[k].param == w;
      if (!time) expected.push_back(all.rows[k].param);
    }
    ASSERT_EQ(synced.count, static_cast<int>(expected.size())) << "model " << c.model;
    EXPECT_EQ(all.count - synced.count, static_cast<int>(c.words.size())) << "model " << c.model;
    for (int k = 0; k < synced.count; ++k)
      EXPECT_EQ(synced.rows[k].param, expected[k]) << "model " << c.model << " row " << k;
    for (int w : c.words)
      EXPECT_EQ(Narrow(ParamName(row, c.model, w)).substr(0, 4), "Time") << "model " << c.model;
  }
}

// CAB's user slots list the four tone controls, four rows above their
// place in the cabinet list, with the same parameter indexes.
TEST(AssignListCatalogue, CabUserLayoutIsTheCabinetToneRows) {
  const AssignList cabinet = CabAssignList(0);
  for (int m = kCabFactoryModelCount; m < kCabModelCount; ++m) {
    const AssignList user = CabAssignList(m);
    ASSERT_EQ(user.count, 4) << "model " << m;
    for (int k = 0; k < user.count; ++k) {
      EXPECT_EQ(user.rows[k].param, cabinet.rows[k + 4].param);
      EXPECT_EQ(std::u16string(user.rows[k].label), std::u16string(cabinet.rows[k + 4].label));
    }
  }
}

// Labels are the lists' own texts; where they differ from the catalogue's
// names it is only in these spellings.
TEST(AssignListCatalogue, LabelsDifferFromTheCatalogueOnlyWhereKnown) {
  struct Spelling {
    const char16_t* catalogue;
    const char16_t* list;
  };
  const Spelling known[] = {
      {u"Sensitvity", u"Sensitive"}, {u"Thresdold", u"Threshold"}, {u"Retio", u"Ratio"},
      {u"Sens", u"Sends"},          {u"Fc4", u"Freq4"},           {u"Gain", u"Gain4"},
      {u"Center1", u"Center 1"},    {u"Distance1", u"Distance 1"}, {u"Center2", u"Center 2"},
      {u"Distance2", u"Distance 2"}, {u"Eariy Reflection", u"Early Refletion"},
      {u"Threshold", u"Sensitive"}, {u"Return Level", u"Retuen Level"}, {u"Delay", u"Decay"},
      {u"Rete1", u"Rate 1"},        {u"4kKHz", u"4KHZ"},          {u"Mid Hi Gain", u"Mid High Gain"},
      {u"Mid Hi Freq", u"Mid High Freq"}, {u"Mid Hi Q", u"Mid High Q"},
      {u"Filler Output", u"Filter Output"}};
  auto acceptable = [&](const std::u16string& cat, const std::u16string& label) {
    if (cat == label) return true;
    for (const Spelling& s : known)
      if (cat == s.catalogue && label == s.list) return true;
    // "Hz"/"KHz" of the catalogue are "HZ"/"KHZ" in the EQ lists; blanks
    // before a digit and "Feedbeck" are the catalogue's.
    std::u16string a, b;
    for (char16_t ch : cat) if (ch != u' ') a += (ch >= u'a' && ch <= u'z') ? ch - 32 : ch;
    for (char16_t ch : label) if (ch != u' ') b += (ch >= u'a' && ch <= u'z') ? ch - 32 : ch;
    return a == b || (a == u"FEEDBECK" && b == u"FEEDBACK");
  };
  std::vector<std::string> odd;
  auto check = [&](const char* what, int row, int model, const AssignList& list) {
    for (int k = 0; k < list.count; ++k) {
      const std::u16string cat(ParamName(row, model, list.rows[k].param));
      if (!acceptable(cat, list.rows[k].label))
        odd.push_back(std::string(what) + " " + std::to_string(model) + ": " + Narrow(cat) +
                      " / " + Narrow(list.rows[k].label));
    }
  };
  for (const ModuleCase& c : kKnobModules) {
    const int row = ParamRowOfModule(ModuleOfTarget(c.target));
    for (int m = 0; m < c.models; ++m)
      check(c.name, row, c.namedOnce ? 0 : m, AssignParamList(c.target, m));
  }
  for (int m = 0; m < kDelayModelCount; ++m)
    check("DELAY", ParamRowOfModule(ModuleDelay), m, DelayAssignList(m, 0));
  for (const std::string& s : odd) ADD_FAILURE() << s;
}

}  // namespace

namespace {

// Targets and model bytes without a list give an empty list, never a row
// read from outside a table.
TEST(AssignListCatalogue, OutOfRangeGivesEmptyLists) {
  for (int target : {-1, 15, 16, 255})
    for (int model : {0, 1, 255}) EXPECT_EQ(AssignParamList(target, model).count, 0);
  struct Bound {
    AssignList (*list)(int);
    int models;
  };
  const Bound bounds[] = {
      {CompAssignList, kCompModelCount},     {WahAssignList, kWahModelCount},
      {FxAAssignList, kFxModelCount},        {FxBAssignList, kFxEffectModelCount},
      {DsOdAssignList, kDriveModelCount},    {AmpAssignList, kAmpModelCount},
      {CabAssignList, kCabModelCount},       {NsAssignList, kNsModelCount},
      {ToneCapAssignList, kToneCapSlotCount}, {EqAssignList, kEqModelCount},
      {ReverbAssignList, kReverbModelCount}};
  for (const Bound& b : bounds) {
    EXPECT_GT(b.list(b.models - 1).count, 0);
    for (int model : {-1, -1000, b.models, b.models + 1, 255, 256, 100000}) {
      const AssignList list = b.list(model);
      EXPECT_EQ(list.count, 0) << model;
      EXPECT_EQ(list.rows, nullptr) << model;
    }
  }
  for (int model : {-1, kDelayModelCount, 255})
    for (int sync : {0, 1}) EXPECT_EQ(DelayAssignList(model, sync).count, 0);
  for (int sync : {-1, 2, 65535}) EXPECT_EQ(DelayAssignList(0, sync).count, 0);
  EXPECT_EQ(DelayTempoSyncValue(-1), -1);
  EXPECT_EQ(DelayTempoSyncValue(kDelayModelCount), -1);
}

// No list holds more than two pages, and the one-page and two-page lists
// are the ones the page arrows serve.
TEST(AssignListCatalogue, PageCounts) {
  for (int target = 1; target < kAssignTargetCount; ++target) {
    for (int model = 0; model < 256; ++model) {
      for (int sync = 0; sync < 2; ++sync) {
        const AssignList list =
            target == TargetDelay ? DelayAssignList(model, sync) : AssignParamList(target, model);
        EXPECT_LE(list.count, 2 * kAssignRowsPerPage);
        const bool twoPages = AssignListPageCount(list) == 2;
        const bool expected = (target == TargetFxA && model == 2) ||
                              (target == TargetFxB && model == 2) ||
                              (target == TargetEq && (model == 5 || model == 7)) ||
                              (target == TargetDelay && model == 7 && sync == 0) ||
                              (target == TargetDelay && model == 8);
        EXPECT_EQ(twoPages, expected) << target << " " << model << " " << sync;
      }
    }
  }
  EXPECT_EQ(AssignListPageCount(SynthAssignList()), 2);
  EXPECT_EQ(AssignListPageCount(AssignList{nullptr, 0}), 0);
}

}  // namespace
