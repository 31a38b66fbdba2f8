// Whole-file reads and saves: sizes and kinds of file, bounds, replaced
// files and links (also for the streamed file), targets that cannot be
// written.
#include "platform/fs/whole_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/fs/streamed_file.h"
#include "tests/support/file_test_support.h"

namespace platform {
namespace {

constexpr uint64_t kTwoTiB = uint64_t{2} << 40;

// In dir: "small" (100 bytes of Pattern(100, 9)), "empty", "sparse" (two
// bytes 1, 2 at the start of 2 TiB), a "folder" and a "pipe".
void MakeKindsOfFile(const ScratchFolder& dir) {
  ASSERT_TRUE(WriteBytes(dir.Path("small"), Pattern(100, 9)));
  ASSERT_TRUE(WriteBytes(dir.Path("empty"), {}));
  ASSERT_TRUE(WriteSparse(dir.Path("sparse"), {1, 2}, kTwoTiB));
  ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0644), 0);  // no writer: an open that waits would hang
}

// ---- the shared read --------------------------------------------------

TEST(ReadWholeFile, SizesAndKindsOfFile) {
  ScratchFolder dir;
  ASSERT_NO_FATAL_FAILURE(MakeKindsOfFile(dir));
  struct Case {
    std::string path;
    uint64_t bound;
    int result;
    size_t size;
  } cases[] = {
      {dir.Path("small"), 100, WholeFileOk, 100},
      {dir.Path("small"), 99, WholeFileTooLarge, 0},
      {dir.Path("empty"), 0, WholeFileOk, 0},
      {dir.Path("sparse"), uint64_t{1} << 20, WholeFileTooLarge, 0},
      {dir.Path("missing"), 100, WholeFileCannotOpen, 0},
      {dir.Path("folder"), 100, WholeFileCannotOpen, 0},
      {dir.Path("pipe"), 100, WholeFileCannotOpen, 0},
      {"/dev/zero", 100, WholeFileCannotOpen, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(7, 7);
    EXPECT_EQ(ReadWholeFile(c.path, c.bound, &bytes), c.result) << c.path << " " << c.bound;
    EXPECT_EQ(bytes.size(), c.size) << c.path;
  }
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(dir.Path("small"), 1000, &bytes), WholeFileOk);
  EXPECT_EQ(bytes, Pattern(100, 9));
}

// A file opened to be read piece by piece: its size, however large, and
// its bytes from where the reader seeks; only regular files.
TEST(OpenRegularFileForRead, SizeAndBytesOfRegularFilesOnly) {
  ScratchFolder dir;
  ASSERT_NO_FATAL_FAILURE(MakeKindsOfFile(dir));
  const std::vector<uint8_t> small = Pattern(100, 9);
  struct Case {
    std::string path;
    bool opens;
    uint64_t fileSize;
    uint64_t at;                 // where the read begins
    std::vector<uint8_t> bytes;  // what a read of up to 4 bytes there gives
  } const cases[] = {
      {dir.Path("small"), true, 100, 0, std::vector<uint8_t>(small.begin(), small.begin() + 4)},
      {dir.Path("small"), true, 100, 98, std::vector<uint8_t>(small.begin() + 98, small.end())},
      {dir.Path("empty"), true, 0, 0, {}},
      {dir.Path("sparse"), true, kTwoTiB, 0, {1, 2, 0, 0}},
      {dir.Path("sparse"), true, kTwoTiB, kTwoTiB - 2, {0, 0}},
      {dir.Path("missing"), false, 0, 0, {}},
      {dir.Path("folder"), false, 0, 0, {}},
      {dir.Path("pipe"), false, 0, 0, {}},
      {"/dev/zero", false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " at " + std::to_string(c.at));
    uint64_t size = 7;
    std::FILE* f = OpenRegularFileForRead(c.path, &size);
    EXPECT_EQ(f != nullptr, c.opens);
    EXPECT_EQ(size, c.fileSize);
    if (!f) continue;
    std::vector<uint8_t> bytes(4);
    ASSERT_EQ(::fseeko(f, static_cast<off_t>(c.at), SEEK_SET), 0);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(std::fclose(f), 0);
  }
}

// ---- the shared save --------------------------------------------------

TEST(SaveWholeFile, NewAndReplacedFiles) {
  ScratchFolder dir;
  const auto first = Pattern(3000, 1), second = Pattern(10, 2);
  ASSERT_EQ(SaveWholeFile(dir.Path("t.mo"), first.data(), first.size()), FileSaved);
  EXPECT_EQ(ReadBytes(dir.Path("t.mo")), first);
  ASSERT_EQ(::chmod(dir.Path("t.mo").c_str(), 0640), 0);
  ASSERT_EQ(SaveWholeFile(dir.Path("t.mo"), second.data(), second.size()), FileSaved);
  EXPECT_EQ(ReadBytes(dir.Path("t.mo")), second);
  struct stat info {};
  ASSERT_EQ(::stat(dir.Path("t.mo").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file's permissions stay
  EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"t.mo"});
}

// Saving through a link replaces the file the link names; the link stays.
TEST(SaveWholeFile, ThroughALinkTheLinkStays) {
  ScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.Path("real").c_str(), 0755), 0);
  const auto first = Pattern(300, 1), second = Pattern(20, 2);
  ASSERT_TRUE(WriteBytes(dir.Path("real/t.mo"), first));
  ASSERT_EQ(::symlink("real/t.mo", dir.Path("link.mo").c_str()), 0);
  ASSERT_EQ(SaveWholeFile(dir.Path("link.mo"), second.data(), second.size()), FileSaved);
  struct stat info {};
  ASSERT_EQ(::lstat(dir.Path("link.mo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadBytes(dir.Path("real/t.mo")), second);
  EXPECT_EQ(FolderNames(dir.Path("real")), std::vector<std::string>{"t.mo"});
}

// Both writers that replace a file: the whole-file save and the streamed
// file, written in three pieces.
struct Writer {
  const char* name;
  bool (*save)(const std::string& path, const std::vector<uint8_t>& bytes);
};
const Writer kWriters[] = {
    {"whole file",
     [](const std::string& path, const std::vector<uint8_t>& bytes) {
       return SaveWholeFile(path, bytes.data(), bytes.size()) == FileSaved;
     }},
    {"streamed",
     [](const std::string& path, const std::vector<uint8_t>& bytes) {
       StreamedFile file;
       if (!file.Open(path)) return false;
       const size_t third = bytes.size() / 3;
       return file.Write(bytes.data(), third) && file.Write(bytes.data() + third, third) &&
              file.Write(bytes.data() + 2 * third, bytes.size() - 2 * third) && file.Commit();
     }},
};

// Saving through a link that names no file yet creates the file it names
// (following a chain of links); the link stays a link. A link into a
// folder that does not exist saves nothing.
TEST(FileWriters, ThroughADanglingLinkTheFileItNamesIsCreated) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it names
    std::string saved;                                      // "" when the save fails
  };
  const auto bytes = Pattern(5000, 7);
  for (const Writer& w : kWriters) {
    ScratchFolder dir;
    ASSERT_EQ(::mkdir(dir.Path("real").c_str(), 0755), 0);
    const Case cases[] = {
        {"relative", {{"a.mo", "real/a.mo"}}, "real/a.mo"},
        {"absolute", {{"b.mo", dir.Path("real/b.mo")}}, "real/b.mo"},
        {"chain of two", {{"c.mo", "c2.mo"}, {"c2.mo", "real/c.mo"}}, "real/c.mo"},
        {"into no folder", {{"d.mo", "none/d.mo"}}, ""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(w.name) + ", " + c.what);
      for (const auto& [name, target] : c.links) {
        ASSERT_EQ(::symlink(target.c_str(), dir.Path(name).c_str()), 0);
      }
      const std::string link = dir.Path(c.links.front().first);
      EXPECT_EQ(w.save(link, bytes), !c.saved.empty());
      for (const auto& [name, target] : c.links) {
        struct stat info {};
        ASSERT_EQ(::lstat(dir.Path(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
      }
      if (!c.saved.empty()) {
        EXPECT_EQ(ReadBytes(dir.Path(c.saved)), bytes);
      }
    }
    // Nothing but the links and the files they name; no temporary file.
    EXPECT_EQ(FolderNames(dir.Path("real")), (std::vector<std::string>{"a.mo", "b.mo", "c.mo"}));
    EXPECT_EQ(FolderNames(dir.Folder()),
              (std::vector<std::string>{"a.mo", "b.mo", "c.mo", "c2.mo", "d.mo", "real"}));
  }
}

TEST(SaveWholeFile, TargetsThatCannotBeWritten) {
  ScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.Path("sub.mo").c_str(), 0755), 0);
  const auto bytes = Pattern(64, 3);
  EXPECT_EQ(SaveWholeFile(dir.Path("sub.mo"), bytes.data(), bytes.size()), FileNotCreated);
  EXPECT_EQ(SaveWholeFile(dir.Path("none/x.mo"), bytes.data(), bytes.size()), FileNotCreated);
  EXPECT_EQ(SaveWholeFile("", bytes.data(), bytes.size()), FileNotCreated);
  EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"sub.mo"});
}

// A file the user may not write, in a folder the user may write, is not
// replaced: neither by a save nor by a stream, and no temporary file is
// left. (The folder's write permission alone would let the rename through.)
TEST(FileWriters, AFileTheUserMayNotWriteStays) {
  ScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.Path("open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.Path("open").c_str(), 0777), 0);
  const std::string path = dir.Path("open/kept.mo");
  const auto old = Pattern(100, 4);
  ASSERT_TRUE(WriteBytes(path, old));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const auto bytes = Pattern(64, 5);
  int saved = -1;
  bool opened = true;
  {
    ReadOnlyAccess readOnly(dir);
    saved = SaveWholeFile(path, bytes.data(), bytes.size());
    StreamedFile file;
    opened = file.Open(path);
    if (opened) {
      file.Write(bytes.data(), bytes.size());
      file.Commit();
    }
  }
  EXPECT_EQ(saved, FileNotCreated);
  EXPECT_FALSE(opened);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FolderNames(dir.Path("open")), std::vector<std::string>{"kept.mo"});
}

}  // namespace
}  // namespace platform
