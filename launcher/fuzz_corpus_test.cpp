// Replays the fuzz targets' corpora through the same code as the targets,
// on every compiler; the seeds also pin down what they stand for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "launcher/fuzz/launcher_fuzz_inputs.h"
#include "launcher/launcher_state.h"

namespace {

// Keyed by file name, so a seed's expected result is found by name and not by the directory's
// listing order, which is unspecified.
std::map<std::string, std::vector<uint8_t>> ReadCorpus(const std::string& sub) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KV_LAUNCHER_CORPUS_DIR) + "/" + sub)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string()] =
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

TEST(FuzzCorpus, FirmwareSeeds) {
  auto corpus = ReadCorpus("firmware");
  ASSERT_GE(corpus.size(), 4u);
  // LoadBytes returns the whole size: 1152 is the 128-byte file header, one 512-byte section
  // header and one 512-byte block; 2688 leaves 1536 bytes, three blocks, after two section
  // headers.
  const std::map<std::string, int> loads = {
      {"one_section", 1152}, {"two_sections", 2688}, {"no_sections", 0}, {"cut_header", 0}};
  for (const auto& [name, bytes] : corpus) {
    FuzzFirmwareFile(bytes.data(), bytes.size());
    auto it = loads.find(name);
    // A seed without an entry still has to get through FuzzFirmwareFile, so new inputs can join
    // the corpus without a known size.
    if (it == loads.end()) continue;
    FirmwareFile file;
    EXPECT_EQ(file.LoadBytes(bytes), it->second) << name;
  }
}

TEST(FuzzCorpus, ReplySeeds) {
  auto corpus = ReadCorpus("replies");
  ASSERT_GE(corpus.size(), 5u);
  const std::map<std::string, int> delivered = {{"identity", 1},          {"apply_and_acks", 3},
                                                {"garbage_then_frame", 1}, {"bad_crc_then_good", 1},
                                                {"longest_payload", 1}};
  g_OwnDeviceName = kOwnDeviceName;
  for (const auto& [name, bytes] : corpus) {
    // FuzzReplyParser resets the fifo and the parser but not this counter; without the store, each
    // count would include the seeds before it.
    g_RepliesDelivered.store(0);
    FuzzReplyParser(bytes.data(), bytes.size());
    auto it = delivered.find(name);
    if (it != delivered.end()) {
      EXPECT_EQ(g_RepliesDelivered.load(), it->second) << name;
    }
  }
}

}  // namespace
