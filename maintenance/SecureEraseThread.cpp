#include "maintenance/SecureEraseThread.h"

#include "disklib/device/CommandRoute.h"
#include "disklib/discovery/DriveRoute.h"

SecureEraseRequest SecureEraseRequestFor(DiskDevice* device, _HARD_DRIVE* drive,
                                         volatile uint8_t* result) {
  SecureEraseRequest request;
  request.device = device;
  request.drive = drive;
  request.result = result;
  if (drive) {
    _COMMAND_ROUTE flags;
    SetBusFlags(flags, drive->BusName);
    request.scsi = flags.ScsiBus;
    request.usb = flags.UsbOrSas;
    request.raid = flags.Raid;
  }
  return request;
}

SecureEraseThread::SecureEraseThread(const SecureEraseRequest& request,
                                     std::function<void()> onReturned)
    : request_(request), onReturned_(std::move(onReturned)) {
  thread_ = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
  if (!thread_ && onReturned_) onReturned_();  // reports failure: the result was not touched
}

SecureEraseThread::~SecureEraseThread() {
  Wait();
  if (thread_) CloseHandle(thread_);
}

void SecureEraseThread::Wait() {
  if (thread_) WaitForSingleObject(thread_, INFINITE);
}

DWORD WINAPI SecureEraseThread::ThreadProc(void* self) {
  auto* thread = static_cast<SecureEraseThread*>(self);
  thread->Execute();
  if (thread->onReturned_) thread->onReturned_();
  return 0;
}

void SecureEraseThread::Execute() {
  if (!request_.device || !request_.drive) return;
  try {
    CommandLog log;
    _COMMAND_ROUTE route = RouteForDrive(*request_.drive);
    route.ScsiBus = request_.scsi;
    route.PortIo = request_.portIo;
    route.UsbOrSas = request_.usb;
    route.Raid = request_.raid;
    // Bound to the drive the user chose: another drive at the path is refused.
    const ResultCode result = request_.device->SecureErase(
        request_.drive->DevicePath, request_.drive->Identify.serialNumber, log, route);
    if (request_.result) *request_.result = result;
  } catch (...) {
    // The result keeps what was stored: the window reports a failure.
  }
}
