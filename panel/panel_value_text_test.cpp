// The ranges the sync handlers give are the ones the slider widget's text
// rules recognise: subdivision names, "OFF" and signed numbers show up.
#include <gtest/gtest.h>

#include "panel/panel_test_support.h"

namespace {

// One stored value and the text its slider must then show. word and slot are kept apart because a
// value's place in the module's words need not be its slider's number: the ModuleCab row for model
// 50 writes word 7 and reads slot 11.
struct TextCase {
  int module, model, pageEntry, page;
  int word;
  uint16_t value;
  int extraWord;  // -1 none
  uint16_t extraValue;
  int slot;
  const char16_t* text;
};

// The first two rows store the same value, 3 in the top four bits and 291 in the low twelve. Word
// 4 decides what shows: 1 gives "1/8", 0 gives "311".
const TextCase kCases[] = {
    {ModuleDelay, 0, -1, 0, 2, (3 << 12) | 291, 4, 1, 2, u"1/8"},
    {ModuleDelay, 0, -1, 0, 2, (3 << 12) | 291, 4, 0, 2, u"311"},
    {ModuleDelay, 0, -1, 0, 2, (11 << 12), 4, 1, 2, u"1/32T"},
    {ModuleDelay, 6, -1, 0, 3, 0, -1, 0, 3, u"OFF"},
    {ModuleDelay, 6, -1, 0, 4, 0, -1, 0, 4, u"OFF"},
    {ModuleDelay, 6, -1, 0, 4, 19001, -1, 0, 4, u"1000"},
    {ModuleDelay, 7, kPageDelayModel7, 0, 5, 100, -1, 0, 5, u"Center"},
    {ModuleWah, 6, -1, 0, 0, 116, -1, 0, 0, u"1/32T"},
    {ModuleWah, 6, -1, 0, 0, 100, -1, 0, 0, u"100"},
    {ModuleFxA, 28, -1, 0, 0, 2012, -1, 0, 0, u"1/32T"},
    {ModuleFxA, 28, -1, 0, 3, 0, -1, 0, 3, u"OFF"},
    {ModuleFxB, 2, kPageFxB, 1, 13, 0, -1, 0, 13, u"OFF"},
    {ModuleSynth, 0, kPageSynth, 0, 9, 210, -1, 0, 9, u"1/32T"},
    {ModuleSynth, 0, kPageSynth, 0, 9, 197, -1, 0, 9, u"19.9"},
    {ModuleSynth, 0, kPageSynth, 1, 16, 1016, 15, 2, 6, u"1/32T"},
    {ModuleSynth, 0, kPageSynth, 0, 8, 0, -1, 0, 8, u"off"},
    {ModuleReverb, 0, -1, 0, 3, 0, -1, 0, 3, u"OFF"},
    {ModuleReverb, 0, -1, 0, 2, 0, -1, 0, 2, u"OFF"},
    {ModuleCab, 3, kPageCab, 0, 6, 0, -1, 0, 6, u"OFF"},
    {ModuleCab, 50, kPageCab, 0, 7, 19001, -1, 0, 11, u"1000"},
    {ModuleEq, 7, kPageEqModel7, 1, 16, 0, -1, 0, 6, u"OFF"},
    {ModuleEq, 6, -1, 0, 1, 17970, -1, 0, 1, u"18000"},
    {ModuleNs, 2, -1, 0, 4, 200, -1, 0, 14, u"+3.0"},
};

TEST(PanelValueTextTest, SyncedRangesShowTheirTexts) {
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module << " model " << c.model << " slot " << c.slot);
    // The rows share global state, so each starts from a reset and does not depend on the row
    // before it.
    ResetPanelTestState();
    g_SelectedModule = c.module;
    SetModel(c.module, c.model);
    SetPage(c.module, c.pageEntry, c.page);
    // The words are written before Sync, since the slider is expected to reflect them once it has
    // run.
    Words(c.module)[c.word] = c.value;
    if (c.extraWord >= 0) Words(c.module)[c.extraWord] = c.extraValue;
    Sync(c.module);
    int style = 0;
    EXPECT_EQ(SliderValueText(g_ParamSliders[c.slot], &style), std::u16string(c.text));
  }
  // Keeps the last row's selection and words from reaching later tests.
  ResetPanelTestState();
}

}  // namespace
