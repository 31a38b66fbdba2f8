// The check of a PNG file's chunks: the seeds of its fuzz corpus are what
// their names claim (the picture the decoder then reads, or none), and
// every input of the corpus, whole and cut at every length, runs through
// the fuzz target's body.
#include "platform/window/png_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fuzz/fuzz_entries.h"
#include "platform/window/image.h"

namespace {

const std::string kCorpus = std::string(KV_PLATFORM_CORPUS_DIR) + "/corpus_png";

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PngCheck, SeedsAreWhatTheyClaim) {
  struct Seed {
    const char* name;
    bool whole;
    int width, height;  // of the picture read from a whole one
  } const seeds[] = {
      {"rgba_1x1", true, 1, 1},
      {"rgb_3x2", true, 3, 2},
      {"palette_4x4_text", true, 4, 4},
      {"grey_8x2_two_idat", true, 8, 2},
      {"whole_then_trailing_bytes", true, 3, 2},
      {"signature_only", false, 0, 0},
      {"wrong_signature", false, 0, 0},
      {"cut_in_idat", false, 0, 0},
      {"cut_before_iend", false, 0, 0},
      {"iend_crc_wrong", false, 0, 0},
      {"idat_length_past_end", false, 0, 0},
      {"idat_data_changed", false, 0, 0},
  };
  for (const Seed& s : seeds) {
    SCOPED_TRACE(s.name);
    const std::string path = kCorpus + "/" + s.name;
    const std::vector<uint8_t> bytes = Bytes(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(platform::PngIsWhole(bytes.data(), bytes.size()), s.whole);
    const platform::Image picture = platform::LoadImage(path);
    EXPECT_EQ(picture.Width(), s.width);
    EXPECT_EQ(picture.Height(), s.height);
  }
  // Cut anywhere before the end of its IEND chunk, a whole file is not.
  const std::vector<uint8_t> whole = Bytes(kCorpus + "/rgb_3x2");
  for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(platform::PngIsWhole(whole.data(), n)) << n;
  EXPECT_FALSE(platform::PngIsWhole(nullptr, 0));
}

TEST(PngCheck, EveryCorpusInputAndEveryCutOfItRuns) {
  int inputs = 0;
  for (const std::string& folder : {kCorpus, kCorpus + "_regressions"}) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::vector<uint8_t> bytes = Bytes(entry.path().string());
      for (size_t n = 0; n <= bytes.size(); ++n) FuzzPngCheck(bytes.data(), n);
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 12);
}

}  // namespace
