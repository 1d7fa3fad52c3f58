// Request pieces shared by the routes that carry the data inside their request.
#include <cstring>

#include "disklib/device/AtaRegisterDump.h"
#include "disklib/device/DiskDevice.h"
#include "disklib/device/RouteSupport.h"

bool DiskDevice::StageRequestData(const AtaCommandShape& shape, uint8_t* dataArea) {
  if (shape.direction == AtaDirection::Out) {
    if (!EnsureWriteBuffer(shape.length)) return false;
    std::memcpy(dataArea, WriteBuffer(), shape.length);
  } else if (shape.direction == AtaDirection::In) {
    PutDataSentinel(dataArea, shape.length);
  }
  return true;
}

// SAT pass-through returns no task file: the output shows, and the route receives, what
// was sent.
void DiskDevice::EchoSentTaskFiles(CommandLog& log, _COMMAND_ROUTE& route,
                                   const AtaCommandShape& shape) {
  LogTaskFiles(log, DumpSide::Output, shape.is48, currentTaskFile, previousTaskFile);
  CopyTaskFiles(route, currentTaskFile, previousTaskFile);
}
