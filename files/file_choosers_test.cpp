/*
 * Feeds the choosers scripted dialog answers and checks what they hand back. Each answer is the
 * list of paths for one chooser call, used in order, and an empty list stands for a cancel. A test
 * queues its answers first, makes its calls in the same order, and then compares return codes,
 * output strings and the recorded dialog titles.
 */
#include "files/file_choosers.h"

#include <gtest/gtest.h>

#include "platform/window/file_dialogs.h"

namespace {

class Choosers : public ::testing::Test {
 protected:
  // The script belongs to the platform layer, not to one test, so it is ended even after a failed
  // ASSERT; leftover answers could otherwise reach the next test.
  void TearDown() override { platform::StopChooserScript(); }
};

// The letter wraps after 26 files, so index 0 and index 26 both give fA; a long list contains
// repeated names.
std::vector<std::u16string> Files(const std::u16string& folder, int n, const char16_t* ext) {
  std::vector<std::u16string> v;
  for (int i = 0; i < n; ++i) v.push_back(folder + u"/f" + std::u16string(1, char16_t(u'A' + i % 26)) + ext);
  return v;
}

TEST_F(Choosers, PresetSaveFile) {
  // The fourth answer is 301 characters long, over the limit of 259, and so has to come back as
  // -1.
  platform::ScriptChooserAnswers({{}, {u"/home/u/03B-Lead"}, {u"/home/u/x.mo"}, {u"/" + std::u16string(300, u'a')}});
  std::u16string name = u"03B-Lead.mo";
  EXPECT_EQ(ChoosePresetSaveFile(&name), 0);
  EXPECT_EQ(name, u"03B-Lead.mo");
  EXPECT_EQ(ChoosePresetSaveFile(&name), 1);
  EXPECT_EQ(name, u"/home/u/03B-Lead.mo");  // the default extension added
  EXPECT_EQ(ChoosePresetSaveFile(&name), 1);
  EXPECT_EQ(name, u"/home/u/x.mo");
  EXPECT_EQ(ChoosePresetSaveFile(&name), -1);
  EXPECT_EQ(name, u"/home/u/x.mo");
  auto titles = platform::TakeChooserTitles();
  ASSERT_EQ(titles.size(), 4u);
  for (const auto& t : titles) EXPECT_EQ(t, u"Save as");
}

TEST_F(Choosers, UserFileChoosers) {
  using Chooser = int (*)(std::u16string (&)[kUserFileTexts]);
  for (Chooser choose : {&ChooseNrFile, &ChooseDsFile, &ChooseIrFile}) {
    platform::ScriptChooserAnswers({{}, {u"/d/one.amp"}, Files(u"/d", 3, u".amp"), Files(u"/d", 25, u".amp")});
    std::u16string texts[kUserFileTexts];
    EXPECT_EQ(choose(texts), 0);
    EXPECT_EQ(choose(texts), 1);
    EXPECT_EQ(texts[0], u"/d/one.amp");
    // The choosers append, so without this the next folder would be joined to the path already in
    // texts[0].
    for (auto& t : texts) t.clear();
    EXPECT_EQ(choose(texts), 3);
    EXPECT_EQ(texts[0], u"/d");
    EXPECT_EQ(texts[1], u"fA.amp");
    EXPECT_EQ(texts[3], u"fC.amp");
    EXPECT_EQ(texts[4], u"");
    for (auto& t : texts) t.clear();
    EXPECT_EQ(choose(texts), 20);
    // The twentieth name has index 19, and A plus 19 is T; the last five of the 25 files are
    // dropped.
    EXPECT_EQ(texts[20], u"fT.amp");
    for (const auto& t : platform::TakeChooserTitles()) EXPECT_EQ(t, u"Open");
  }
}

TEST_F(Choosers, PresetFilesToOpen) {
  static std::u16string names[kMaxPresetFiles];
  for (auto& n : names) n.clear();
  platform::ScriptChooserAnswers({{}, {u"/p/01A-X.mo"}, Files(u"/p", 2, u".mo"), Files(u"/p", 300, u".mo")});
  std::u16string folder;
  EXPECT_EQ(ChoosePresetFilesToOpen(names, &folder), 0);
  EXPECT_EQ(ChoosePresetFilesToOpen(names, &folder), 1);
  EXPECT_EQ(folder, u"/p/01A-X.mo");
  // A single file puts its full path in folder and leaves the names untouched.
  EXPECT_EQ(names[0], u"");
  EXPECT_EQ(ChoosePresetFilesToOpen(names, &folder), 2);
  EXPECT_EQ(folder, u"/p");
  EXPECT_EQ(names[1], u"fB.mo");
  for (auto& n : names) n.clear();
  EXPECT_EQ(ChoosePresetFilesToOpen(names, &folder), 255);
  // 254 % 26 is 20, so the last name kept is fU.mo.
  EXPECT_EQ(names[254], u"f" + std::u16string(1, char16_t(u'A' + 254 % 26)) + u".mo");
}

TEST_F(Choosers, AnsiVariantsAndFolder) {
  platform::ScriptChooserAnswers({{}, {u"/m/\u00e9t\u00e9.wav"}, {}, {u"/m/loop"}, {u"/x"}, {}});
  std::string path = "keep";
  // The return codes differ from the UTF-16 choosers: here 1 is a cancel and 0 a chosen file.
  EXPECT_EQ(ChooseAudioFileAnsi(&path), 1);
  EXPECT_EQ(path, "keep");
  EXPECT_EQ(ChooseAudioFileAnsi(&path), 0);
  EXPECT_EQ(path, "/m/\xc3\xa9t\xc3\xa9.wav");
  EXPECT_EQ(ChooseLooperSaveFileAnsi(&path), 1);
  EXPECT_EQ(ChooseLooperSaveFileAnsi(&path), 0);
  EXPECT_EQ(path, "/m/loop.wav");
  std::u16string folder;
  EXPECT_TRUE(ChooseDirectory(&folder));
  EXPECT_EQ(folder, u"/x");
  EXPECT_FALSE(ChooseDirectory(&folder));
  auto titles = platform::TakeChooserTitles();
  std::vector<std::u16string> expected = {u"Open", u"Open", u"Save as", u"Save as", u"Select Dir", u"Select Dir"};
  EXPECT_EQ(titles, expected);
}

}  // namespace
