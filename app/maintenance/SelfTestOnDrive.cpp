// What the self-test page asks of a drive, on the drive's lane: one reading of its
// self-tests (ATA from S.M.A.R.T. READ DATA and the self-test log, NVMe from its Device
// Self-test log, which carries the status as well), and the start or abort command.
#include "app/maintenance/SelfTest.h"
#include "disklib/discovery/DriveRoute.h"
#include "disklib/system/OS.h"

SelfTestReading ReadSelfTest(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                             bool withLog) {
  SelfTestReading reading;
  if (drive.BusName == "NVMe") {
    reading.result = device.NvmeSelfTestStatus(drive.DevicePath, log, OS().HasNvmeSelfTestRoute(),
                                               reading.status, reading.log);
    // An older Windows cannot start the test, but the log is read all the same.
    reading.logRead = reading.result == Result::Pass ||
                      reading.result == Result::SelfTestNeedsNewerWindows;
    return reading;
  }
  _HARD_DRIVE record = drive;
  _COMMAND_ROUTE route = RouteForDrive(record);
  reading.result = device.AtaSelfTestStatus(drive.DevicePath, log, route, reading.status);
  if (reading.result == Result::Pass && withLog)
    reading.logRead = device.AtaSelfTestLog(drive.DevicePath, log, route, reading.log) == Result::Pass;
  return reading;
}

ResultCode SendSelfTest(DiskDevice& device, CommandLog& log, const _HARD_DRIVE& drive,
                        SelfTestKind kind) {
  // The library checks the serial number right before the command: a drive put in the
  // chosen one's place since it was found again gets nothing.
  if (drive.BusName == "NVMe")
    return device.NvmeSelfTestStart(drive.DevicePath, drive.SerialNumber, log,
                                    OS().HasNvmeSelfTestRoute(), kind);
  _HARD_DRIVE record = drive;
  _COMMAND_ROUTE route = RouteForDrive(record);
  return device.AtaSelfTestStart(drive.DevicePath, drive.SerialNumber, log, route, kind);
}
