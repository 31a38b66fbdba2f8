#pragma once
// What the launcher knows of the unit: its own device name, the unit's
// identity as its identification reply gave it, the device path, and the
// constants of the start decision.
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

constexpr uint16_t kUnitVendorId = 0x0483;
constexpr uint16_t kUnitProductId = 0x5703;
constexpr uint16_t kUnitVersionNumber = 200;

// The unit's device-name tag, the editor's folder and program name.
constexpr char kOwnDeviceName[] = "TAVEL_KV710LITE";
// The mode field of a unit in firmware-update mode.
constexpr char UpdateModeTag[] = "B";
// The only firmware version the editor is started with (version B).
constexpr char RequiredFirmwareVersion[] = "B2.1.0";

constexpr int kIdentityNameSize = 32;
constexpr int kIdentityVersionSize = 7;
constexpr int kIdentityModeSize = 2;
// Payload of the identification reply: code, name, three versions, mode.
constexpr int kIdentityPayloadSize = 1 + kIdentityNameSize + 3 * kIdentityVersionSize + kIdentityModeSize;

#pragma pack(push, 1)
struct IdentityVersions {
  uint8_t versionA[kIdentityVersionSize];
  uint8_t versionB[kIdentityVersionSize];  // the firmware version
  uint8_t versionC[kIdentityVersionSize];
  uint8_t mode[kIdentityModeSize];
};
#pragma pack(pop)
static_assert(sizeof(IdentityVersions) == 23);
static_assert(offsetof(IdentityVersions, versionB) == 7);
static_assert(offsetof(IdentityVersions, versionC) == 14);
static_assert(offsetof(IdentityVersions, mode) == 21);
static_assert(kIdentityPayloadSize == 56);

// Set to kOwnDeviceName by the entry point; empty before.
extern std::string g_OwnDeviceName;
// The unit's name and versions; written at the identification and by the
// update link's reply handler.
extern uint8_t g_IdentityName[kIdentityNameSize];
extern IdentityVersions g_IdentityVersions;
// Entry 0: the path of the interface being identified, after a successful
// search the unit's path. No other entry is used.
extern std::vector<std::string> g_DevicePaths;

// A fixed field read as text (up to its first zero byte or its end) equals
// text, ignoring the case of ASCII letters.
bool FieldEqualsIgnoreCase(const uint8_t* field, size_t fieldSize, const char* text);
// The same for two texts.
bool TextEqualsIgnoreCase(const std::string& a, const std::string& b);
// Stores name, versions and mode from an identification reply's payload
// (code byte first) of payloadLength bytes; fields the payload lacks are
// cleared.
void StoreIdentity(const uint8_t* payload, int payloadLength);
// True when g_IdentityName names this launcher's unit.
bool IdentityNamesOwnDevice();
