#include "platform/hid/unit_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

class UnitLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "/tmp/kv_unit_lock_" + std::to_string(::getpid());
    std::ofstream(path_) << "unit";
  }
  void TearDown() override { std::remove(path_.c_str()); }
  std::string path_;
};

// One holder at a time; the lock comes free when it is let go, moved
// holders keep it.
TEST_F(UnitLockTest, OneHolderAtATime) {
  hid::UnitLock first;
  EXPECT_EQ(first.Take(path_), hid::UnitLockResult::Held);
  EXPECT_TRUE(first.Held());
  hid::UnitLock second;
  EXPECT_EQ(second.Take(path_), hid::UnitLockResult::InUse);
  EXPECT_FALSE(second.Held());
  hid::UnitLock moved = std::move(first);
  EXPECT_EQ(second.Take(path_), hid::UnitLockResult::InUse);
  moved.Release();
  EXPECT_EQ(second.Take(path_), hid::UnitLockResult::Held);
  EXPECT_EQ(hid::UnitLock().Take("/nonexistent/hidraw99"), hid::UnitLockResult::Unlockable);
}

// Another process holds the unit: in use, until that process ends, however
// it ends: the kernel lets the unit go.
TEST_F(UnitLockTest, AProcessThatDiesLetsTheUnitGo) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    hid::UnitLock lock;
    const char said = lock.Take(path_) == hid::UnitLockResult::Held ? 'y' : 'n';
    if (::write(ready[1], &said, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(said, 'y');
  hid::UnitLock mine;
  EXPECT_EQ(mine.Take(path_), hid::UnitLockResult::InUse);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(mine.Take(path_), hid::UnitLockResult::Held);
}

// A program this one starts does not inherit the lock: once this one lets
// the unit go, the unit is free even while that program runs.
TEST_F(UnitLockTest, AStartedProgramDoesNotKeepTheLock) {
  hid::UnitLock lock;
  ASSERT_EQ(lock.Take(path_), hid::UnitLockResult::Held);
  pid_t child = 0;
  char sleepProgram[] = "/bin/sleep";
  char seconds[] = "5";
  char* argv[] = {sleepProgram, seconds, nullptr};
  ASSERT_EQ(::posix_spawn(&child, sleepProgram, nullptr, nullptr, argv, environ), 0);
  lock.Release();
  hid::UnitLock other;
  EXPECT_EQ(other.Take(path_), hid::UnitLockResult::Held);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace
