#include "disklib/system/OS.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "disklib/system/Kernel32Entry.h"
#include "platform/os.h"

namespace {

typedef void(WINAPI* GetNativeSystemInfoFn)(LPSYSTEM_INFO);
typedef BOOL(WINAPI* GetProductInfoFn)(DWORD, DWORD, DWORD, DWORD, PDWORD);

bool NativeArchitectureIs(WORD architecture) {
  auto getNativeSystemInfo = Kernel32Entry<GetNativeSystemInfoFn>("GetNativeSystemInfo");
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof(info));
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture == architecture;
}

// One field found by bisection: VerifyVersionInfo says whether the system's value equals
// or exceeds the value stored in the record. Bounds are kept in 64 bits so that their sum
// cannot overflow the field.
bool SearchField(OSVERSIONINFOEXA& info, DWORD type, uint64_t lo, uint64_t hi,
                 const std::function<void(uint64_t)>& store) {
  const DWORDLONG equal = os::VerSetConditionMask(0, type, VER_EQUAL);
  const DWORDLONG greater = os::VerSetConditionMask(0, type, VER_GREATER);
  auto matches = [&](uint64_t value) {
    store(value);
    return os::VerifyVersionInfoA(&info, type, equal) != FALSE;
  };
  uint64_t mid = (lo + hi) / 2;
  do {
    if (matches(mid)) return true;
    if (os::VerifyVersionInfoA(&info, type, greater)) lo = mid;
    else hi = mid;
    mid = (lo + hi) / 2;
  } while (lo != mid);
  if (matches(mid) || matches(hi)) return true;
  store(0);
  return false;
}

std::string ReadProductTypeEdition() {
  HKEY key;
  if (os::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions",
                        0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return "";
  char value[80] = {};
  DWORD size = sizeof(value) - 1;
  const bool read =
      os::RegQueryValueExA(key, "ProductType", nullptr, nullptr,
                           reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS;
  os::RegCloseKey(key);
  if (!read) return "";
  std::string type(value, strnlen(value, sizeof(value)));
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (type == "WINNT") return "Workstation";
  if (type == "LANMANNT") return "Server";
  if (type == "SERVERNT") return "Advanced Server";
  return "";
}

std::string WindowsFolder() {
  char folder[MAX_PATH] = {};
  const UINT length = os::GetWindowsDirectoryA(folder, sizeof(folder));
  return length > 0 && length < sizeof(folder) ? std::string(folder, length) : "";
}

// Media Center editions carry their year in the version of the Media Center shell.
std::string MediaCenterEdition() {
  std::string version;
  if (!OS::GetFileVersionText(WindowsFolder() + "\\ehome\\ehshell.exe", version) ||
      version.compare(0, 4, "5.1.") != 0)
    return "";
  const double release = std::strtod(version.c_str() + 4, nullptr);
  if (release <= 2600.12) return "Media Center 2002";
  if (release > 2600.25) return "Media Center 2005";
  return "Media Center 2004";
}

std::string Edition5x(const OSVERSIONINFOEXA& info) {
  std::string edition;
  const WORD suite = info.wSuiteMask;
  if (info.dwMinorVersion == 0) {
    if (info.wProductType == VER_NT_WORKSTATION) return "Professional";
    if (info.wProductType == 3) {
      if (suite & 0x80) return "DataCenter Server";
      if (suite & 0x02) return "Advanced Server";
      return "Server";
    }
    return "";
  }
  if (suite & 0x200) edition = "Home Edition";
  else if (suite & 0x80) edition = "Datacenter Edition";
  else if (suite & 0x02) edition = "Enterprise Edition";
  else if (suite & 0x400) edition = "Web Edition";
  else if (info.wProductType == VER_NT_WORKSTATION) edition = "Professional";
  if (os::GetSystemMetrics(SM_MEDIACENTER)) {
    const std::string mediaCenter = MediaCenterEdition();
    if (!mediaCenter.empty()) return mediaCenter;
  }
  if (os::GetSystemMetrics(SM_TABLETPC)) return "Tablet PC";
  return edition;
}

std::string EditionFromProductInfo(const OSVERSIONINFOEXA& info) {
  auto getProductInfo = Kernel32Entry<GetProductInfoFn>("GetProductInfo");
  DWORD type = 0;
  if (!getProductInfo || !getProductInfo(info.dwMajorVersion, info.dwMinorVersion, 0, 0, &type))
    return "";
  return ProductEdition(type);
}

std::string Edition(const OSVERSIONINFOEXA& info, bool probed) {
  if (info.dwMajorVersion < 6 && !probed) return ReadProductTypeEdition();
  if (info.dwMajorVersion == 5) return Edition5x(info);
  if (info.dwMajorVersion >= 6) return EditionFromProductInfo(info);
  return "";
}

std::string CsdText(const char* text) {
  return std::string(text, strnlen(text, 128));
}

std::string Printf(const char* format, DWORD a, DWORD b = 0) {
  char text[32];
  std::snprintf(text, sizeof(text), format, a, b);
  return text;
}

}  // namespace

OS::OS() {
  OSVERSIONINFOA info;
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  if (os::GetVersionExA(&info)) {
    isNt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    isNt4 = isNt && info.dwMajorVersion == 4;
  }
}

bool OS::HasNvmeSelfTestRoute() {
  OSVERSIONINFOEXA info;
  if (!ProbeVersionInfo(info)) return false;
  return info.dwMajorVersion > 10 || (info.dwMajorVersion == 10 && info.dwBuildNumber >= 18362);
}

bool OS::ProbeVersionInfo(OSVERSIONINFOEXA& info) {
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  bool all = true;
  all &= SearchField(info, VER_PLATFORMID, 0, 0xFFFFFFFF,
                     [&](uint64_t v) { info.dwPlatformId = static_cast<DWORD>(v); });
  all &= SearchField(info, VER_MAJORVERSION, 0, 0xFFFFFFFF,
                     [&](uint64_t v) { info.dwMajorVersion = static_cast<DWORD>(v); });
  all &= SearchField(info, VER_MINORVERSION, 0, 16,
                     [&](uint64_t v) { info.dwMinorVersion = static_cast<DWORD>(v); });
  all &= SearchField(info, VER_BUILDNUMBER, 0, 0xFFFFFFFF,
                     [&](uint64_t v) { info.dwBuildNumber = static_cast<DWORD>(v); });
  all &= SearchField(info, VER_SERVICEPACKMAJOR, 0, 0xFFFF,
                     [&](uint64_t v) { info.wServicePackMajor = static_cast<WORD>(v); });
  all &= SearchField(info, VER_SERVICEPACKMINOR, 0, 0xFFFF,
                     [&](uint64_t v) { info.wServicePackMinor = static_cast<WORD>(v); });
  all &= SearchField(info, VER_SUITENAME, 0, 0xFFFF,
                     [&](uint64_t v) { info.wSuiteMask = static_cast<WORD>(v); });
  all &= SearchField(info, VER_PRODUCT_TYPE, 0, 0xFF,
                     [&](uint64_t v) { info.wProductType = static_cast<BYTE>(v); });
  return all;
}

void OS::DescribeOs(std::string& fullText, std::string& shortText, int& code) {
  OSVERSIONINFOEXA info;
  const bool probed = ProbeVersionInfo(info);
  if (!probed) {
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    os::GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info));
  }
  const OsName name = NameWindows(info, os::GetSystemMetrics(SM_SERVERR2) != 0, IsNative64());
  code = name.code;
  const std::string version = Printf("%u.%u", info.dwMajorVersion, info.dwMinorVersion);

  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    fullText = name.name + " [" + version + " Build " + Printf("%u", info.dwBuildNumber & 0xFFFF) + "]";
    shortText.clear();
    return;
  }

  const std::string edition = Edition(info, probed);
  std::string servicePack = CsdText(info.szCSDVersion);
  if (servicePack.empty() && code == OsCode::WindowsXp) {
    OSVERSIONINFOA basic;
    std::memset(&basic, 0, sizeof(basic));
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (os::GetVersionExA(&basic)) servicePack = CsdText(basic.szCSDVersion);
  }
  if (!servicePack.empty()) {
    const size_t at = servicePack.find("Service Pack ");
    if (at != std::string::npos) servicePack.replace(at, 13, "SP");
    if (code == OsCode::WindowsXp) {
      if (servicePack.find('2') != std::string::npos) code = OsCode::WindowsXpSp2;
      else if (servicePack.find('3') != std::string::npos) code = OsCode::WindowsXpSp3;
    }
  }
  const std::string build = Printf("%u", info.dwBuildNumber);
  const char* architecture = IsNative64() ? "x64" : IsNativeIA64() ? "IA64" : "x86";

  shortText = name.name + " " + edition + " ";
  if (!servicePack.empty()) shortText += servicePack + " ";
  shortText += "[" + version + " Build " + build + "]";
  fullText = shortText + " (" + architecture + ")";
}

