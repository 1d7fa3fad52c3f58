// DeviceIoControl of the Linux seam: the pass-through codes through SG_IO, the NVMe
// protocol-specific query through the NVMe admin pass-through, geometry and storage
// properties from the block device and sysfs. A code the seam cannot answer fails
// with ERROR_INVALID_FUNCTION, as a Windows driver answers a code it does not handle.
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/BlockProperties.h"
#include "platform/linux/NvmePassThrough.h"
#include "platform/linux/OpenDisk.h"
#include "platform/linux/PassThrough.h"
#include "platform/linux/WindowsErrors.h"
#include "platform/os.h"

namespace {

linuxio::KernelSgIo& SgIo() {
  static linuxio::KernelSgIo call;
  return call;
}

int CallKernel(int fd, sg_io_hdr_t& request) {
  if (SgIo()) return SgIo()(fd, request);
  return ioctl(fd, SG_IO, &request) == 0 ? 0 : errno;
}

int CallKernelNvmeAdmin(int fd, nvme_admin_cmd& command) {
  const int status = ioctl(fd, NVME_IOCTL_ADMIN_CMD, &command);
  return status < 0 ? -errno : status;
}

// The namespace a namespace's block device stands for; a controller's device has none, and
// its device-property log pages then ask for all namespaces.
uint32_t NamespaceOf(int fd) {
  const int id = ioctl(fd, NVME_IOCTL_ID);
  return id > 0 ? static_cast<uint32_t>(id) : 0xFFFFFFFFu;
}

linuxio::IoctlOutcome ProtocolQuery(const linuxio::OpenDisk& disk, const void* in, DWORD inSize,
                                    void* out, DWORD outSize) {
  const int fd = disk.fd;
  const bool nvme = linuxio::BusTypeOf(disk.sysfsDevice) == BusTypeNvme;
  return linuxio::NvmeProtocolQuery(
      nvme, nvme ? NamespaceOf(fd) : 0, in, inSize, out, outSize,
      [fd](nvme_admin_cmd& command) { return CallKernelNvmeAdmin(fd, command); });
}

// The SCSI address Windows' NVMe driver gives a namespace: LUN = namespace - 1, so that the
// disk library finds the namespace it asks identify data for. Other disks have no address
// here.
linuxio::IoctlOutcome NvmeAddress(const linuxio::OpenDisk& disk, void* out, DWORD outSize) {
  linuxio::IoctlOutcome outcome;
  const int id = linuxio::BusTypeOf(disk.sysfsDevice) == BusTypeNvme ? ioctl(disk.fd, NVME_IOCTL_ID) : 0;
  if (id <= 0 || id > 256) {  // a LUN is one byte
    outcome.error = ERROR_INVALID_FUNCTION;
    return outcome;
  }
  if (!out || outSize < sizeof(SCSI_ADDRESS)) {
    outcome.error = ERROR_INSUFFICIENT_BUFFER;
    return outcome;
  }
  SCSI_ADDRESS address{};
  address.Length = sizeof address;
  address.Lun = static_cast<UCHAR>(id - 1);
  std::memcpy(out, &address, sizeof address);
  outcome.ok = true;
  outcome.returned = sizeof address;
  return outcome;
}

linuxio::IoctlOutcome ProtocolCommand(const linuxio::OpenDisk& disk, const void* in, DWORD inSize,
                                      void* out, DWORD outSize) {
  const int fd = disk.fd;
  return linuxio::NvmeProtocolCommand(
      linuxio::BusTypeOf(disk.sysfsDevice) == BusTypeNvme, in, inSize, out, outSize,
      [fd](nvme_admin_cmd& command) { return CallKernelNvmeAdmin(fd, command); });
}

linuxio::IoctlOutcome Geometry(const linuxio::OpenDisk& disk, void* out, DWORD outSize) {
  linuxio::IoctlOutcome outcome;
  uint64_t bytes = 0;
  int sectorSize = 0;
  if (ioctl(disk.fd, BLKGETSIZE64, &bytes) != 0 || ioctl(disk.fd, BLKSSZGET, &sectorSize) != 0) {
    outcome.error = linuxio::WindowsError(errno);
    return outcome;
  }
  const bool removable = linuxio::ReadSysfsLine(disk.sysfsDevice + "/removable") == "1";
  return linuxio::DriveGeometry(bytes, static_cast<DWORD>(sectorSize), removable, out, outSize);
}

}  // namespace

void linuxio::ReplaceKernelSgIo(KernelSgIo replacement) { SgIo() = std::move(replacement); }

namespace os {

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD bytesReturned, LPOVERLAPPED) {
  linuxio::OpenDisk* disk = linuxio::DiskOf(device);
  if (!disk) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const int fd = disk->fd;
  const linuxio::SgIoCall sgIo = [fd](sg_io_hdr_t& request) { return CallKernel(fd, request); };
  linuxio::IoctlOutcome outcome;
  switch (code) {
    case IOCTL_ATA_PASS_THROUGH:
    case IOCTL_ATA_PASS_THROUGH_DIRECT:
      outcome = linuxio::AtaPassThrough(code, in, inSize, out, outSize, sgIo);
      break;
    case IOCTL_SCSI_PASS_THROUGH:
    case IOCTL_SCSI_PASS_THROUGH_DIRECT:
      outcome = linuxio::ScsiPassThrough(code, in, inSize, out, outSize, sgIo);
      break;
    case IOCTL_STORAGE_PROTOCOL_COMMAND:
      outcome = ProtocolCommand(*disk, in, inSize, out, outSize);
      break;
    case IOCTL_DISK_GET_DRIVE_GEOMETRY:
      outcome = Geometry(*disk, out, outSize);
      break;
    case IOCTL_SCSI_GET_ADDRESS:
      outcome = NvmeAddress(*disk, out, outSize);
      break;
    case IOCTL_STORAGE_QUERY_PROPERTY:
      outcome = linuxio::IsProtocolSpecificQuery(in, inSize)
                    ? ProtocolQuery(*disk, in, inSize, out, outSize)
                    : linuxio::QueryProperty(disk->sysfsDevice, in, inSize, out, outSize);
      break;
    default:
      outcome.error = ERROR_INVALID_FUNCTION;
      break;
  }
  if (bytesReturned) *bytesReturned = outcome.ok ? outcome.returned : 0;
  if (!outcome.ok) SetLastError(outcome.error);
  return outcome.ok ? TRUE : FALSE;
}

}  // namespace os
