// The naming table of Windows versions and the edition names of GetProductInfo.
#include <cstdio>

#include "disklib/system/OS.h"

namespace {

std::string Format(const char* format, DWORD a, DWORD b) {
  char text[48];
  std::snprintf(text, sizeof(text), format, a, b);
  return text;
}

OsName Name9x(const OSVERSIONINFOEXA& info) {
  const DWORD build = info.dwBuildNumber & 0xFFFF;
  switch (info.dwMinorVersion) {
    case 0:
      if (build >= 1214) return {"Windows 95 OSR2.5", OsCode::Windows95};
      if (build >= 1212) return {"Windows 95 OSR2.1", OsCode::Windows95};
      if (build == 1111) return {"Windows 95 OSR2", OsCode::Windows95};
      return {"Windows 95", OsCode::Windows95};
    case 10:
      if (build >= 2222) return {"Windows 98 SE", OsCode::Windows98};
      if (build < 2000) return {"Windows 98", OsCode::Windows98};
      return {"Windows 98 SP1", OsCode::Windows98};
    case 90:
      return {"Windows Me", OsCode::WindowsMe};
    default:
      return {"Windows 9x", OsCode::Windows98};
  }
}

// Major version 10 covers Windows 10 and 11 and the servers from 2016 on; only the build
// tells them apart.
OsName NameMajor10(const OSVERSIONINFOEXA& info) {
  const DWORD build = info.dwBuildNumber;
  if (info.wProductType == VER_NT_WORKSTATION)
    return {build >= 22000 ? "Windows 11" : "Windows 10", OsCode::Windows10};
  if (build >= 26100) return {"Windows Server 2025", OsCode::WindowsServer2016};
  if (build >= 20348) return {"Windows Server 2022", OsCode::WindowsServer2016};
  if (build >= 17763) return {"Windows Server 2019", OsCode::WindowsServer2016};
  return {"Windows Server 2016", OsCode::WindowsServer2016};
}

}  // namespace

OsName NameWindows(const OSVERSIONINFOEXA& info, bool serverR2, bool native64) {
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return Name9x(info);
  const DWORD major = info.dwMajorVersion;
  const DWORD minor = info.dwMinorVersion;
  const bool workstation = info.wProductType == VER_NT_WORKSTATION;
  if (major == 3) return {Format("Windows NT3.%u", minor, 0), OsCode::WindowsNt};
  if (major == 4 && minor == 0) return {"Windows NT4", OsCode::WindowsNt};
  if (major == 5 && minor == 0) return {"Windows 2000", OsCode::Windows2000};
  if (major == 5 && minor == 1) return {"Windows XP", OsCode::WindowsXp};
  if (major == 5 && minor == 2) {
    if (serverR2) return {"Windows Server 2003 R2", OsCode::WindowsServer2003};
    if (info.wSuiteMask == 0x2000) return {"Windows Storage Server 2003", OsCode::WindowsServer2003};
    if (workstation && native64) return {"Windows XP", OsCode::WindowsXp};
    return {"Windows Server 2003", OsCode::WindowsServer2003};
  }
  if (major == 6 && minor == 0)
    return workstation ? OsName{"Windows Vista", OsCode::WindowsVista}
                       : OsName{"Windows Server 2008", OsCode::WindowsServer2008};
  if (major == 6 && minor == 1)
    return workstation ? OsName{"Windows 7", OsCode::Windows7}
                       : OsName{"Windows Server 2008 R2", OsCode::WindowsServer2008R2};
  if (major == 6 && minor == 2)
    return workstation ? OsName{"Windows 8", OsCode::Windows8}
                       : OsName{"Windows Server 2012", OsCode::WindowsServer2012};
  if (major == 6 && minor == 3)
    return workstation ? OsName{"Windows 8.1", OsCode::Windows81}
                       : OsName{"Windows Server 2012 R2", OsCode::WindowsServer2012R2};
  if (major == 10) return NameMajor10(info);
  if (major < 6 || minor < 4) return {Format("Windows NT %u.%u", major, minor), OsCode::WindowsNt};
  return {Format("Windows %u.%u", major, minor), OsCode::Windows6Later};
}

std::string ProductEdition(DWORD productType) {
  static const char* const kEditions[] = {
      nullptr,
      "Ultimate Edition",
      "Home Basic Edition",
      "Home Premium Edition",
      "Enterprise Edition",
      "Home Basic Edition N",
      "Business Edition",
      "Server Standard Edition (full installation)",
      "Datacenter Edition (Full installation)",
      "Small Business Server",
      "Enterprise Edition (Full installation)",
      "Starter Edition",
      "Datacenter Edition (Server Core installation)",
      "Server Standard Edition (core installation)",
      "Enterprise Edition (Server Core installation)",
      "Datacenter Enterprise Edition for Itanium-based Systems",
      "Business Edition N",
      "Web Server Edition",
      "Cluster Server Edition",
      "Home Server Edition",
      "Storage Server Express Edition",
      "Storage Server Standard Edition",
      "Storage Server Workgroup Edition",
      "Storage Server Enterprise Edition",
      "Server for Small Business Edition",
      "Small Business Server Premium Edition",
      "Home Premium Edition N",
      "Enterprise Edition N",
      "Ultimate Edition N",
  };
  if (productType == 0xABCDABCD) return "Unlicensed";
  if (productType > 0 && productType < sizeof(kEditions) / sizeof(kEditions[0]))
    return kEditions[productType];
  return "";
}
