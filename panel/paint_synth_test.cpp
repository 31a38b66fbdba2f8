// The SYNTH panel: voice pages with their filter section, the common page.
#include "panel/paint_test_support.h"

namespace {

// Checks what the SYNTH painter draws and which preset words it clamps, for the three voice pages,
// the common page and page numbers outside 0 to 3. The tests write words and entry 10 of
// g_PanelPages, run a frame, then compare the recorded images, sliders and texts.
class SynthPaintTest : public PanelPaintTest {
 protected:
  void PaintPage(int page) {
    g_PanelPages[10] = page;
    Compose(ModuleSynth);
  }
};

// A voice page's input and expected look; the caption ends in voice + 1, and dimmed goes with
// filter 0.
struct VoiceCase {
  int voice;
  int filter;  // word 10 v + 4
  int mode;    // word 10 v + 5
  int image;
  const char16_t* caption;
  const char16_t* modeName;
  const char16_t* filterName;
  bool dimmed;
};

TEST_F(SynthPaintTest, VoicePagesFollowTheirFilterAndMode) {
  const VoiceCase cases[] = {
      {0, 1, 0, 175, u"Fc 1", u"Static", u"Lp", false},
      {1, 2, 1, 177, u"Sensitivity 2", u"Touch", u"Hp", false},
      {2, 4, 2, 178, u"Rate 3", u"LFO", u"Pk", false},
      {0, 0, 2, 251, u"Rate 1", u"LFO", u"Off", true},
      {1, 0, 2, 252, u"Rate 2", u"LFO", u"Off", true},
      {2, 0, 1, 253, u"Sensitivity 3", u"Touch", u"Off", true},
  };
  for (const VoiceCase& c : cases) {
    // Packs the case into one number: voice 2, filter 4, mode 2 reads 242.
    SCOPED_TRACE(c.voice * 100 + c.filter * 10 + c.mode);
    // The whole table runs as one test, for which the framework calls SetUp only once, so each
    // case calls it again.
    SetUp();
    uint16_t* w = Words(ModuleSynth);
    w[10 * c.voice + 0] = 3;  // "Sqr"
    w[10 * c.voice + 4] = static_cast<uint16_t>(c.filter);
    w[10 * c.voice + 5] = static_cast<uint16_t>(c.mode);
    PaintPage(c.voice);

    EXPECT_TRUE(HasImage(176, 105, 265));
    EXPECT_TRUE(HasImage(c.image, 87, 336));
    EXPECT_FALSE(AnyArrowCover());
    // Sliders 0, 4 and 5 are missing because the words at those offsets are shown as names.
    EXPECT_EQ(DrawnSliders(), (std::vector<int>{1, 2, 3, 6, 7, 8, 9}));
    EXPECT_EQ(SlidersWithValueBox(), (std::vector<int>{1, 2, 3, 6, 7, 8, 9}));

    const int grey = c.dimmed ? 27 : 1;
    // Compared in order, which is the order PaintVoicePage draws in. Slider 9's unit and the
    // waveform and filter names keep style 1 even when the filter is Off.
    std::vector<DrawnText> expected = {
        {c.modeName, 707, 339, grey},
        {u"Hz", 895, 375, grey},
        {c.caption, 600, 375, c.dimmed ? 28 : 20},
        {u"Hz", 895, 483, 1},
        {u"Sqr", 306, 339, 1},
        {c.filterName, 306, 485, 1},
    };
    EXPECT_EQ(CaptionTexts(), expected);

    // The value texts of the filter's two sliders are dimmed with it.
    int style6 = -1, style7 = -1, style1 = -1;
    ValueText(6, &style6);
    ValueText(7, &style7);
    ValueText(1, &style1);
    EXPECT_EQ(style6, grey);
    EXPECT_EQ(style7, grey);
    EXPECT_EQ(style1, 1);
  }
}

TEST_F(SynthPaintTest, VoiceWordsAboveTheirListsAreClampedBeforeUse) {
  uint16_t* w = Words(ModuleSynth);
  w[20] = 9;   // waveform of voice 3
  w[24] = 17;  // filter
  w[25] = 7;   // mode
  PaintPage(2);
  // Each word drops to its list's last index. An unclamped mode of 7 would index past the three
  // filter captions.
  EXPECT_EQ(w[20], 4);
  EXPECT_EQ(w[24], 4);
  EXPECT_EQ(w[25], 2);
  EXPECT_NE(FindText(u"Imp"), nullptr);
  EXPECT_NE(FindText(u"Pk"), nullptr);
  EXPECT_NE(FindText(u"LFO"), nullptr);
  EXPECT_NE(FindText(u"Rate 3"), nullptr);
  // The other voices' words are left alone.
  w[0] = 9;
  PaintPage(2);
  EXPECT_EQ(w[0], 9);
}

TEST_F(SynthPaintTest, CommonPageShowsTwoSlidersOnly) {
  Words(ModuleSynth)[5] = 9;  // a voice word the common page leaves alone
  PaintPage(3);
  EXPECT_EQ(DrawnImages(), (std::vector<DrawnImage>{{176, 105, 265}, {179, 319, 336}}));
  EXPECT_EQ(DrawnSliders(), (std::vector<int>{10, 11}));
  EXPECT_TRUE(CaptionTexts().empty());
  EXPECT_EQ(Words(ModuleSynth)[5], 9);
}

TEST_F(SynthPaintTest, PageOutsideZeroToThreeDrawsTheHeaderOnly) {
  // The painter rejects pages below 0 and above 3, so -1 is refused whether the entry holds it as
  // -1 or as 255.
  for (int page : {4, 200, -1}) {
    SetUp();
    g_PanelPages[10] = page;
    Paint(ModuleSynth, 0);
    EXPECT_EQ(DrawnImages(), (std::vector<DrawnImage>{{176, 105, 265}})) << page;
    EXPECT_TRUE(Texts().empty());
  }
}

}  // namespace
