// The port-I/O library: its DLL with a kernel driver that performs port input and output.
// Built once by TMyIo; the constructor installs, loads and binds it, the destructor
// removes it from the system again.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

class TNtPort {
 public:
  typedef void(WINAPI* OutportWFn)(WORD port, WORD value);
  typedef WORD(WINAPI* InportWFn)(WORD port);
  typedef void(WINAPI* OutportFn)(WORD port, BYTE value);
  typedef BYTE(WINAPI* InportFn)(WORD port);
  typedef void(WINAPI* OutportDFn)(WORD port, DWORD value);
  typedef DWORD(WINAPI* InportDFn)(WORD port);

  TNtPort();
  ~TNtPort();
  TNtPort(const TNtPort&) = delete;
  TNtPort& operator=(const TNtPort&) = delete;

  // 0 not tried, 1 installed and started, 2 failed: once per process.
  static int installState;

  HMODULE module = nullptr;
  bool wow64 = false;
  bool ready = false;
  OutportWFn OutportW = nullptr;
  InportWFn InportW = nullptr;
  OutportFn Outport = nullptr;
  InportFn Inport = nullptr;
  OutportDFn OutportD = nullptr;
  InportDFn InportD = nullptr;
  // Bound with the others, never called.
  FARPROC GetLastState = nullptr;
  FARPROC GetNTPortVersion = nullptr;
  FARPROC SetFastMode = nullptr;
  FARPROC GetFastMode = nullptr;
  FARPROC GetLPTPortAddress = nullptr;
};
