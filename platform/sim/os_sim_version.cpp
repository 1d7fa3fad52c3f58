// The version calls, system metrics, folders and file versions of the simulated Windows,
// answered from the machine's version record.
#include <cstdio>
#include <cstring>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

sim::OsRecord& Version() { return sim::Current().system.version; }

// VerifyVersionInfo keeps three condition bits per field, in the order of the type bits.
int ConditionIndex(DWORD typeBit) {
  int index = 0;
  while (typeBit > 1) {
    typeBit >>= 1;
    ++index;
  }
  return index;
}

bool Holds(uint64_t system, uint64_t asked, int condition) {
  switch (condition) {
    case VER_EQUAL: return system == asked;
    case VER_GREATER: return system > asked;
    case VER_GREATER_EQUAL: return system >= asked;
    case VER_LESS: return system < asked;
    case VER_LESS_EQUAL: return system <= asked;
    case VER_AND: return (system & asked) == asked;
    case VER_OR: return (system & asked) != 0;
    default: return false;
  }
}

UINT CopyFolder(const std::string& folder, LPSTR buffer, UINT size) {
  if (!buffer || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}

// A version resource of the simulation: translation (language, code page) then the
// "FileVersion" text. Only VerQueryValueA of this file reads it.
constexpr char kVersionMagic[4] = {'S', 'V', 'E', 'R'};
constexpr WORD kLanguage = 0x0409;
constexpr WORD kCodePage = 0x04B0;

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const sim::OsRecord& os = Version();
  const bool extended = info && info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA);
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && !extended) ||
      (extended && os.platform != VER_PLATFORM_WIN32_NT)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = os.reportedMajor;
  info->dwMinorVersion = os.reportedMinor;
  info->dwBuildNumber = os.reportedBuild;
  info->dwPlatformId = os.platform;
  std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
  std::snprintf(info->szCSDVersion, sizeof(info->szCSDVersion), "%s", os.servicePack.c_str());
  if (extended) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    ex->wServicePackMajor = os.servicePackMajor;
    ex->wServicePackMinor = os.servicePackMinor;
    ex->wSuiteMask = os.suiteMask;
    ex->wProductType = os.productType;
    ex->wReserved = 0;
  }
  return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition) {
  for (DWORD bit = VER_MINORVERSION; bit <= VER_PRODUCT_TYPE; bit <<= 1)
    if (typeMask & bit)
      conditionMask |= static_cast<ULONGLONG>(condition & 7) << (3 * ConditionIndex(bit));
  return conditionMask;
}

// Answers from the true version, as Windows does where GetVersionEx reports a
// compatibility version. Windows before 2000 has no such call.
BOOL VerifyVersionInfoA(LPOSVERSIONINFOEXA info, DWORD typeMask, DWORDLONG conditionMask) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const sim::OsRecord& os = Version();
  if (os.platform != VER_PLATFORM_WIN32_NT || os.major < 5) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!info || typeMask == 0 || conditionMask == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const struct {
    DWORD bit;
    uint64_t system;
    uint64_t asked;
  } fields[] = {
      {VER_MINORVERSION, os.minor, info->dwMinorVersion},
      {VER_MAJORVERSION, os.major, info->dwMajorVersion},
      {VER_BUILDNUMBER, os.build, info->dwBuildNumber},
      {VER_PLATFORMID, os.platform, info->dwPlatformId},
      {VER_SERVICEPACKMINOR, os.servicePackMinor, info->wServicePackMinor},
      {VER_SERVICEPACKMAJOR, os.servicePackMajor, info->wServicePackMajor},
      {VER_SUITENAME, os.suiteMask, info->wSuiteMask},
      {VER_PRODUCT_TYPE, os.productType, info->wProductType},
  };
  for (const auto& field : fields) {
    if (!(typeMask & field.bit)) continue;
    const int condition = static_cast<int>(conditionMask >> (3 * ConditionIndex(field.bit)) & 7);
    if (!Holds(field.system, field.asked, condition)) {
      SetLastError(ERROR_OLD_WIN_VERSION);
      return FALSE;
    }
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

int GetSystemMetrics(int index) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const auto& metrics = Version().systemMetrics;
  auto it = metrics.find(index);
  return it == metrics.end() ? 0 : it->second;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  return CopyFolder(sim::Current().system.SystemFolder(), buffer, size);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  return CopyFolder(sim::Current().system.WindowsFolder(), buffer, size);
}

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (handle) *handle = 0;
  const auto& versions = Version().fileVersions;
  auto it = fileName ? versions.find(sim::Lower(fileName)) : versions.end();
  if (it == versions.end()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(sizeof(kVersionMagic) + 4 + it->second.size() + 1);
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  const DWORD needed = GetFileVersionInfoSizeA(fileName, nullptr);
  if (needed == 0) return FALSE;
  if (!data || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const std::string& text = Version().fileVersions.at(sim::Lower(fileName));
  auto* bytes = static_cast<uint8_t*>(data);
  std::memcpy(bytes, kVersionMagic, sizeof(kVersionMagic));
  const WORD translation[2] = {kLanguage, kCodePage};
  std::memcpy(bytes + 4, translation, sizeof(translation));
  std::memcpy(bytes + 8, text.c_str(), text.size() + 1);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  auto* bytes = static_cast<const uint8_t*>(block);
  if (!bytes || !subBlock || !buffer || std::memcmp(bytes, kVersionMagic, 4) != 0) return FALSE;
  char stringName[64];
  std::snprintf(stringName, sizeof(stringName), "\\stringfileinfo\\%04x%04x\\fileversion",
                kLanguage, kCodePage);
  const std::string name = sim::Lower(subBlock);
  uint8_t* found = nullptr;
  UINT size = 0;
  if (name == "\\") {
    found = const_cast<uint8_t*>(bytes);
    size = 4;
  } else if (name == "\\varfileinfo\\translation") {
    found = const_cast<uint8_t*>(bytes + 4);
    size = 4;
  } else if (name == stringName) {
    found = const_cast<uint8_t*>(bytes + 8);
    size = static_cast<UINT>(std::strlen(reinterpret_cast<const char*>(found)) + 1);
  } else {
    return FALSE;
  }
  *buffer = found;
  if (length) *length = size;
  return TRUE;
}

}  // namespace os
