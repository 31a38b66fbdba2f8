// The merge panels' layouts as painted: which sliders, captions, unit
// labels and images each module, model and page shows; and that press,
// drag and sync walk exactly the painted slots.
#include <cstring>
#include <vector>

#include "catalogue/module_ids.h"
#include "exp/exp_page_test_fixture.h"
#include "exp/merge_panel_handlers.h"
#include "exp/merge_panel_layout.h"

namespace {

// One expectation for a module, model and page, shared by the two tests below. The paint test
// compares slots and captions in order; the press test uses the slots to decide which sliders must
// answer. Captions need not pair up with slots: COMP model 7 has ten slots but eleven captions,
// because one caption is drawn as the two texts "Low" and "Threshold", and the CAB mix page has a
// slot without a caption.
struct LayoutCase {
  const char* name;
  int module;
  int model;
  int pageEntry;  // g_PanelPages entry to set, -1 none, 99: every CAB page
  // The layout reads the page as a signed 8-bit value, so 255 acts as -1: SYNTH then shows no
  // slider, while FX A model 2 shows its second page.
  int pageValue;
  std::vector<int> slots;
  std::vector<const char*> captions;  // style 18 texts in drawing order
  bool arrowsCovered;
};

// The table is built on the first call and handed out by reference, so both tests walk the same
// cases. Captions must match the painted text letter for letter, so a changed caption has to be
// changed here too.
const std::vector<LayoutCase>& LayoutCases() {
  static const std::vector<LayoutCase> cases = {
      {"synth voice 1", ModuleSynth, 0, 10, 0, {16, 17, 18, 19, 20, 21, 22},
       {"Pitch1", "Attack1", "Level1", "Fc1", "Reso1", "Pattern1", "Arp Speed1"}, false},
      {"synth voice 3", ModuleSynth, 0, 10, 2, {16, 17, 18, 19, 20, 21, 22},
       {"Pitch3", "Attack3", "Level3", "Fc3", "Reso3", "Pattern3", "Arp Speed3"}, false},
      {"synth common", ModuleSynth, 0, 10, 3, {26}, {"Thru Level"}, false},
      {"synth page 4", ModuleSynth, 0, 10, 4, {}, {}, false},
      {"synth page -1", ModuleSynth, 0, 10, 255, {}, {}, false},
      {"comp 0", ModuleComp, 0, -1, 0, {26, 27}, {"Sensitvity", "Output"}, true},
      {"comp 3", ModuleComp, 3, -1, 0, {26, 27, 28, 29}, {"Thresdold", "Retio", "Attack", "Output"}, true},
      {"comp 6", ModuleComp, 6, -1, 0, {16, 17, 18, 19, 20, 21},
       {"Threshold", "Ratio", "Attack", "Release", "Mix", "Output"}, true},
      {"comp 7", ModuleComp, 7, -1, 0, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
       {"Ratio", "Attack", "Release", "Low", "Threshold", "Low Gain", "Mid Threshold", "Mid Gain",
        "High Threshold", "High Gain", "Output"}, true},
      {"comp 10", ModuleComp, 10, -1, 0, {}, {}, true},
      {"wah 5", ModuleWah, 5, -1, 0, {16, 17, 18, 19, 20, 21, 22},
       {"Position", "Low Fc", "High Fc", "Peak", "Q", "Mix", "Output"}, true},
      {"wah 6", ModuleWah, 6, -1, 0, {26, 27, 28, 29, 30}, {"Rate", "Range", "Peak", "Q", "Output"}, true},
      {"fx a 2 page 1", ModuleFxA, 2, 0, 0, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
       {"Freq1", "Q1", "Gain1", "Freq2", "Q2", "Gain2", "Freq3", "Q3", "Gain3", "Freq4"}, false},
      {"fx a 2 page 2", ModuleFxA, 2, 0, 255, {26, 27, 28, 29, 30},
       {"Q4", "Gain", "Low Cut", "High Cut", "Output"}, false},
      {"fx a 22", ModuleFxA, 22, -1, 0, {26, 27, 28, 29}, {"Rate", "Tone", "Level", "Output"}, true},
      {"fx a 26", ModuleFxA, 26, -1, 0, {16, 17, 18, 19, 20, 21, 22, 23},
       {"Rete1", "Depth1", "Rate2", "Depth2", "Rate3", "Depth3", "Level", "Output"}, true},
      {"fx a 35", ModuleFxA, 35, -1, 0, {26, 27, 28}, {"Drive", "Tone", "Output"}, true},
      {"fx a 40", ModuleFxA, 40, -1, 0, {}, {}, true},
      {"fx b 35", ModuleFxB, 35, -1, 0, {}, {}, true},
      {"fx b 2 ignores fx a page", ModuleFxB, 2, 0, 1, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
       {"Freq1", "Q1", "Gain1", "Freq2", "Q2", "Gain2", "Freq3", "Q3", "Gain3", "Freq4"}, false},
      {"fx b 2 page 2", ModuleFxB, 2, 3, 1, {26, 27, 28, 29, 30}, {"Q4", "Gain", "Low Cut", "High Cut", "Output"},
       false},
      {"ds/od", ModuleDsOd, 17, -1, 0, {26, 27, 28, 29, 30}, {"Gain", "Bass", "Mid", "Treble", "Output"}, true},
      {"amp", ModuleAmp, 0, -1, 0, {16, 17, 18, 19, 20, 21, 22, 23},
       {"Gain", "Bass", "Mid", "Treble", "Preamp Out", "Presence", "Bias", "Master"}, true},
      {"cab page 0", ModuleCab, 5, -1, 0, {16, 17, 18, 19, 20, 21, 22, 23},
       {"Center1", "Distance1", "Center2", "Distance2", "Low Cut", "High Cut", "Eariy Reflection", "Output"},
       false},
      {"cab mix page", ModuleCab, 5, 99, 1, {26}, {}, false},
      {"cab user slot", ModuleCab, 50, -1, 0, {16, 17, 18, 19, 20, 21, 22, 23},
       {"Center1", "Distance1", "Center2", "Distance2", "Low Cut", "High Cut", "Eariy Reflection", "Output"},
       false},
      {"cab beyond the list", ModuleCab, 200, 99, 1, {26}, {}, false},
      {"ns 2", ModuleNs, 2, -1, 0, {26, 27, 28, 29, 30}, {"Attack", "Release", "Threshold", "Dampd", "Output"},
       true},
      {"ns 3", ModuleNs, 3, -1, 0, {}, {}, true},
      {"tone cap", ModuleToneCap, 7, -1, 0, {16, 17, 18, 21}, {"Low", "Mid", "High", "Output"}, true},
      {"eq 3", ModuleEq, 3, -1, 0, {16, 17, 18, 19, 20, 21},
       {"62.5Hz", "125Hz", "500Hz", "1KHz", "4kKHz", "Output"}, true},
      {"eq 5 page 1", ModuleEq, 5, 1, 0, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
       {"31Hz", "62Hz", "126Hz", "250Hz", "500Hz", "1KHz", "2KHz", "4KHz", "8KHz", "16KHz"}, false},
      {"eq 5 page 2", ModuleEq, 5, 1, 1, {26}, {"Output"}, false},
      {"eq 7 page 2", ModuleEq, 7, 2, 1, {16, 17, 18, 19, 20, 21, 22, 23},
       {"Mid Hi Freq", "Mid Hi Q", "High Gain", "High Freq", "High Q", "Low Cut Freq", "High Cut Freq",
        "Output"}, false},
      {"eq 8", ModuleEq, 8, -1, 0, {}, {}, true},
      {"delay 2", ModuleDelay, 2, -1, 0, {26, 27, 28, 29, 30}, {"Feedbeck", "Mix", "Threshold", "Time", "Output"},
       true},
      {"delay 7 page 2", ModuleDelay, 7, 4, 1, {26}, {"Output"}, false},
      {"delay 8 page 2", ModuleDelay, 8, 5, 1, {16, 17, 18, 19, 20, 21, 22},
       {"Time3", "Pan3", "Level3", "Time4", "Pan4", "Level4", "Output"}, false},
      {"delay 14", ModuleDelay, 14, -1, 0, {}, {}, true},
      {"reverb 7", ModuleReverb, 7, -1, 0, {16, 17, 18, 19, 20, 21, 22, 23},
       {"Pre Delay", "Delay", "Low Cut", "High Cut", "Mix", "Spring Length", "Spring Depth", "Output"}, true},
      {"reverb 3 page 1", ModuleReverb, 3, 6, 0, {16, 17, 18, 19, 20, 21, 22, 23, 24},
       {"Pre Delay", "Delay", "Low Cut", "High Cut", "Mix", "Rate", "Peak", "Q", "Filler Output"}, false},
      {"reverb 3 page 2", ModuleReverb, 3, 6, 1, {26}, {"Output"}, false},
      {"reverb 8 page 2", ModuleReverb, 8, 8, 1, {}, {}, true},
      {"vol shows fx loop", ModuleVol, 0, -1, 0, {26, 27, 28}, {"Send Level", "Return Level", "Dry", "Wet"}, true},
      {"fx loop", ModuleFxLoop, 0, -1, 0, {26, 27, 28}, {"Send Level", "Return Level", "Dry", "Wet"}, true},
  };
  return cases;
}

class MergePanelLayoutTest : public ExpPageTest {
 protected:
  // Puts one case in place. The order matters: the set-up comes first, because it would otherwise
  // undo the page and the selected module set after it.
  void Prepare(const LayoutCase& c) {
    // The test framework runs the set-up once per test, not once per case, so it is repeated here
    // to keep pages and words of one case out of the next.
    SetUp();
    // CAB keeps a page per model, so filling all entries gives the wanted page whatever the model,
    // also for model 200, which falls back to entry 0. A pageEntry of -1 takes neither branch and
    // leaves the pages as the set-up made them.
    if (c.pageEntry == 99) {
      for (int& p : g_CabPanelPages) p = c.pageValue;
    } else if (c.pageEntry >= 0) {
      g_PanelPages[c.pageEntry] = c.pageValue;
    }
    g_SelectedModule = c.module;
    // Drops earlier drawing, so the image counts and text lists cover this case alone.
    rec_.Clear();
  }
};

TEST_F(MergePanelLayoutTest, EachLayoutPaintsItsSlidersCaptionsAndArrowCover) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    const uint8_t model = static_cast<uint8_t>(c.model);
    // Sync comes before paint because the painter does not range the sliders itself; it shows
    // whatever range the last sync left.
    CallMergePanelSync(c.module, model);
    CallMergePanelPaint(c.module, model);
    // Vectors compare element by element, so a wrong drawing order fails as well as a missing or
    // extra slider.
    EXPECT_EQ(SlidersDrawn(), c.slots);
    std::vector<std::u16string> captions;
    // Style 18 picks out the captions; unit labels are drawn in style 19 and would otherwise mix
    // in.
    for (const SeenText& t : TextsInStyle(18)) captions.push_back(t.text);
    std::vector<std::u16string> expected;
    for (const char* s : c.captions) expected.push_back(Utf16(s));
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(HasImage(258, 960, 248) && HasImage(258, 170, 248), c.arrowsCovered);
    // The count backs up the line above: if just one arrow were covered, the combined condition
    // would be false and match an uncovered case, but the count would be 1 instead of 0.
    EXPECT_EQ(CountImage(258), c.arrowsCovered ? 2 : 0);
    const bool header = c.module == ModuleSynth || c.module == ModuleVol || c.module == ModuleFxLoop;
    EXPECT_EQ(HasImage(223, 400, 210), header);
  }
}

