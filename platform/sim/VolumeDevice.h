// A volume opened by its drive name ("\\.\C:"): it answers the device number of the disk
// it lives on, and locks and dismounts as Windows does: one handle holds the lock until it
// unlocks or closes; a volume with open files refuses the lock.
#pragma once

#include "platform/sim/Machine.h"

namespace sim {

class VolumeDevice : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;
  void Closed(Machine& machine, uintptr_t handle) override;

  std::string disk;        // id of the disk it lives on
  bool openFiles = false;  // programs hold files open on it
  uintptr_t lockedBy = 0;  // handle that holds the lock, 0 when unlocked
  bool dismounted = false;
};

}  // namespace sim
