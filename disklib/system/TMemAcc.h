// The physical-memory library: its DLL with a kernel driver for physical-memory access.
// The program only installs, opens and removes it; no memory access is made through it.
#pragma once

#include "platform/wintypes.h"

class TMemAcc {
 public:
  typedef BOOL(WINAPI* OpenLibraryFn)();
  typedef BOOL(WINAPI* CloseLibraryFn)();

  TMemAcc();
  ~TMemAcc();
  TMemAcc(const TMemAcc&) = delete;
  TMemAcc& operator=(const TMemAcc&) = delete;

  // 0 not tried, 1 installed and started, 2 failed: once per process.
  static int installState;

  HMODULE module = nullptr;
  OpenLibraryFn maOpenLibrary = nullptr;
  CloseLibraryFn maCloseLibrary = nullptr;
  bool wow64 = false;
  bool opened = false;
  // Bound with the others, never called.
  FARPROC maPeekB = nullptr, maPeekW = nullptr, maPeekD = nullptr;
  FARPROC maPokeB = nullptr, maPokeW = nullptr, maPokeD = nullptr;
  FARPROC maUnmapPhysicalMemory = nullptr, maMapPhysToLinear = nullptr;
  FARPROC maGetLastState = nullptr, maGetVersion = nullptr;
  FARPROC maGetDeviceBaseAddress = nullptr, maGetPCIDeviceInfo = nullptr;
  FARPROC maAllocSystemBuffer = nullptr, maFreeSystemBuffer = nullptr;
};
