// Handles of the Linux seam: an open block device and where sysfs describes it.
#pragma once

#include <string>

#include "platform/linux/PassThrough.h"

namespace linuxio {

struct OpenDisk {
  int fd = -1;
  // /sys/dev/block/MAJOR:MINOR of the whole disk, /sys/dev/char/MAJOR:MINOR of an NVMe
  // controller; empty if none
  std::string sysfsDevice;
};

// The disk behind a handle CreateFileA gave out; nullptr for anything else.
OpenDisk* DiskOf(HANDLE handle);

// The device file a Windows path names: \\.\PhysicalDriveN is the N-th SCSI disk in the
// kernel's order (sda, sdb, ..., sdz, sdaa), counted on into the NVMe namespaces (nvme0n1,
// nvme0n2, nvme1n1, ...); a /dev/ path is taken as it is. Empty when the path names nothing.
std::string DeviceFileFor(const std::string& path);

// The kernel's SG_IO on a descriptor; tests put a stand-in in its place (nullptr restores).
using KernelSgIo = std::function<int(int fd, sg_io_hdr_t& request)>;
void ReplaceKernelSgIo(KernelSgIo replacement);

}  // namespace linuxio
