// The FUNCTION list pickers: which rows each list accepts and what a pick
// stores, for both pedals, every paged list on each page and both DELAY
// "Tempo Sync" states.
#include <gtest/gtest.h>

#include <cstring>

#include "exp/param_lists.h"
#include "exp/param_lists_test_support.h"

namespace {

// One click and its expected result. row is the place on the visible page, while listRow counts
// over both pages: row 3 on page 1 is list row 13. For refused cases param and listRow are not
// read.
struct PickCase {
  const char* name;
  ListSetup setup;
  int row;
  bool accepted;
  int param;    // stored parameter index when accepted
  int listRow;  // stored list row when accepted
};

constexpr int S = TargetNone;  // SYNTH's slot

// Grouped by target, with most lists tried at their last row and one past it. "delay multi synced
// p1 output" shows all three numbers apart: without its four time rows the list has 13 rows, so
// visible row 2 on page 1 is list row 12, and that row stores parameter index 17. "delay dual
// synced page 1" has 9 rows on one page, so its page byte is ignored.
const PickCase kPickCases[] = {
    // SYNTH: one list of two pages, whatever the model.
    {"synth p0 first", {S, 0, 0, 0, 0}, 0, true, 1, 0},
    {"synth p0 row 9", {S, 0, 0, 0, 0}, 9, true, 16, 9},
    {"synth p1 row 3", {S, 0, 0, 1, 0}, 3, true, 22, 13},
    {"synth p1 row 8", {S, 5, 1, 1, 0}, 8, true, 30, 18},
    {"synth p1 row 9", {S, 0, 0, 1, 0}, 9, false, 0, 0},
    {"synth p2", {S, 0, 0, 2, 0}, 0, false, 0, 0},
    // COMP
    {"comp limit row 1", {TargetComp, 8, 0, 0, 0}, 1, true, 1, 1},
    {"comp limit row 2", {TargetComp, 8, 0, 0, 0}, 2, false, 0, 0},
    {"comp 3-band row 9", {TargetComp, 7, 1, 0, 0}, 9, true, 9, 9},
    {"comp model 10", {TargetComp, 10, 0, 0, 0}, 0, false, 0, 0},
    {"comp model 255", {TargetComp, 255, 0, 0, 0}, 0, false, 0, 0},
    // WAH
    {"wah auto output", {TargetWah, 6, 0, 0, 0}, 4, true, 5, 4},
    {"wah touch output", {TargetWah, 7, 1, 0, 0}, 4, true, 5, 4},
    {"wah touch row 5", {TargetWah, 7, 0, 0, 0}, 5, false, 0, 0},
    {"wah custom q", {TargetWah, 5, 0, 0, 0}, 4, true, 4, 4},
    // FX A / FX B
    {"fxa slow gear row 1", {TargetFxA, 3, 0, 0, 0}, 1, true, 1, 1},
    {"fxa slow gear row 2", {TargetFxA, 3, 0, 0, 0}, 2, false, 0, 0},
    {"fxa slow gear row 9", {TargetFxA, 3, 0, 0, 0}, 9, false, 0, 0},
    {"fxa rotary output", {TargetFxA, 22, 0, 0, 0}, 3, true, 4, 3},
    {"fxa tri-chorus output", {TargetFxA, 26, 0, 0, 0}, 7, true, 8, 7},
    {"fxa studio eq p0 row 9", {TargetFxA, 2, 0, 0, 0}, 9, true, 9, 9},
    {"fxa studio eq p1 row 2", {TargetFxA, 2, 0, 1, 0}, 2, true, 12, 12},
    {"fxa studio eq p1 row 4", {TargetFxA, 2, 1, 1, 0}, 4, true, 14, 14},
    {"fxa studio eq p1 row 5", {TargetFxA, 2, 0, 1, 0}, 5, false, 0, 0},
    {"fxa studio eq p2 is p1", {TargetFxA, 2, 0, 2, 0}, 0, true, 10, 10},
    {"fxa drive output", {TargetFxA, 39, 0, 0, 0}, 2, true, 2, 2},
    {"fxa model 40", {TargetFxA, 40, 0, 0, 0}, 0, false, 0, 0},
    {"fxb pitch shift", {TargetFxB, 34, 1, 0, 0}, 3, true, 3, 3},
    {"fxb studio eq p1", {TargetFxB, 2, 1, 1, 0}, 0, true, 10, 10},
    {"fxb model 35", {TargetFxB, 35, 0, 0, 0}, 0, false, 0, 0},
    {"fxb model 37", {TargetFxB, 37, 0, 0, 0}, 2, false, 0, 0},
    {"fxb chorus output", {TargetFxB, 25, 0, 0, 0}, 4, true, 5, 4},
    // DS/OD, AMP, CAB, NS, TONE CAP, FX LOOP, VOL
    {"dsod output", {TargetDsOd, 41, 0, 0, 0}, 4, true, 4, 4},
    {"dsod row 5", {TargetDsOd, 0, 0, 0, 0}, 5, false, 0, 0},
    {"dsod model 42", {TargetDsOd, 42, 0, 0, 0}, 0, false, 0, 0},
    {"amp preamp out", {TargetAmp, 0, 0, 0, 0}, 4, true, 6, 4},
    {"amp master", {TargetAmp, 127, 1, 0, 0}, 7, true, 9, 7},
    {"amp row 8", {TargetAmp, 0, 0, 0, 0}, 8, false, 0, 0},
    {"amp model 128", {TargetAmp, 128, 0, 0, 0}, 0, false, 0, 0},
    {"cab center 1", {TargetCab, 0, 0, 0, 0}, 0, true, 1, 0},
    {"cab center 2", {TargetCab, 0, 0, 0, 0}, 2, true, 4, 2},
    {"cab mic mix", {TargetCab, 42, 0, 0, 0}, 8, true, 11, 8},
    {"cab row 9", {TargetCab, 42, 0, 0, 0}, 9, false, 0, 0},
    {"cab user low cut", {TargetCab, 43, 0, 0, 0}, 0, true, 6, 0},
    {"cab user output", {TargetCab, 62, 1, 0, 0}, 3, true, 9, 3},
    {"cab user row 4", {TargetCab, 43, 0, 0, 0}, 4, false, 0, 0},
    {"cab model 64", {TargetCab, 64, 0, 0, 0}, 0, false, 0, 0},
    {"ns killer row 2", {TargetNs, 0, 0, 0, 0}, 2, false, 0, 0},
    {"ns reducer output", {TargetNs, 1, 0, 0, 0}, 2, true, 2, 2},
    {"ns gate row 4", {TargetNs, 2, 0, 0, 0}, 4, true, 4, 4},
    {"ns model 3", {TargetNs, 3, 0, 0, 0}, 0, false, 0, 0},
    {"tone cap output", {TargetToneCap, 49, 0, 0, 0}, 3, true, 3, 3},
    {"tone cap row 4", {TargetToneCap, 0, 0, 0, 0}, 4, false, 0, 0},
    {"tone cap slot 50", {TargetToneCap, 50, 0, 0, 0}, 0, false, 0, 0},
    {"fx loop mix", {TargetFxLoop, 200, 0, 0, 0}, 2, true, 2, 2},
    {"fx loop row 3", {TargetFxLoop, 0, 0, 0, 0}, 3, false, 0, 0},
    {"vol min", {TargetVol, 77, 1, 0, 0}, 1, true, 1, 1},
    {"vol curve row", {TargetVol, 0, 0, 0, 0}, 3, false, 0, 0},
    // EQ
    {"eq 3-band output", {TargetEq, 0, 0, 0, 0}, 3, true, 3, 3},
    {"eq 3-band row 4", {TargetEq, 0, 0, 1, 0}, 4, false, 0, 0},
    {"eq g-10 p0 row 9", {TargetEq, 5, 0, 0, 0}, 9, true, 9, 9},
    {"eq g-10 p1 output", {TargetEq, 5, 0, 1, 0}, 0, true, 10, 10},
    {"eq g-10 p1 row 1", {TargetEq, 5, 0, 1, 0}, 1, false, 0, 0},
    {"eq g-10 p2 is p0", {TargetEq, 5, 0, 2, 0}, 3, true, 3, 3},
    {"eq pro p1 output", {TargetEq, 7, 1, 1, 0}, 7, true, 17, 17},
    {"eq pro p1 row 8", {TargetEq, 7, 0, 1, 0}, 8, false, 0, 0},
    {"eq model 8", {TargetEq, 8, 0, 0, 0}, 0, false, 0, 0},
    // REVERB
    {"reverb room output", {TargetReverb, 0, 0, 0, 0}, 5, true, 6, 5},
    {"reverb room row 6", {TargetReverb, 0, 0, 0, 0}, 6, false, 0, 0},
    {"reverb filter output", {TargetReverb, 3, 0, 0, 0}, 9, true, 10, 9},
    {"reverb fl output", {TargetReverb, 4, 0, 1, 0}, 9, true, 10, 9},
    {"reverb dist output", {TargetReverb, 10, 1, 0, 0}, 8, true, 10, 8},
    {"reverb dist row 9", {TargetReverb, 10, 0, 0, 0}, 9, false, 0, 0},
    {"reverb model 11", {TargetReverb, 11, 0, 0, 0}, 0, false, 0, 0},
    // DELAY
    {"delay digital time", {TargetDelay, 0, 0, 0, 0}, 2, true, 2, 2},
    {"delay digital synced output", {TargetDelay, 0, 0, 0, 1}, 2, true, 3, 2},
    {"delay digital synced row 3", {TargetDelay, 0, 0, 0, 1}, 3, false, 0, 0},
    {"delay dynamic synced output", {TargetDelay, 2, 0, 0, 1}, 3, true, 4, 3},
    {"delay pingpong output", {TargetDelay, 9, 0, 0, 0}, 3, true, 4, 3},
    {"delay fuzz output", {TargetDelay, 12, 0, 0, 0}, 6, true, 7, 6},
    {"delay dual p1 output", {TargetDelay, 7, 0, 1, 0}, 0, true, 11, 10},
    {"delay dual p1 row 1", {TargetDelay, 7, 0, 1, 0}, 1, false, 0, 0},
    {"delay dual p0 level 2", {TargetDelay, 7, 1, 0, 0}, 9, true, 9, 9},
    {"delay dual synced output", {TargetDelay, 7, 0, 0, 1}, 8, true, 11, 8},
    {"delay dual synced row 9", {TargetDelay, 7, 0, 0, 1}, 9, false, 0, 0},
    {"delay dual synced page 1", {TargetDelay, 7, 0, 1, 1}, 8, true, 11, 8},
    {"delay multi p1 time 3", {TargetDelay, 8, 0, 1, 0}, 0, true, 10, 10},
    {"delay multi p1 time 4", {TargetDelay, 8, 0, 1, 0}, 3, true, 13, 13},
    {"delay multi p1 output", {TargetDelay, 8, 1, 1, 0}, 6, true, 17, 16},
    {"delay multi p1 row 7", {TargetDelay, 8, 0, 1, 0}, 7, false, 0, 0},
    {"delay multi synced p1 output", {TargetDelay, 8, 0, 1, 1}, 2, true, 17, 12},
    {"delay multi synced p1 row 3", {TargetDelay, 8, 0, 1, 1}, 3, false, 0, 0},
    {"delay multi synced p0 level 3", {TargetDelay, 8, 0, 0, 1}, 9, true, 12, 9},
    {"delay multi p2 is p1", {TargetDelay, 8, 0, 2, 0}, 0, true, 10, 10},
    {"delay sync 2", {TargetDelay, 0, 0, 0, 2}, 0, false, 0, 0},
    {"delay model 14", {TargetDelay, 14, 0, 0, 0}, 0, false, 0, 0},
};

// Runs each case from a fresh setup and checks both what was stored and what had to stay
// untouched.
TEST(AssignParamPick, EveryCase) {
  for (const PickCase& c : kPickCases) {
    SCOPED_TRACE(c.name);
    // Puts both pedals into a known state, with marker values in param and listRow, so a write can
    // be told from no write.
    ApplyListSetup(c.setup);
    // 0 is EXP1 and 1 is EXP2; p ^ 1 below is therefore the other pedal.
    const int p = c.setup.pedal;
    const bool result = CallAssignParamPicker(c.setup.target, static_cast<uint8_t>(c.setup.model), c.row);
    EXPECT_EQ(result, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(g_EditPreset.expAssign.param[p], c.param);
      EXPECT_EQ(g_EditPreset.expAssign.listRow[p], c.listRow);
    } else {
      // A refused click must leave the markers in place; returning false after storing something
      // would fail here.
      EXPECT_EQ(g_EditPreset.expAssign.param[p], kUntouchedParam);
      EXPECT_EQ(g_EditPreset.expAssign.listRow[p], kUntouchedRow);
    }
    // The other pedal and both targets stay as they were.
    EXPECT_EQ(g_EditPreset.expAssign.param[p ^ 1], kUntouchedParam);
    EXPECT_EQ(g_EditPreset.expAssign.listRow[p ^ 1], kUntouchedRow);
    // A pick chooses a parameter within the current list and does not change which list the pedal
    // targets.
    EXPECT_EQ(g_EditPreset.expAssign.target[p], c.setup.target);
    EXPECT_EQ(g_EditPreset.expAssign.target[p ^ 1], c.setup.target);
  }
}

// Whatever a list shows, a pick of a shown row stores that row's parameter
// index and its place counted over the pages; a row beyond the page is
// refused. Checked for every target, model byte 0 .. 255, page 0 .. 2 and
// row 0 .. 9 against the list lookups.
TEST(AssignParamPick, AgreesWithTheListForEveryModelPageAndRow) {
  // Works out the expected answer from the list lookup instead of a written table, so it also
  // covers combinations the cases above do not name. Each target gets 256 * 3 * 10 = 7680 picks,
  // DELAY three times that.
  for (int target = 0; target < kAssignTargetCount; ++target) {
    for (int model = 0; model < 256; ++model) {
      for (int page = 0; page < 3; ++page) {
        // Only the DELAY list depends on "Tempo Sync". The value 2 is included because it stands
        // for neither list and must give an empty one.
        for (int sync = 0; sync < (target == TargetDelay ? 3 : 1); ++sync) {
          // Must come before the lookup: AssignParamList is not given the sync value, so for DELAY
          // it has to find it in the preset. page & 1 makes the edited pedal alternate along with
          // the page.
          ApplyListSetup({target, model, page & 1, page, sync});
          const AssignList list = AssignParamList(target, model);
          // The page a list reads: SYNTH its byte as it is, EQ page 1 only
          // for byte 1, the other paged lists page 1 for any non-zero byte.
          int shown = 0;
          // A list of one page, or an empty one, ignores the page byte, so shown stays 0.
          if (AssignListPageCount(list) == 2) {
            if (target == TargetNone) shown = page;
            else if (target == TargetEq) shown = page == 1 ? 1 : 0;
            else shown = page != 0 ? 1 : 0;
          }
          for (int row = 0; row < kAssignRowsPerPage; ++row) {
            // Repeated for each row because an accepted pick writes to the preset; each click
            // starts from the same state.
            ApplyListSetup({target, model, page & 1, page, sync});
            // Multi tap with sync 0 and page byte 2 shows page 1, so row 6 is list row 16, the
            // last of 17. Row 7 would be 17 and is refused.
            const int at = kAssignRowsPerPage * shown + row;
            const bool expected = at < list.count && (target != TargetNone || shown < 2);
            const bool got = CallAssignParamPicker(target, static_cast<uint8_t>(model), row);
            // ASSERT ends the test at the first mismatch; with this many picks one wrong rule
            // would otherwise fill the log.
            ASSERT_EQ(got, expected) << "target " << target << " model " << model << " page "
                                     << page << " sync " << sync << " row " << row;
            // A refused pick stored nothing, and for a row past the end list.rows[at] must not be
            // read.
            if (!got) continue;
            ASSERT_EQ(g_EditPreset.expAssign.param[page & 1], list.rows[at].param);
            ASSERT_EQ(g_EditPreset.expAssign.listRow[page & 1], at);
          }
        }
      }
    }
  }
}

TEST(AssignParamPick, OutOfRangeTargetsAndRowsAreRefused) {
  for (int target : {-1, 15, 16, 255, 1000}) {
    // The state is a valid COMP setup, so a refusal can come only from the target number passed
    // in.
    ApplyListSetup({TargetComp, 0, 0, 0, 0});
    EXPECT_FALSE(CallAssignParamPicker(target, 0, 0)) << target;
    EXPECT_EQ(g_EditPreset.expAssign.param[0], kUntouchedParam);
  }
  // The row is passed as an int so that 256 can be tried: cut down to a byte it would become 0, a
  // valid row. The range check therefore has to happen before the value is narrowed.
  for (int row : {-1, 10, 11, 255, 256}) {
    // COMP model 7 fills the page with ten rows, so 10 is the first row past both the list and the
    // page.
    ApplyListSetup({TargetComp, 7, 0, 0, 0});
    EXPECT_FALSE(CallAssignParamPicker(TargetComp, 7, row)) << row;
    EXPECT_EQ(g_EditPreset.expAssign.listRow[0], kUntouchedRow);
  }
  // The pickers themselves refuse rows beyond a page too.
  for (int target = 0; target < kAssignTargetCount; ++target) {
    ApplyListSetup({target, 0, 0, 0, 0});
    // Calls through the table directly, without the range check in CallAssignParamPicker, so the
    // refusal must come from each picker itself. 255 is the largest row a byte can hold.
    EXPECT_FALSE(g_AssignParamPickers[target](0, 10)) << target;
    EXPECT_FALSE(g_AssignParamPickers[target](0, 255)) << target;
  }
}

// Any non-zero editedPedal edits EXP2; nothing is written outside the two
// pedals' bytes.
TEST(AssignParamPick, EditedPedalAboveOneIsExp2) {
  ApplyListSetup({TargetComp, 7, 1, 0, 0});
  // Set after the setup, which chose pedal 1. A picker that used the byte as an index would write
  // far outside the two-element arrays.
  g_AssignViewState.editedPedal = 7;
  // Taken after the setup and before the pick, so any difference found below was made by the pick.
  const ExpAssignment before = g_EditPreset.expAssign;
  EXPECT_TRUE(CallAssignParamPicker(TargetComp, 7, 5));
  EXPECT_EQ(g_EditPreset.expAssign.param[1], 5);
  EXPECT_EQ(g_EditPreset.expAssign.listRow[1], 5);
  EXPECT_EQ(g_EditPreset.expAssign.param[0], before.param[0]);
  // The bytes of the record that a pick does not own are compared whole, which would show a store
  // that landed beside its field.
  EXPECT_EQ(0, memcmp(g_EditPreset.expAssign.reserved0, before.reserved0, sizeof before.reserved0));
  EXPECT_EQ(0, memcmp(g_EditPreset.expAssign.mode, before.mode, sizeof before.mode));
}

}  // namespace
