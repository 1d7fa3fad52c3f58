#include "cli/CliCommands.h"

#ifdef KESTREL_SIMULATED
#include "platform/sim/Machine.h"
#endif

namespace {

CliRouteOptions options;

// The bus text of the drive at `path`: the fixture's on the simulated machine. Until the
// scan supplies a drive's record, a real drive is taken as one on an ATA or SATA port.
std::string BusOf(const std::string& path) {
#ifdef KESTREL_SIMULATED
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  if (auto* disk = dynamic_cast<sim::DiskDeviceModel*>(sim::Current().FindByPath(path)))
    return disk->bus;
#endif
  return "SATA";
}

}  // namespace

void SetCliRouteOptions(const CliRouteOptions& chosen) { options = chosen; }

// Filled as every caller fills it from a drive record: one flag from the bus text.
_COMMAND_ROUTE CliRouteFor(const std::string& path) {
  const std::string bus = BusOf(path);
  _COMMAND_ROUTE route;
  route.ScsiBus = bus == "SCSI";
  route.UsbOrSas = bus == "USB" || bus == "SAS";
  route.Raid = bus == "RAID";
  route.OsVersion = options.osVersion;
  route.Buffered = options.buffered;
  route.TimeoutSeconds = 60;
  return route;
}
