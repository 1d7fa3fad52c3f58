#include "disklib/system/TMyIo.h"

TMyIo::TMyIo() {
  // A library that is not ready is destroyed at once, which also removes it again.
  portLibrary = new TNtPort();
  if (!portLibrary->ready) {
    delete portLibrary;
    portLibrary = nullptr;
  }
  memoryLibrary = new TMemAcc();
  if (!memoryLibrary->opened) {
    delete memoryLibrary;
    memoryLibrary = nullptr;
  }
  portReady = portLibrary != nullptr;
  memoryReady = memoryLibrary != nullptr;
  portAccessMode = portReady ? kLibraryAccess : kNoAccess;
  memoryAccessMode = memoryReady ? kLibraryAccess : kNoAccess;
  directCopy = direct;
}

// The library destructors call only C interfaces and cannot throw.
TMyIo::~TMyIo() {
  delete memoryLibrary;
  delete portLibrary;
}

void TMyIo::WritePort32(uint16_t port, uint32_t value) {
  if (portAccessMode == kLibraryAccess) portLibrary->OutportD(port, value);
}

uint32_t TMyIo::ReadPort32(uint16_t port) {
  return portAccessMode == kLibraryAccess ? portLibrary->InportD(port) : 0;
}
