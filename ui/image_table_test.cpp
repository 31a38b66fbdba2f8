#include "ui/image_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/text_codec.h"
#include "platform/fs/program_folder.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"

namespace fs = std::filesystem;

namespace {

bool IsLoadedId(int id) { return (id >= 0 && id <= 185) || (id >= 200 && id <= 273); }

TEST(ImageTableTest, EveryLoadedIdHasExactlyOneFolder) {
  for (int id = 1; id < kImageSlotCount; ++id) {
    int ranges = 0;
    for (int i = 0; i < g_ImageFolderCount; ++i) {
      if (id >= g_ImageFolders[i].first && id <= g_ImageFolders[i].last) ++ranges;
    }
    EXPECT_EQ(ranges, IsLoadedId(id) ? 1 : 0) << id;
    EXPECT_EQ(ImageFolder(id) != nullptr, IsLoadedId(id)) << id;
  }
  for (int id : {-1, 300, 1000}) EXPECT_EQ(ImageFolder(id), nullptr);
}

TEST(ImageTableTest, PathsFollowTheFolderTableCaseExact) {
  struct Case {
    int id;
    const char* path;
  } cases[] = {
      {0, "./img/0.jpg"},
      {1, "./img/1.png"},
      {68, "./img/68.png"},
      {69, "./img/ChainEffect/Comp/69.png"},
      {84, "./img/ChainEffect/Dist/84.png"},
      {88, "./img/ChainEffect/Tone/88.png"},
      {153, "./img/153.png"},
      {154, "./img/EXP/154.png"},
      {175, "./img/ChainEffect/Synth/175.png"},
      {176, "./img/176.png"},
      {185, "./img/185.png"},
      {186, ""},
      {199, ""},
      {203, "./img/GLBEQ/203.png"},
      {208, "./img/ChainEffect/Fxloop/208.png"},
      {223, "./img/EXP/223.png"},
      {242, "./img/ChainEffect/Cab/242.png"},
      {243, "./img/Exp/243.png"},
      {256, "./img/ChainEffect/Amp/256.png"},
      {265, "./img/ChainEffect/Reverb/265.png"},
      {273, "./img/ChainEffect/Tone/273.png"},
      {274, ""},
      {299, ""},
  };
  for (const auto& k : cases) EXPECT_EQ(ImagePath("./img/", k.id), k.path) << k.id;
}

class ImageFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_img_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    root_ = dir_ + "/img/";
    ClearImageTable();
  }
  void TearDown() override {
    ClearImageTable();
    DeleteBackBuffer();
    fs::remove_all(dir_);
  }
  void Write(const std::string& relative, uint32_t argb, bool alpha, int w = 2, int h = 2) {
    fs::create_directories(fs::path(root_ + relative).parent_path());
    std::vector<uint32_t> px(static_cast<size_t>(w * h), argb);
    platform::Image img = platform::Image::FromArgb(w, h, px.data(), alpha);
    ASSERT_TRUE(platform::SaveImage(img, root_ + relative)) << relative;
  }
  std::string dir_;
  std::string root_;
};

TEST_F(ImageFolderFixture, LoadsFromTheirFoldersAndPremultipliesPngs) {
  Write("0.jpg", 0xFF808080u, false, 16, 16);
  Write("1.png", 0x80C86432u, true);
  Write("EXP/154.png", 0xFF0000FFu, true, 3, 5);
  Write("Exp/243.png", 0x40FFFFFFu, true);
  Write("EXP/243.png", 0xFFFF0000u, true);      // wrong case for 243: ignored
  Write("Exp/155.png", 0xFFFF0000u, true);      // wrong case for 155: ignored
  Write("190.png", 0xFF00FF00u, true);          // never-loaded id
  Write("ChainEffect/Comp/69.png", 0xFF00FF00u, false);  // PNG without alpha
  LoadImageTableFrom(root_);

  ASSERT_FALSE(g_Images[0].Empty());
  EXPECT_FALSE(g_Images[0].HasAlpha());
  EXPECT_FALSE(g_Images[0].Premultiplied());

  ASSERT_FALSE(g_Images[1].Empty());
  EXPECT_TRUE(g_Images[1].Premultiplied());
  EXPECT_EQ(g_Images[1].Pixel(1, 1), 0x80643219u);

  EXPECT_EQ(g_Images[154].Width(), 3);
  EXPECT_EQ(g_Images[154].Height(), 5);
  EXPECT_EQ(g_Images[243].Pixel(0, 0), 0x40404040u);  // from Exp/, premultiplied
  EXPECT_TRUE(g_Images[155].Empty());
  EXPECT_TRUE(g_Images[190].Empty());
  EXPECT_TRUE(g_Images[2].Empty());  // missing file

  ASSERT_FALSE(g_Images[69].Empty());  // treated as 32 bits, opaque
  EXPECT_TRUE(g_Images[69].HasAlpha());
  EXPECT_EQ(g_Images[69].Pixel(0, 0), 0xFF00FF00u);
}

