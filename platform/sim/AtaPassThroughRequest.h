// The ATA command of an ATA_PASS_THROUGH_DIRECT or ATA_PASS_THROUGH_EX request: task
// files and direction from the flags.
#pragma once

#include <algorithm>
#include <iterator>

#include "platform/sim/AtaDrive.h"
#include "platform/wintypes.h"

namespace sim {

template <typename Request>
AtaRequest AtaRequestFrom(const Request& request) {
  AtaRequest ata;
  std::copy(std::begin(request.CurrentTaskFile), std::end(request.CurrentTaskFile),
            ata.current.begin());
  std::copy(std::begin(request.PreviousTaskFile), std::end(request.PreviousTaskFile),
            ata.previous.begin());
  ata.is48 = (request.AtaFlags & ATA_FLAGS_48BIT_COMMAND) != 0;
  if (request.AtaFlags & ATA_FLAGS_DATA_IN)
    ata.direction = DataDirection::In;
  else if (request.AtaFlags & ATA_FLAGS_DATA_OUT)
    ata.direction = DataDirection::Out;
  return ata;
}

}  // namespace sim
