// Port input and output for the PCI scan, through the port library when it is ready.
// Without it every read gives 0 and writes do nothing, so the program runs on.
#pragma once

#include <cstdint>

#include "disklib/system/TMemAcc.h"
#include "disklib/system/TNtPort.h"

class TMyIo {
 public:
  // The path a request takes: 2 the vendor library, 0 none.
  static constexpr int32_t kNoAccess = 0;
  static constexpr int32_t kLibraryAccess = 2;

  TMyIo();
  ~TMyIo();
  TMyIo(const TMyIo&) = delete;
  TMyIo& operator=(const TMyIo&) = delete;

  void WritePort32(uint16_t port, uint32_t value);
  uint32_t ReadPort32(uint16_t port);

  TNtPort* portLibrary = nullptr;    // owned; null when not ready
  TMemAcc* memoryLibrary = nullptr;  // owned; null when not ready
  bool direct = false;
  bool portReady = false;
  bool memoryReady = false;
  bool spare1 = false;
  bool spare2 = false;
  int32_t portAccessMode = kNoAccess;
  int32_t memoryAccessMode = kNoAccess;
  bool directCopy = false;
};
