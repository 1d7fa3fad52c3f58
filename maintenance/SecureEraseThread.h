// The secure-erase worker: runs SecureErase on the window's drive object on a thread of its
// own and says when it has returned. It owns no window: the window hands the end to its own
// thread itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "disklib/device/DiskDevice.h"
#include "disklib/discovery/HardDrive.h"

// What the worker needs, copied into it when it is made.
struct SecureEraseRequest {
  DiskDevice* device = nullptr;  // the window's drive object, not owned
  _HARD_DRIVE* drive = nullptr;  // the drive record, not owned; its serial binds the erase
  bool scsi = false;
  bool portIo = false;
  bool usb = false;
  bool raid = false;
  volatile uint8_t* result = nullptr;  // where the erase result goes
};

// The request for a drive: the bus flags from its bus text as every route takes them (exact
// "SCSI", then "USB" or "SAS", then "RAID"), port I/O off.
SecureEraseRequest SecureEraseRequestFor(DiskDevice* device, _HARD_DRIVE* drive,
                                         volatile uint8_t* result);

class SecureEraseThread {
 public:
  // Starts at once. `onReturned` runs on the worker thread once the body has returned (on
  // the calling thread, before the constructor returns, when no thread could be started:
  // the result then keeps what was stored, a failure).
  SecureEraseThread(const SecureEraseRequest& request, std::function<void()> onReturned);
  ~SecureEraseThread();  // waits for the body
  SecureEraseThread(const SecureEraseThread&) = delete;
  SecureEraseThread& operator=(const SecureEraseThread&) = delete;

  void Wait();  // until the body and onReturned have run

 private:
  static DWORD WINAPI ThreadProc(void* self);
  void Execute();  // the body, on the worker thread

  SecureEraseRequest request_;
  std::function<void()> onReturned_;
  HANDLE thread_ = nullptr;
};
