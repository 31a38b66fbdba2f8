#pragma once
// Test doubles of the launcher: simulated units behind fake device paths,
// a recorder of the update's status messages, a scratch working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "launcher/hid_device.h"
#include "launcher/launcher_state.h"
#include "launcher/update_link.h"
#include "launcher/update_status.h"
#include "platform/fs/program_folder.h"
#include "platform/window/tick.h"
#include "sim/sim_bootloader.h"

// The HID interfaces the fake enumeration reports, and the units behind
// their paths (a path without a unit can't be opened; one listed in
// refused refuses this user, as a node without the udev rule does).
struct FakeHidBus {
  std::vector<hid::DeviceInfo> interfaces;
  std::map<std::string, SimBootloader*> units;
  std::vector<std::string> refused;
};
inline FakeHidBus* g_FakeHidBus = nullptr;

inline std::vector<hid::DeviceInfo> FakeEnumerate(uint16_t, uint16_t) {
  return g_FakeHidBus ? g_FakeHidBus->interfaces : std::vector<hid::DeviceInfo>{};
}

inline std::unique_ptr<hid::HidPort> FakeOpen(const std::string& path, hid::OpenFailure* why) {
  *why = hid::OpenFailure::NoDevice;
  if (!g_FakeHidBus) return nullptr;
  for (const std::string& r : g_FakeHidBus->refused) {
    if (r == path) {
      *why = hid::OpenFailure::AccessDenied;
      return nullptr;
    }
  }
  auto it = g_FakeHidBus->units.find(path);
  if (it == g_FakeHidBus->units.end() || !it->second) return nullptr;
  *why = hid::OpenFailure::None;
  return it->second->Open();
}

inline hid::DeviceInfo UnitInterface(const std::string& path, uint16_t productId = kUnitProductId,
                                     uint16_t release = kUnitVersionNumber,
                                     uint16_t vendorId = kUnitVendorId) {
  hid::DeviceInfo info;
  info.path = path;
  info.vendorId = vendorId;
  info.productId = productId;
  info.releaseNumber = release;
  return info;
}

// Installs the fake bus for the life of the object.
class FakeHidScope {
 public:
  explicit FakeHidScope(FakeHidBus* bus) {
    g_FakeHidBus = bus;
    g_HidEnumerate = FakeEnumerate;
    g_HidOpen = FakeOpen;
  }
  ~FakeHidScope() {
    g_HidDevice.connected.store(0);
    g_HidDevice.Close();
    g_HidDevice.ReleaseUnit();
    g_FakeHidBus = nullptr;
    g_HidEnumerate = hid::Enumerate;
    g_HidOpen = hid::OpenHidapiPort;
  }
};

// One unit at `path` on the fake bus, installed for the life of the object.
struct OneUnitOnTheBus {
  SimBootloader sim;
  FakeHidBus bus;
  FakeHidScope scope{&bus};
  explicit OneUnitOnTheBus(const std::string& path) {
    bus.interfaces.push_back(UnitInterface(path));
    bus.units[path] = &sim;
  }
};

// Status messages of the update thread, recorded in order with the tick
// at which each was posted (not compared).
struct StatusRecord {
  int code;
  intptr_t value;
  uint32_t tick = 0;
  bool operator==(const StatusRecord& o) const { return code == o.code && value == o.value; }
};
inline std::mutex g_StatusMu;
inline std::vector<StatusRecord> g_StatusLog;
inline void RecordStatus(int code, intptr_t value) {
  const uint32_t tick = platform::TickCount();
  std::lock_guard<std::mutex> lock(g_StatusMu);
  g_StatusLog.push_back({code, value, tick});
}
inline std::vector<StatusRecord> TakeStatusLog() {
  std::lock_guard<std::mutex> lock(g_StatusMu);
  std::vector<StatusRecord> out;
  out.swap(g_StatusLog);
  return out;
}
inline void PrintTo(const StatusRecord& r, std::ostream* os) { *os << "{" << r.code << ", " << r.value << "}"; }

// A fresh directory that stands for the launcher's own folder (what ships
// beside the program: Firmware/, img/, the editor) for the life of the
// object. The working directory stays elsewhere, as when a desktop starts
// the program in the home folder; Write and relative paths of the test
// still name files in the directory.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           (name + "_" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Firmware");
    platform::SetProgramFolder(dir_.string());
  }
  ~ScratchDir() {
    platform::SetProgramFolder("");
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& Path() const { return dir_; }
  // Makes the working directory the program's folder too, for a test that
  // is about files beside the program and names them relatively.
  void Enter() const { std::filesystem::current_path(dir_); }
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(dir_ / relative, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path dir_;
};
