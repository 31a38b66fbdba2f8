#include "platform/fs/program_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// The program's folder is where its file is, whatever the working
// directory: the folder holds a file of the program's name that is the
// running program itself.
TEST(ProgramFolder, IsTheRunningProgramsFolderFromAnyWorkingDirectory) {
  const std::filesystem::path old = std::filesystem::current_path();
  for (const char* start : {"/", "/tmp"}) {
    ASSERT_EQ(::chdir(start), 0);
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/') << start;
    EXPECT_EQ(folder.back(), '/') << start;
    struct stat self {}, found {};
    ASSERT_EQ(::stat("/proc/self/exe", &self), 0);
    ASSERT_EQ(::stat((folder + platform::ProgramName()).c_str(), &found), 0) << folder;
    EXPECT_EQ(self.st_ino, found.st_ino) << start;
    EXPECT_EQ(self.st_dev, found.st_dev) << start;
    EXPECT_EQ(platform::BesideProgram("img/"), folder + "img/");
  }
  std::filesystem::current_path(old);
  EXPECT_EQ(platform::ProgramName(), "fs_tests");
}

TEST(ProgramFolder, AStandInFolderHoldsUntilCleared) {
  const std::string own = platform::ProgramFolder();
  platform::SetProgramFolder("/opt/tree/TAVEL_KV710LITE");
  EXPECT_EQ(platform::ProgramFolder(), "/opt/tree/TAVEL_KV710LITE/");
  EXPECT_EQ(platform::BesideProgram("img/0.jpg"), "/opt/tree/TAVEL_KV710LITE/img/0.jpg");
  platform::SetProgramFolder("");
  EXPECT_EQ(platform::ProgramFolder(), own);
}

}  // namespace
