// The secure-erase worker: runs SecureErase on the window's drive object on a thread of its
// own and hands the end back to the window's thread, where its completion handler runs.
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
  // Starts at once. `onDone` runs on the constructing (window) thread after the body has
  // returned; the object then frees itself.
  SecureEraseThread(const SecureEraseRequest& request, std::function<void()> onDone);
  SecureEraseThread(const SecureEraseThread&) = delete;
  SecureEraseThread& operator=(const SecureEraseThread&) = delete;

  // For a window that goes away while the erase runs: waits for the body to return, drops
  // the completion handler and frees the object.
  void WaitAndAbandon();

 private:
  ~SecureEraseThread();
  static DWORD WINAPI ThreadProc(void* self);
  static LRESULT CALLBACK DoneProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void Execute();  // the body, on the worker thread

  SecureEraseRequest request_;
  DiskDevice* device_;
  std::function<void()> onDone_;
  HWND doneWindow_ = nullptr;  // receives the "body returned" message on the window's thread
  HANDLE thread_ = nullptr;
};
