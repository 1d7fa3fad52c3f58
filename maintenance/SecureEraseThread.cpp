#include "maintenance/SecureEraseThread.h"

#include "disklib/device/CommandRoute.h"
#include "disklib/discovery/DriveRoute.h"
#include "ui/WindowClass.h"

namespace {

constexpr UINT kBodyReturned = WM_APP + 12;

}  // namespace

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
                                     std::function<void()> onDone)
    : request_(request), device_(request.device), onDone_(std::move(onDone)) {
  ui::RegisterWindowClass("KestrelSecureEraseDone", DoneProc);
  doneWindow_ = CreateWindowExW(0, L"KestrelSecureEraseDone", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(doneWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  thread_ = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
  if (!thread_) PostMessageW(doneWindow_, kBodyReturned, 0, 0);  // reports failure: result 0
}

SecureEraseThread::~SecureEraseThread() {
  if (thread_) CloseHandle(thread_);
  if (doneWindow_) DestroyWindow(doneWindow_);
}

DWORD WINAPI SecureEraseThread::ThreadProc(void* self) {
  auto* thread = static_cast<SecureEraseThread*>(self);
  thread->Execute();
  PostMessageW(thread->doneWindow_, kBodyReturned, 0, 0);
  return 0;
}

void SecureEraseThread::Execute() {
  if (!device_ || !request_.drive) return;
  try {
    CommandLog log;
    _COMMAND_ROUTE route = RouteForDrive(*request_.drive);
    route.ScsiBus = request_.scsi;
    route.PortIo = request_.portIo;
    route.UsbOrSas = request_.usb;
    route.Raid = request_.raid;
    // Bound to the drive the user chose: another drive at the path is refused.
    const ResultCode result = device_->SecureErase(
        request_.drive->DevicePath, request_.drive->Identify.serialNumber, log, route);
    if (request_.result) *request_.result = result;
  } catch (...) {
    // The result keeps what was stored: the window reports a failure.
  }
}

LRESULT CALLBACK SecureEraseThread::DoneProc(HWND window, UINT msg, WPARAM wParam,
                                             LPARAM lParam) {
  if (msg != kBodyReturned) return DefWindowProcW(window, msg, wParam, lParam);
  auto* thread = reinterpret_cast<SecureEraseThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!thread) return 0;
  if (thread->thread_) WaitForSingleObject(thread->thread_, INFINITE);  // body has returned
  std::function<void()> onDone = std::move(thread->onDone_);
  delete thread;
  if (onDone) onDone();
  return 0;
}

void SecureEraseThread::WaitAndAbandon() {
  if (thread_) WaitForSingleObject(thread_, INFINITE);
  delete this;  // its "returned" message dies with its window
}
