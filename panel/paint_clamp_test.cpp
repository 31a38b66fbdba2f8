// List-valued words above their list are lowered in the edit copy before
// their name is drawn; the name drawn is that of the lowered value.
#include "panel/paint_test_support.h"

namespace {

// One row of the table: put the stored value in one word, paint, then expect the lowered value
// there and, where a name is given, that text at x, y in that style.
struct ClampCase {
  const char* what;
  int module;
  int model;
  int pageEntry;  // -1 none
  int page;
  int word;       // -1: a byte offset of the FX LOOP record in `offset`
  int offset;
  int stored;
  int expected;
  const char16_t* name;  // null: not drawn
  int x;
  int y;
  int style;
};

// The expected value of a lowered word is the last index of its list, so WAH curve 9 becoming 3
// means four entries. Rows such as AMP tube 3 and WAH other model pin the opposite: a value within
// its list, or a word that is no list for that model, must stay as it is.
const ClampCase kCases[] = {
    {"WAH curve", ModuleWah, 6, -1, 0, 4, 0, 9, 3, u"Rand", 304, 479, 4},
    {"WAH direction", ModuleWah, 7, -1, 0, 4, 0, 1, 1, u"Hi to Lo", 304, 479, 4},
    {"WAH direction high", ModuleWah, 7, -1, 0, 4, 0, 300, 1, u"Hi to Lo", 304, 479, 4},
    {"WAH other model", ModuleWah, 5, -1, 0, 4, 0, 9, 9, nullptr, 0, 0, 0},
    {"AMP mode", ModuleAmp, 0, -1, 0, 4, 0, 5, 1, u"Distinct", 313, 480, 1},
    {"AMP tube", ModuleAmp, 3, -1, 0, 5, 0, 15, 11, u"Baby bomb", 707, 335, 1},
    {"AMP tube 3", ModuleAmp, 3, -1, 0, 5, 0, 3, 3, u"Normal 6L6", 707, 335, 1},
    {"CAB mic 1", ModuleCab, 5, -1, 0, 0, 0, 30, 20, u"21:C535", 306, 333, 1},
    {"CAB mic 2", ModuleCab, 5, -1, 0, 3, 0, 21, 20, u"21:C535", 306, 443, 1},
    {"CAB points, mic page", ModuleCab, 5, -1, 0, 10, 0, 7, 2, nullptr, 0, 0, 0},
    {"CAB mic, mix page", ModuleCab, 5, 11, 1, 0, 0, 30, 20, nullptr, 0, 0, 0},
    {"CAB points, mix page", ModuleCab, 5, 11, 1, 10, 0, 7, 2, u"2048", 519, 337, 1},
    {"CAB points, user", ModuleCab, 50, -1, 0, 10, 0, 7, 2, u"2048", 527, 477, 1},
    {"CAB mic, user", ModuleCab, 50, -1, 0, 3, 0, 99, 20, nullptr, 0, 0, 0},
    {"VOL curve", ModuleVol, 0, -1, 0, 3, 0, 4, 2, u"exponential", 528, 444, 1},
    {"FX LOOP mode", ModuleFxLoop, 0, -1, 0, -1, 8, 5, 1, u"Parallel", 530, 446, 1},
    {"FX LOOP output", ModuleFxLoop, 0, -1, 0, -1, 10, 9, 2, nullptr, 0, 0, 0},
    {"FX A output 22", ModuleFxA, 22, -1, 0, 3, 0, 5, 1, u"Stereo", 526, 444, 4},
    {"FX A output 25", ModuleFxA, 25, -1, 0, 4, 0, 2, 1, u"Stereo", 306, 475, 4},
    {"FX A output 26", ModuleFxA, 26, -1, 0, 7, 0, 1, 1, u"Stereo", 706, 401, 4},
    {"FX A other model", ModuleFxA, 21, -1, 0, 3, 0, 5, 5, nullptr, 0, 0, 0},
    {"FX B output 24", ModuleFxB, 24, -1, 0, 4, 0, 7, 1, u"Stereo", 306, 475, 4},
    {"DELAY trail", ModuleDelay, 4, -1, 0, 7, 0, 5, 1, u"On", 709, 408, 1},
    {"DELAY cab", ModuleDelay, 12, -1, 0, 6, 0, 1, 1, u"On", 709, 370, 1},
    {"DELAY tempo sync", ModuleDelay, 9, -1, 0, 5, 0, 3, 1, u"On", 706, 335, 1},
    {"DELAY 7 page 0", ModuleDelay, 7, 4, 0, 12, 0, 4, 1, nullptr, 0, 0, 0},
    {"DELAY 7 page 0 output", ModuleDelay, 7, 4, 0, 10, 0, 4, 1, nullptr, 0, 0, 0},
    {"DELAY 8 page 1", ModuleDelay, 8, 5, 1, 16, 0, 4, 1, u"Stereo", 706, 366, 1},
    {"REVERB trail", ModuleReverb, 0, -1, 0, 8, 0, 3, 1, u"On", 712, 444, 1},
    {"REVERB quality", ModuleReverb, 9, -1, 0, 8, 0, 3, 1, u"High", 708, 444, 1},
    {"REVERB 3 page 0", ModuleReverb, 3, 6, 0, 11, 0, 3, 1, nullptr, 0, 0, 0},
    {"REVERB 4 page 1", ModuleReverb, 4, 7, 1, 9, 0, 3, 1, nullptr, 0, 0, 0},
    {"REVERB 10 cab", ModuleReverb, 10, 9, 0, 8, 0, 6, 1, u"On", 708, 445, 1},
    {"TONE CAP kind", ModuleToneCap, 0, -1, 0, 5, 0, 3, 2, u"Learning:IR", 222, 270, 4},
};

// The offset counts bytes from the start of the record, not words: the table uses 8 for the mode
// and 10 for the output. It has to land on a 16-bit field, since the result is read and written as
// one.
uint16_t* FxLoopWord(int offset) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(&g_EditPreset.fxLoop) + offset);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class PaintClampTest : public PanelPaintTest {};