bool OS::IsNative64() { return NativeArchitectureIs(PROCESSOR_ARCHITECTURE_AMD64); }

bool OS::IsNativeIA64() { return NativeArchitectureIs(PROCESSOR_ARCHITECTURE_IA64); }

DWORD OS::GetFileVersionText(const std::string& path, std::string& text) {
  text.clear();
  DWORD handle = 0;
  const DWORD size = os::GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return 0;
  std::vector<char> data(size);
  if (!os::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return 0;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!os::VerQueryValueA(data.data(), "\\", &value, &length)) return 0;
  if (!os::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) ||
      length < 4)
    return 0;
  WORD translation[2];
  std::memcpy(translation, value, sizeof(translation));
  char name[64];
  std::snprintf(name, sizeof(name), "\\StringFileInfo\\%04X%04X\\%s", translation[0],
                translation[1], "FileVersion");
  if (!os::VerQueryValueA(data.data(), name, &value, &length) || !value || length == 0) return 0;
  text.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
  // The leading decimal number times 100, read digit by digit so that 5.1 gives 510.
  DWORD whole = 0;
  size_t i = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    whole = whole * 10 + static_cast<DWORD>(text[i] - '0');
  DWORD hundredths = 0;
  if (i < text.size() && text[i] == '.') {
    for (int place = 10, k = 1; place > 0 && i + k < text.size() &&
                                std::isdigit(static_cast<unsigned char>(text[i + k]));
         place /= 10, ++k)
      hundredths += static_cast<DWORD>(text[i + k] - '0') * place;
  }
  return whole * 100 + hundredths;
}

bool OS::RestartWindows() {
  const UINT flags = EWX_REBOOT | EWX_FORCE;
  if (!isNt) return os::ExitWindowsEx(flags, 0) != FALSE;
  HANDLE token;
  if (!os::OpenProcessToken(os::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return false;
  TOKEN_PRIVILEGES privileges;
  std::memset(&privileges, 0, sizeof(privileges));
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool enabled =
      os::LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
      os::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
      os::GetLastError() == ERROR_SUCCESS;
  os::CloseHandle(token);
  if (!enabled) return false;
  return os::ExitWindowsEx(flags, 0) != FALSE;
}
