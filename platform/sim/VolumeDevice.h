// A volume opened by its drive name ("\\.\C:"): it answers the device number of the disk
// it lives on.
#pragma once

#include "platform/sim/Machine.h"

namespace sim {

class VolumeDevice : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;

  std::string disk;  // id of the disk it lives on
};

}  // namespace sim