// Each row is stored, painted and checked twice: once for the clamped word itself, once for the
// rest of the preset, which painting must leave untouched.
TEST_F(PaintClampTest, ListWordsAreLoweredToTheirLastEntryBeforeTheNameIsDrawn) {
  for (const ClampCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The framework runs SetUp once per test, not per row, so it is called again here to start
    // each row from the fixture's setup instead of the previous row's values.
    SetUp();
    // The FX LOOP words are reached through a record of their own, so no model is set for it.
    if (c.module != ModuleFxLoop) SetModel(c.module, c.model);
    if (c.pageEntry >= 0) g_PanelPages[c.pageEntry] = c.page;
    if (c.module == ModuleCab) {
      // The CAB panel looks its page up by model, so the whole array is set and the row's model
      // finds the wanted page whatever its number.
      for (int& p : g_CabPanelPages) p = c.page;
    }
    uint16_t* word = c.word >= 0 ? &Words(c.module)[c.word] : FxLoopWord(c.offset);
    *word = static_cast<uint16_t>(c.stored);
    // Taken after the value is stored and before painting, so the snapshot holds the unclamped
    // value. For AMP tube that is 15; painting leaves 11, the line below the check puts 15 back,
    // and the two records must then match byte for byte.
    PresetRecord before = g_EditPreset;
    Paint(c.module, static_cast<uint8_t>(c.model));
    EXPECT_EQ(*word, c.expected);
    // Nothing else of the preset changes.
    *word = static_cast<uint16_t>(c.stored);
    EXPECT_EQ(std::memcmp(&before, &g_EditPreset, sizeof(PresetRecord)), 0);
    // A null name skips the text check altogether; such a row tests the stored word alone and does
    // not prove that no name was drawn.
    if (c.name) {
      const DrawnText* t = FindText(c.name);
      // A fatal check, because the next line dereferences the pointer. It ends the whole test, so
      // rows after a missing name are not run.
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(*t, (DrawnText{c.name, c.x, c.y, c.style}));
    }
  }
}

// Tube 15 is lowered to 11 while painting, yet both are nonzero and lead to image 151; only a
// stored 0 gives image 256, one pixel further down.
TEST_F(PaintClampTest, AmpImageFollowsTheTubeWordBeforeItsClamp) {
  struct TubeCase {
    int tube;
    int image;
    int x;
    int y;
  };
  for (const TubeCase& c : {TubeCase{0, 256, 139, 331}, TubeCase{3, 151, 139, 330},
                            TubeCase{15, 151, 139, 330}}) {
    SetUp();
    Words(ModuleAmp)[5] = static_cast<uint16_t>(c.tube);
    Paint(ModuleAmp, 0);
    EXPECT_TRUE(HasImage(c.image, c.x, c.y)) << c.tube;
    // Looks for the image that was not expected, so drawing both of them would fail as well.
    EXPECT_EQ(ImagesOf(c.image == 256 ? 151 : 256).size(), 0u);
  }
}

// Mode 5 must look just like mode 1 and be stored as 1, while mode 0 has its own picture and its
// own style for the two mix texts.
TEST_F(PaintClampTest, FxLoopPictureAndMixTextsFollowTheModeBeforeItsClamp) {
  struct LoopCase {
    int mode;
    int image;
    int style;
    int storedAfter;
    const char16_t* name;
  };
  for (const LoopCase& c : {LoopCase{0, 257, 27, 0, u"Serial"}, LoopCase{1, 208, 1, 1, u"Parallel"},
                            LoopCase{5, 208, 1, 1, u"Parallel"}}) {
    SCOPED_TRACE(c.mode);
    SetUp();
    g_EditPreset.fxLoop.loopMode = static_cast<uint16_t>(c.mode);
    // An uneven mix makes the two texts differ, 70 on the left and 30 on the right, so each can be
    // found by its content; 50 would give the same text twice.
    g_EditPreset.fxLoop.dryWet = 30;
    Compose(ModuleFxLoop);
    EXPECT_TRUE(HasImage(c.image, 299, 338));
    EXPECT_EQ(*FindText(u"70"), (DrawnText{u"70", 390, 408, c.style}));
    EXPECT_EQ(*FindText(u"30"), (DrawnText{u"30", 733, 408, c.style}));
    EXPECT_EQ(*FindText(c.name), (DrawnText{c.name, 530, 446, 1}));
    EXPECT_EQ(g_EditPreset.fxLoop.loopMode, c.storedAfter);
  }
}

}  // namespace
