#include "disklib/discovery/DriveRoute.h"

std::string StorageBusText(uint32_t busType) {
  static const char* const kTexts[] = {"Unknown", "SCSI", "ATAPI", "ATA", "1394", "SSA",
                                       "FIBRE",   "USB",  "RAID",  "iSCSI", "SAS", "SATA",
                                       "SD",      "MMC",  "MAX"};
  if (busType < sizeof kTexts / sizeof kTexts[0]) return kTexts[busType];
  if (busType == 17) return "NVMe";
  if (busType == 127) return "MAX_RESERVED";
  return "Unknown";
}

_COMMAND_ROUTE RouteForDrive(_HARD_DRIVE& drive) {
  _COMMAND_ROUTE route;
  SetBusFlags(route, drive.BusName);
  route.OsVersion = drive.OsVersion;
  route.ScsiAddress = &drive.ScsiAddress;
  route.PortIo = false;
  route.Buffered = false;
  route.TimeoutSeconds = 60;
  route.IsMaster = drive.IsMaster;
  route.CommandBlockBase = static_cast<int32_t>(drive.CommandBlockBase);
  route.ControlBlockBase = static_cast<int32_t>(drive.ControlBlockBase);
  route.OutRegisters = drive.OutRegisters;
  route.OutPreviousRegisters = drive.OutPreviousRegisters;
  return route;
}
