#include "platform/hid/hidraw_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/hid/hid_port.h"

namespace {

// A scratch folder with a regular file, a sub-folder and a stand-in sysfs
// tree whose entry for /dev/null's device numbers names hidraw.
class HidrawPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv_hidraw_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    file_ = root_ + "/device";
    std::ofstream(file_) << "not a device";
    folder_ = root_ + "/folder";
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    const std::string numbers =
        std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    fakeSys_ = root_ + "/sys";
    for (const std::string& dir : {fakeSys_, fakeSys_ + "/dev", fakeSys_ + "/dev/char",
                                   fakeSys_ + "/dev/char/" + numbers}) {
      ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir;
    }
    link_ = fakeSys_ + "/dev/char/" + numbers + "/subsystem";
    ASSERT_EQ(symlink("../../../../class/hidraw", link_.c_str()), 0);
  }
  void TearDown() override {
    unlink(link_.c_str());
    std::string numbersDir = link_.substr(0, link_.rfind('/'));
    for (const std::string& dir : {numbersDir, fakeSys_ + "/dev/char", fakeSys_ + "/dev",
                                   fakeSys_, folder_}) {
      rmdir(dir.c_str());
    }
    std::remove(file_.c_str());
    rmdir(root_.c_str());
  }

  std::string root_, file_, folder_, fakeSys_, link_;
};

TEST_F(HidrawPathTest, OnlyAHidrawCharacterDeviceIsAccepted) {
  struct Case {
    std::string path;
    std::string sysRoot;
    bool accepted;
  };
  const Case cases[] = {
      {"", "/sys", false},
      {"/nonexistent/hidraw99", "/sys", false},
      {"/dev/null", "/sys", false},
      {"/dev/zero", "/sys", false},
      {file_, "/sys", false},
      {folder_, "/sys", false},
      // The subsystem link decides: the stand-in tree calls /dev/null's
      // device numbers hidraw.
      {"/dev/null", fakeSys_, true},
      {"/dev/zero", fakeSys_, false},
      {file_, fakeSys_, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hid::IsHidrawDevicePath(c.path, c.sysRoot), c.accepted) << c.path << " in " << c.sysRoot;
  }
}

// The port refuses them before hidapi's open, which would not survive them,
// and says that no device is there.
TEST_F(HidrawPathTest, TheHidapiPortRefusesWhatIsNoHidrawDevice) {
  for (const std::string& path : {std::string("/dev/null"), std::string("/dev/zero"), file_,
                                  folder_, std::string("/nonexistent/hidraw99")}) {
    hid::OpenFailure why = hid::OpenFailure::None;
    EXPECT_EQ(hid::OpenHidapiPort(path, &why), nullptr) << path;
    EXPECT_EQ(why, hid::OpenFailure::NoDevice) << path;
  }
}

// Why an open failed, from the errno of the node's open: a node that
// refuses the user is told apart from one that is not there and from
// anything else. With an open made to fail so (a unit without the udev
// rule), the port says the node refused the user; once that ends, the
// same path is no device again.
TEST_F(HidrawPathTest, TheHidapiPortSaysWhyAnOpenFailed) {
  struct Case {
    int err;
    hid::OpenFailure why;
  };
  const Case cases[] = {
      {EACCES, hid::OpenFailure::AccessDenied}, {EPERM, hid::OpenFailure::AccessDenied},
      {ENOENT, hid::OpenFailure::NoDevice},     {ENODEV, hid::OpenFailure::NoDevice},
      {ENXIO, hid::OpenFailure::NoDevice},      {EBUSY, hid::OpenFailure::Other},
      {EIO, hid::OpenFailure::Other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hid::OpenFailureOfErrno(c.err), c.why) << c.err;
    hid::FailHidOpensWithErrno(c.err);
    hid::OpenFailure why = hid::OpenFailure::None;
    EXPECT_EQ(hid::OpenHidapiPort("/nonexistent/hidraw99", &why), nullptr) << c.err;
    EXPECT_EQ(why, c.why) << c.err;
  }
  hid::FailHidOpensWithErrno(0);
  hid::OpenFailure why = hid::OpenFailure::None;
  EXPECT_EQ(hid::OpenHidapiPort("/nonexistent/hidraw99", &why), nullptr);
  EXPECT_EQ(why, hid::OpenFailure::NoDevice);
}

}  // namespace
