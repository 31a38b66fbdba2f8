// The streamed file: pieces written at their places, the target replaced
// only by a commit; a stream dropped, a write that fails part-way (at a
// file-size limit, as a full disk would) or a target that cannot be
// written leave the old file as it was and no temporary file behind.
#include "platform/fs/streamed_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/file_test_support.h"

namespace platform {
namespace {

TEST(StreamedFile, PiecesReplaceTheTargetOnlyOnCommit) {
  ScratchFolder dir;
  const auto old = Pattern(300, 1);
  ASSERT_TRUE(WriteBytes(dir.Path("t.wav"), old));
  ASSERT_EQ(::chmod(dir.Path("t.wav").c_str(), 0640), 0);
  const auto head = Pattern(44, 2), body = Pattern(70000, 3);
  StreamedFile file;
  ASSERT_TRUE(file.Open(dir.Path("t.wav")));
  ASSERT_TRUE(file.Write(Pattern(44, 9).data(), 44));  // a first header
  ASSERT_TRUE(file.Write(body.data(), 30000));
  ASSERT_TRUE(file.Write(body.data() + 30000, body.size() - 30000));
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Write(head.data(), head.size()));  // the header rewritten in place
  EXPECT_EQ(ReadBytes(dir.Path("t.wav")), old);       // nothing replaced yet
  ASSERT_TRUE(file.Commit());
  EXPECT_FALSE(file.IsOpen());
  auto expected = head;
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(ReadBytes(dir.Path("t.wav")), expected);
  struct stat info {};
  ASSERT_EQ(::stat(dir.Path("t.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the replaced file's permissions stay
  EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"t.wav"});
  EXPECT_FALSE(file.Write(head.data(), head.size()));  // closed
  EXPECT_FALSE(file.Commit());
}

// Every way a stream ends without its commit, and a commit after a failed
// write: the old file stays, no temporary file is left.
TEST(StreamedFile, EndsWithoutACompleteCommitKeepTheOldFile) {
  struct Case {
    const char* what;
    bool (*end)(StreamedFile& file, const std::vector<uint8_t>& bytes);
  } const cases[] = {
      {"discarded",
       [](StreamedFile& f, const std::vector<uint8_t>& b) {
         f.Write(b.data(), b.size());
         f.Discard();
         return false;
       }},
      {"opened again",
       [](StreamedFile& f, const std::vector<uint8_t>& b) {
         f.Write(b.data(), b.size());
         EXPECT_FALSE(f.Open(""));  // nothing to open: the first stream is dropped all the same
         return false;
       }},
      {"a write failing at a file-size limit",
       [](StreamedFile& f, const std::vector<uint8_t>& b) {
         bool wrote = true;
         {
           FileSizeLimit limit(4096);
           wrote = f.Write(b.data(), b.size());
         }
         EXPECT_FALSE(wrote);
         EXPECT_FALSE(f.Write(b.data(), 10));  // nothing more after a failure
         return f.Commit();
       }},
  };
  const auto old = Pattern(700, 4), bytes = Pattern(10000, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    ASSERT_TRUE(WriteBytes(dir.Path("t.wav"), old));
    StreamedFile file;
    ASSERT_TRUE(file.Open(dir.Path("t.wav")));
    EXPECT_FALSE(c.end(file, bytes));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(dir.Path("t.wav")), old);
    EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"t.wav"});
  }
  // A stream that goes out of scope drops its file as well.
  ScratchFolder dir;
  {
    StreamedFile file;
    ASSERT_TRUE(file.Open(dir.Path("new.wav")));
    ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
  }
  EXPECT_TRUE(FolderNames(dir.Folder()).empty());
}

TEST(StreamedFile, TargetsThatCannotBeWritten) {
  ScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.Path("sub.wav").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.Path("pipe.wav").c_str(), 0644), 0);
  const std::string paths[] = {dir.Path("sub.wav"), dir.Path("pipe.wav"), dir.Path("none/x.wav"), "",
                               "/dev/full"};
  for (const std::string& path : paths) {
    StreamedFile file;
    EXPECT_FALSE(file.Open(path)) << path;
    EXPECT_FALSE(file.IsOpen()) << path;
    EXPECT_FALSE(file.Write("x", 1)) << path;
    EXPECT_FALSE(file.Commit()) << path;
  }
  EXPECT_EQ(FolderNames(dir.Folder()), (std::vector<std::string>{"pipe.wav", "sub.wav"}));
}

}  // namespace
}  // namespace platform
