// A volume opened by its name without the trailing backslash ("\\?\Volume{GUID}") or by its
// letter ("\\.\C:"): it answers the disks of its extents and, lying on one disk only, that
// disk's device number; it locks and dismounts as Windows does: one handle holds the lock
// until it unlocks or closes; a volume with open files refuses the lock.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class VolumeDevice : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;
  void Closed(Machine& machine, uintptr_t handle) override;

  std::vector<std::string> disks;  // ids of the disks of its extents, in order
  uint64_t totalBytes = 0;
  bool openFiles = false;  // programs hold files open on it
  uintptr_t lockedBy = 0;  // handle that holds the lock, 0 when unlocked
  bool dismounted = false;

 private:
  bool DeviceNumber(Machine& machine, IoctlCall& call);
  bool DiskExtents(Machine& machine, IoctlCall& call);
};

// The volume's name with the trailing backslash opens its root directory, not the volume:
// a file-system directory, which answers none of the volume's control codes.
class VolumeRootDirectory : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;

  std::vector<std::string> disks;  // those of its volume: it goes when one is pulled out
};

// The disks of a volume device's or root directory's volume; null for any other device.
const std::vector<std::string>* VolumeDisks(const Device& device);

}  // namespace sim
