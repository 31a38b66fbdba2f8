/*
 * Holds the identity the unit last reported and decides whether it names the launcher's own unit.
 * StoreIdentity or HidDevice::QueryIdentity fills the shared name and versions.
 * IdentityNamesOwnDevice then compares that name with g_OwnDeviceName, which has to be set first.
 */
#include "launcher/launcher_state.h"

#include <cstring>

std::string g_OwnDeviceName;
uint8_t g_IdentityName[kIdentityNameSize] = {};
IdentityVersions g_IdentityVersions = {};
std::vector<std::string> g_DevicePaths;

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A name may fill its field with no NUL, so fieldSize bounds the scan.
size_t FieldLength(const uint8_t* field, size_t fieldSize) {
  size_t n = 0;
  while (n < fieldSize && field[n] != 0) ++n;
  return n;
}

}  // namespace

bool TextEqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool FieldEqualsIgnoreCase(const uint8_t* field, size_t fieldSize, const char* text) {
  std::string value(reinterpret_cast<const char*>(field), FieldLength(field, fieldSize));
  return TextEqualsIgnoreCase(value, text);
}

// Skips the payload's first byte. Missing bytes become zero, so nothing of an earlier identity
// remains: a payloadLength of 11 copies ten bytes, and 1 or less clears both globals.
void StoreIdentity(const uint8_t* payload, int payloadLength) {
  uint8_t fields[kIdentityPayloadSize - 1] = {};
  int n = payloadLength - 1;
  if (n > static_cast<int>(sizeof(fields))) n = static_cast<int>(sizeof(fields));
  if (n > 0) std::memcpy(fields, payload + 1, static_cast<size_t>(n));
  std::memcpy(g_IdentityName, fields, kIdentityNameSize);
  std::memcpy(&g_IdentityVersions, fields + kIdentityNameSize, sizeof(g_IdentityVersions));
}

bool IdentityNamesOwnDevice() {
  return FieldEqualsIgnoreCase(g_IdentityName, kIdentityNameSize, g_OwnDeviceName.c_str());
}
