// Replays the file parsers' fuzz corpora through the fuzz targets' bodies,
// and checks what the seeds are meant to be.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/fuzz/fuzz_entries.h"
#include "tests/support/file_test_support.h"

namespace {

using FuzzBody = void (*)(const uint8_t*, size_t);

struct Corpus {
  const char* folder;
  FuzzBody body;
};

// A new fuzz body is replayed only once it has a row here. The folder must exist under
// KV_FILES_CORPUS_DIR, since directory_iterator throws on a missing one.
const Corpus kCorpora[] = {
    {"corpus_mo_file", FuzzMoFile},   {"corpus_preset_file", FuzzPresetFile},
    {"corpus_ds_file", FuzzDsFile},   {"corpus_nr_file", FuzzNrFile},
    {"corpus_wav_file", FuzzWavFile}, {"corpus_converter_output", FuzzConverterOutput},
    {"corpus_preset_file_name", FuzzPresetFileName},
};

// A missing seed reads as an empty vector, so a misspelt name shows up as a failed load.
std::vector<uint8_t> Seed(const char* folder, const char* name) {
  return ReadBytes(std::string(KV_FILES_CORPUS_DIR) + "/" + folder + "/" + name);
}

// There is little to expect here because the bodies check themselves: a broken rule hits
// __builtin_trap, which ends the whole test process.
TEST(FuzzCorpus, EveryInputAndEveryCutOfItRuns) {
  for (const Corpus& c : kCorpora) {
    int inputs = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KV_FILES_CORPUS_DIR) + "/" + c.folder)) {
      auto bytes = ReadBytes(entry.path().string());
      // The loop below stops short of the full length, so the whole input is run here.
      c.body(bytes.data(), bytes.size());
      // Cuts at a spread of lengths (every length for the small seeds).
      const size_t step = bytes.size() > 700 ? 37 : 1;
      // Starts with the empty input. The step of 37 is odd, so cuts in large seeds (0, 37, 74,
      // 111) still fall on every remainder modulo 4.
      for (size_t n = 0; n < bytes.size(); n += step) c.body(bytes.data(), n);
      ++inputs;
    }
    // Without this an empty folder would pass, having run nothing.
    EXPECT_GE(inputs, 3) << c.folder;
  }
}

TEST(FuzzCorpus, SeedsAreWhatTheyClaim) {
  auto mo = Seed("corpus_mo_file", "preset_with_merge");
  MoFile m;
  ASSERT_TRUE(m.LoadBytes(mo.data(), mo.size()));
  EXPECT_EQ(m.EntryName(1), "KV710_MERGE");
  auto sp = Seed("corpus_preset_file", "valid");
  KV710_PresetFile p;
  int32_t error = -1;
  EXPECT_EQ(p.LoadImage(sp.data(), sp.size(), &error), 1);
  auto ds = Seed("corpus_ds_file", "valid");
  DSFile d;
  int dsError = -1;
  EXPECT_TRUE(d.LoadBytes(ds.data(), ds.size(), &dsError));
  auto nr = Seed("corpus_nr_file", "valid");
  NrFile n;
  int32_t packed[kNrPackedCount];
  EXPECT_EQ(n.LoadBytes(nr.data(), nr.size(), u"x", packed), 1);
  struct WavSeed {
    const char* name;
    int converts;
  } const wavSeeds[] = {
      {"pcm16_mono_44k", 1},     {"pcm24_stereo_48k", 1},   {"float_96k", 1},
      {"fmt18_list", 1},         {"s32_mono_44k", 1},       {"ext_s24_stereo_44k", 1},
      {"ext_f32_mono_44k", 1},   {"alaw_mono_44k", 0},      {"s24_in_4_byte_frames", 0},
      {"ext_s24_in_4_byte_frames", 0}, {"s24_stereo_in_8_byte_frames", 0},
  };
  for (const WavSeed& seed : wavSeeds) {
    auto wav = Seed("corpus_wav_file", seed.name);
    WavFile w;
    // Seeds marked 0 must load as well: their sample format is refused by ConvertIr, not by the
    // reader.
    ASSERT_EQ(w.LoadBytes(wav.data(), wav.size(), u"x"), 1) << seed.name;
    std::vector<int32_t> out(2048);
    EXPECT_EQ(w.ConvertIr(out.data(), 4), seed.converts) << seed.name;
  }
}

}  // namespace