// Every shown slider answers a press inside its track with the word its
// layout names, and no other word of the area changes; a slot that the
// layout does not show takes no press.
TEST_F(MergePanelLayoutTest, PressAndDragReachExactlyThePaintedSlots) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    Prepare(c);
    const uint8_t model = static_cast<uint8_t>(c.model);
    MergeLayout layout;
    // The result is not checked: for a page without sliders the layout comes back empty, and such
    // a case has no shown slot that would look up a row.
    MergeLayoutOf(c.module, model, &layout);
    CallMergePanelSync(c.module, model);
    // Walks the whole slot range of the layouts, so hidden slots are tried too and must stay dead.
    for (int slot = 16; slot <= 30; ++slot) {
      SCOPED_TRACE(slot);
      const LayoutRect& t = SliderTrackRect(slot);
      // A full copy of the area, so that a write to a wrong word of any module shows up in the
      // comparison.
      const ModuleArea before = g_MergeModuleArea;
      // One pixel inside the right edge, since the edge itself takes no press. The result is near
      // the maximum: on a track 200 pixels wide with 132 steps, 199 * 132 / 200 gives 131.
      const uint16_t x = static_cast<uint16_t>(t.right - 1);
      const uint16_t y = static_cast<uint16_t>(t.top + 6);
      PressMergePanel(c.module, x, y, model);
      const bool shown = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
      EXPECT_EQ(g_ParamSliders[slot].pressed, shown ? 1 : 0);
      int changed = 0;
      int changedWord = -1;
      const uint8_t* a = reinterpret_cast<const uint8_t*>(&before);
      const uint8_t* b = reinterpret_cast<const uint8_t*>(&g_MergeModuleArea);
      // Compares two bytes at a time, one merge word per step. changedWord is therefore a byte
      // offset into the area, not a word index, and holds the last difference found.
      for (size_t i = 0; i < sizeof(ModuleArea); i += 2) {
        if (std::memcmp(a + i, b + i, 2) != 0) {
          ++changed;
          changedWord = static_cast<int>(i);
        }
      }
      if (!shown) {
        EXPECT_EQ(changed, 0);
        continue;
      }
      const MergeSliderRow* row = nullptr;
      // The row is searched by slot number because slots can have gaps: TONE CAP shows 16, 17, 18
      // and 21.
      for (int i = 0; i < layout.count; ++i) {
        if (layout.rows[i].slot == slot) row = &layout.rows[i];
      }
      ASSERT_NE(row, nullptr);
      // Uses the layout's module, not the case's: for VOL the rows edit the words of FX LOOP.
      uint16_t* word = MergeWordOf(layout.module, row->word);
      // Same scaling as the press: the distance from the track's left edge times the steps over
      // the track width, with the fraction cut off.
      const uint16_t expected = static_cast<uint16_t>(
          static_cast<int>((x - t.left) * row->steps / (t.right - t.left)));
      EXPECT_EQ(*word, expected);
      EXPECT_LE(*word, row->bound);
      // Storing 0 over a word that is already 0 leaves no difference, so a change is expected just
      // for a nonzero result.
      EXPECT_EQ(changed, expected == 0 ? 0 : 1);
      if (expected != 0) {
        EXPECT_EQ(reinterpret_cast<uint8_t*>(word) - reinterpret_cast<uint8_t*>(&g_MergeModuleArea), changedWord);
      }
      // A drag far right of the track stores the step count, far left 0.
      DragMergePanel(c.module, 1100, y, model);
      // The drag is limited to the track's ends, so it reaches the full step count, which a press
      // one pixel inside the edge need not reach.
      EXPECT_EQ(*word, static_cast<uint16_t>(row->steps));
      DragMergePanel(c.module, 60, y, model);
      // Ending at 0 also prepares the next slot, whose press must again show up as a changed word.
      EXPECT_EQ(*word, 0);
      // Releases the slider, so that the next slot's drag does not meet one still pressed.
      g_ParamSliders[slot].EndDrag();
    }
  }
}

}  // namespace
