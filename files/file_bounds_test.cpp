// The bound of every reader of a preset or user file, and the writers of
// whole files when a save fails part-way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "files/ds_file.h"
#include "files/file_bounds.h"
#include "files/format_test_images.h"
#include "files/mo_file.h"
#include "files/nr_file.h"
#include "files/preset_file.h"
#include "files/wav_file.h"
#include "files/wav_test_support.h"
#include "tests/support/file_test_support.h"

namespace {

constexpr uint64_t kTwoTiB = uint64_t{2} << 40;

// ---- every reader of a whole file --------------------------------------

// A valid file of each format, written at any size from its natural one up
// (zeros in a hole before the format's tail), and its reader.
struct Format {
  const char* name;
  uint64_t naturalSize;
  uint64_t bound;
  bool (*write)(const std::string& path, uint64_t size);
  bool (*load)(const std::string& path);
};

// A WAV whose data size field reaches the end of a file of size bytes.
bool WriteWav(const std::string& path, uint64_t size, uint16_t channels, uint16_t bits, size_t bytes) {
  WavShape shape;
  shape.channels = channels;
  shape.bits = bits;
  auto wav = MakeWav(shape, Pattern(bytes, 3));
  const uint64_t data = size - 44;
  PutU32(wav, 40, data > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(data));
  return WriteSparse(path, wav, size);
}

const Format kFormats[] = {
    {"container", 512 + 128 + 2048, kMaxContainerFileBytes,
     [](const std::string& path, uint64_t size) {
       MoFile mo;
       mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4);
       auto p = Pattern(2048, 1);
       mo.AppendPayload(p.data(), p.size());
       // Zeros after the last entry leave the byte sum as it is.
       return mo.Save(path) && ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
     },
     [](const std::string& path) {
       MoFile mo;
       return mo.Load(path) && mo.EntryName(0) == "KV710_BASEDATA";
     }},
    {"single-preset file", kPresetFileSize, kPresetFileSize,
     [](const std::string& path, uint64_t size) { return WriteSparse(path, PresetFileImage(), size); },
     [](const std::string& path) {
       auto file = std::make_unique<KV710_PresetFile>();
       int32_t error = -1;
       return file->LoadFile(Utf8ToUtf16(path), &error) == 1;
     }},
    {"DS file", kDsFileSize, kMaxDsFileBytes,
     [](const std::string& path, uint64_t size) {
       auto b = DsImage(kDsFileSize);  // the zeros after it leave the data sum as it is
       PutU32(b, 0, static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
       return WriteSparse(path, b, size);
     },
     [](const std::string& path) {
       DSFile ds;
       int error = -1;
       return ds.Load(path, &error);
     }},
    {"NR file", kNrFileSize, kMaxNrFileBytes,
     [](const std::string& path, uint64_t size) {
       auto b = NrImage();
       b.resize(b.size() - 3);
       return WriteSparse(path, b, size, {'2', '.', '0'});
     },
     [](const std::string& path) {
       auto nr = std::make_unique<NrFile>();
       int32_t packed[kNrPackedCount];
       return nr->Load(Utf8ToUtf16(path), packed) == 1;
     }},
    {"impulse response", 44 + 200, kMaxIrWavFileBytes,
     [](const std::string& path, uint64_t size) { return WriteWav(path, size, 1, 16, 200); },
     [](const std::string& path) {
       WavFile wav;
       std::vector<int32_t> out(2048);
       return wav.Load(Utf8ToUtf16(path)) == 1 && wav.ConvertIr(out.data(), 4) == 1;
     }},
    {"looper file", 44 + 600, kMaxLooperFileBytes,
     [](const std::string& path, uint64_t size) { return WriteWav(path, size, 2, 24, 600); },
     [](const std::string& path) {
       WavFile wav;
       wav.SetPath(path);
       return wav.OpenForRead() == WavOpenOk;
     }},
};

TEST(FileReaders, ValidFilesLoadUpToTheirBound) {
  for (const Format& f : kFormats) {
    ScratchFolder dir;
    for (uint64_t size : {f.naturalSize, f.bound}) {
      ASSERT_TRUE(f.write(dir.Path("f"), size)) << f.name;
      EXPECT_TRUE(f.load(dir.Path("f"))) << f.name << " of " << size << " bytes";
    }
  }
}

// A valid file on a read-only medium, in a write-protected folder or
// without write permission is read all the same.
TEST(FileReaders, ReadOnlyFilesLoad) {
  for (const Format& f : kFormats) {
    ScratchFolder dir;
    ASSERT_TRUE(f.write(dir.Path("f"), f.naturalSize)) << f.name;
    ASSERT_EQ(::chmod(dir.Path("f").c_str(), 0444), 0);
    ReadOnlyAccess readOnly(dir);
    EXPECT_TRUE(f.load(dir.Path("f"))) << f.name;
  }
}

// Files far larger than any valid one (sparse: they take no disk space)
// are refused before anything is allocated for them.
TEST(FileReaders, FilesBeyondTheBoundAreRefused) {
  for (const Format& f : kFormats) {
    ScratchFolder dir;
    for (uint64_t size : {f.bound + 1, kTwoTiB}) {
      ASSERT_TRUE(f.write(dir.Path("f"), size)) << f.name;
      EXPECT_FALSE(f.load(dir.Path("f"))) << f.name << " of " << size << " bytes";
    }
  }
}

// The writers of whole files: a save that fails part-way (here at a file
// size limit, as a full disk would) leaves the old file as it was and no
// temporary file behind.
TEST(FileWriters, SaveFailingPartWayKeepsTheOldFile) {
  struct Writer {
    const char* name;
    bool (*save)(const std::string& path);
  } writers[] = {
      {"container",
       [](const std::string& path) {
         MoFile mo;
         auto p = Pattern(2048, 5);
         mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4);
         mo.AppendPayload(p.data(), p.size());
         mo.AddEntry("KV710_MERGE", "KV710_MERGE", 5, 8);
         mo.AppendPayload(p.data(), p.size());
         return mo.Save(path);
       }},
      {"DS file",
       [](const std::string& path) {
         DSFile ds;
         int error = -1;
         auto p = Pattern(kDsDataSize, 6);
         return ds.Save(path, p.data(), kDsDataSize, &error);
       }},
  };
  for (const Writer& w : writers) {
    ScratchFolder dir;
    const auto old = Pattern(700, 4);
    ASSERT_TRUE(WriteBytes(dir.Path("target"), old));
    bool saved = true;
    {
      FileSizeLimit limit(1024);
      saved = w.save(dir.Path("target"));
    }
    EXPECT_FALSE(saved) << w.name;
    EXPECT_EQ(ReadBytes(dir.Path("target")), old) << w.name;
    EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"target"}) << w.name;
    EXPECT_TRUE(w.save(dir.Path("target"))) << w.name;  // without the limit
  }
}

}  // namespace