// The program's table comes from img/ beside the program, whatever the
// working directory holds; the first picture that cannot be read is
// named; the table is read once for that folder.
TEST_F(ImageFolderFixture, TheProgramsTableComesFromBesideTheProgramOnce) {
  // Every picture of the table, one of them no picture.
  for (int id = 0; id < kImageSlotCount; ++id) {
    const std::string path = ImagePath("", id);
    if (!path.empty()) Write(path, 0xFF336699u, id == 0 ? false : true, 2, 2);
  }
  { std::ofstream(root_ + "ChainEffect/Comp/70.png", std::ios::trunc) << "no picture"; }
  // A working directory with pictures of its own, which must not be taken.
  const fs::path old = fs::current_path();
  fs::create_directories(dir_ + "/started/img");
  fs::current_path(dir_ + "/started");
  std::vector<uint32_t> decoy(4, 0xFFFF0000u);
  ASSERT_TRUE(platform::SaveImage(platform::Image::FromArgb(2, 2, decoy.data(), false), "img/0.jpg"));

  platform::SetProgramFolder(dir_);
  EXPECT_EQ(PictureFolder(), root_);
  EXPECT_EQ(LoadImageTable(), 70);
  EXPECT_TRUE(g_Images[70].Empty());
  ASSERT_FALSE(g_Images[0].Empty());
  EXPECT_LT((g_Images[0].Pixel(0, 0) >> 16) & 0xFF, 0x80u);  // ours, not the red decoy
  EXPECT_FALSE(g_Images[69].Empty());
  EXPECT_FALSE(g_Images[273].Empty());

  // Read once: a second call for the same folder reads nothing again.
  fs::remove(root_ + "1.png");
  EXPECT_EQ(LoadImageTable(), 70);
  EXPECT_FALSE(g_Images[1].Empty());

  EXPECT_EQ(LoadImageTableFrom(root_), 1);  // an explicit load reads again
  EXPECT_TRUE(g_Images[1].Empty());
  platform::SetProgramFolder("");
  fs::current_path(old);

  const std::u16string text = MissingPicturesText(root_, ImagePath("", 70));
  EXPECT_NE(text.find(Utf8ToUtf16("\"" + root_ + "\"")), std::u16string::npos);
  EXPECT_NE(text.find(u"ChainEffect/Comp/70.png"), std::u16string::npos);
}

// How many more pictures the caller wants; asked before each.
int g_PicturesWanted = 0;
bool NoMorePictures() { return g_PicturesWanted-- <= 0; }

int LoadedSlots() {
  int loaded = 0;
  for (const auto& slot : g_Images) loaded += slot.Empty() ? 0 : 1;
  return loaded;
}

// A load its caller stops (a signal as the editor starts) reads no further
// picture, says it stopped, and leaves the table not loaded: the next load
// reads the folder in full.
TEST_F(ImageFolderFixture, ALoadItsCallerStopsReadsNoFurtherPicture) {
  int pictures = 0;
  for (int id = 0; id < kImageSlotCount; ++id) {
    const std::string path = ImagePath("", id);
    if (path.empty()) continue;
    Write(path, 0xFF336699u, id != 0, 2, 2);
    ++pictures;
  }
  platform::SetProgramFolder(dir_);
  ClearImageTable();
  g_PicturesWanted = 3;
  EXPECT_EQ(LoadImageTable(NoMorePictures), kImageLoadStopped);
  EXPECT_EQ(LoadedSlots(), 3);
  EXPECT_EQ(LoadImageTable(), -1);
  EXPECT_EQ(LoadedSlots(), pictures);
  platform::SetProgramFolder("");
  ClearImageTable();
}

TEST_F(ImageFolderFixture, MissingFolderLeavesEverySlotEmptyAndDrawingWorks) {
  LoadImageTableFrom(dir_ + "/nothing/");
  for (const auto& slot : g_Images) EXPECT_TRUE(slot.Empty());
  CreateBackBuffer();
  DrawImage(0, 0, 0);
  DrawImage(69, 10, 10);
  EXPECT_EQ(g_BackBufferBitmap->Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(g_BackBufferBitmap->Pixel(10, 10), 0xFF000000u);
}

TEST_F(ImageFolderFixture, DrawImageBlendsOverTheBackBuffer) {
  Write("2.png", 0x80C86432u, true, 4, 3);
  Write("0.jpg", 0xFF204060u, false, 8, 8);
  LoadImageTableFrom(root_);
  CreateBackBuffer();
  g_BackBufferDC->FillRect(0, 0, 100, 100, 0xFFFFFF);  // white
  DrawImage(2, 10, 20);
  // Premultiplied (100, 50, 25) at alpha 128 over white: c + 255 * 127 / 255.
  struct Sample {
    int x, y;
    uint32_t expected;
  } samples[] = {{10, 20, 0xFFE3B198}, {13, 22, 0xFFE3B198}, {9, 20, 0xFFFFFFFF},
                 {14, 20, 0xFFFFFFFF}, {10, 23, 0xFFFFFFFF}};
  for (const auto& s : samples) {
    uint32_t got = g_BackBufferBitmap->Pixel(s.x, s.y);
    for (int shift : {0, 8, 16}) {
      EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                  static_cast<int>((s.expected >> shift) & 0xFF), 1)
          << s.x << "," << s.y;
    }
  }
  // The background is copied, not blended: it covers what was there.
  DrawImage(0, 50, 50);
  uint32_t bg = g_BackBufferBitmap->Pixel(53, 53);
  EXPECT_EQ(bg >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((bg >> 16) & 0xFF), 0x20, 3);
  EXPECT_NEAR(static_cast<int>(bg & 0xFF), 0x60, 3);
}

TEST(DrawImageTest, RecordsIdAndPlaceAndIgnoresBadIds) {
  RecordingCanvas rec;
  platform::Canvas* saved = g_BackBufferDC;
  g_BackBufferDC = &rec;
  DrawImage(151, 30, 40);
  DrawImage(-1, 0, 0);
  DrawImage(300, 0, 0);
  g_BackBufferDC = saved;
  ASSERT_EQ(rec.Images().size(), 1u);
  const DrawOp* op = rec.FindImage(151);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->left, 30);
  EXPECT_EQ(op->top, 40);
  EXPECT_TRUE(op->imageEmpty);
}

}  // namespace
