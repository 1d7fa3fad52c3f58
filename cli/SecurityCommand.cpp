#include "cli/CliCommands.h"
#include "disklib/device/DiskDevice.h"
#include "platform/os.h"

// SECURITY ERASE PREPARE alone: shows whether the security commands reach the drive. No
// erase follows, and a drive drops a prepare that the next command does not complete.
int RunSecurityPrepare(const CliArgs& args) {
  DiskDevice device;
  CliStep step{"security erase prepare"};
  _COMMAND_ROUTE route = CliRouteFor(args[0]);
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Guarded as the library guards the open of its own operations.
  try {
    step.result = device.OpenDevice(args[0], step.log, 3, Result::OpenDeviceFailed, handle);
  } catch (...) {
    step.result = Result::ExceptionOccur;
    DiskDevice::AddLog(step.log,
                       "SecurityErasePrepare(CreateFile) Exception Error : " +
                           DiskDevice::LastErrorText(),
                       LogColour::Red);
    DiskDevice::AddLog(step.log, "Device Path : " + args[0], LogColour::Red);
  }
  if (step.result == Result::Pass) {
    step.log.clear();
    step.result = device.SecurityErasePrepare(handle, step.log, route);
    os::CloseHandle(handle);
  }
  return PrintSteps({step}, false);
}
