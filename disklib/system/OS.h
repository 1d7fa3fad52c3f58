// The running Windows: its version as a display text and as the OS version code, the
// processor architecture, file versions and the restart.
//
// The OS version code is what the rest of the program compares: below 6 the command layer
// takes the IDE pass-through route, from 10 on the TRIM switch is offered.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace OsCode {
constexpr int Windows95 = 0;
constexpr int Windows98 = 1;
constexpr int WindowsMe = 2;
constexpr int WindowsNt = 3;  // NT 3.x and 4, and versions not named otherwise
constexpr int Windows2000 = 4;
constexpr int WindowsXp = 5;
constexpr int WindowsXpSp2 = 6;
constexpr int WindowsXpSp3 = 7;
constexpr int WindowsServer2003 = 8;
constexpr int WindowsVista = 9;
constexpr int WindowsServer2008 = 10;
constexpr int WindowsServer2008R2 = 11;
constexpr int Windows7 = 12;
constexpr int WindowsServer2012 = 13;
constexpr int WindowsServer2012R2 = 14;
constexpr int Windows8 = 15;
constexpr int Windows81 = 16;
constexpr int Windows10 = 17;        // Windows 10 and 11
constexpr int WindowsServer2016 = 18;  // Windows Server 2016 and later
constexpr int Windows6Later = 99;    // 6.4 and later minors of major 6
}  // namespace OsCode

class OS {
 public:
  OS();

  // Full text (with the architecture in brackets), short text (without it) and the code.
  void DescribeOs(std::string& fullText, std::string& shortText, int& code);
  // Finds every version field by asking VerifyVersionInfo, which tells the true version
  // where GetVersionEx reports a compatibility one. True only when all fields were found.
  bool ProbeVersionInfo(OSVERSIONINFOEXA& info);

  // Whether Windows passes an NVMe Device Self-test through IOCTL_STORAGE_PROTOCOL_COMMAND:
  // Windows 10 version 1903 (build 18362) and later.
  bool HasNvmeSelfTestRoute();

  static bool IsNative64();
  static bool IsNativeIA64();
  // The file's "FileVersion" text; the result is its leading number times 100 (non-zero
  // for any real version), 0 with an empty text when there is none.
  static DWORD GetFileVersionText(const std::string& path, std::string& text);
  bool RestartWindows();

  bool isNt = false;
  bool isNt4 = false;
};

// Name and code of a version record (the naming table). `serverR2` is the Server R2
// system metric, `native64` whether the processor is 64-bit.
struct OsName {
  std::string name;
  int code = OsCode::WindowsNt;
};
OsName NameWindows(const OSVERSIONINFOEXA& info, bool serverR2, bool native64);
// Edition text for GetProductInfo's product type; empty for a type not in the table.
std::string ProductEdition(DWORD productType);
