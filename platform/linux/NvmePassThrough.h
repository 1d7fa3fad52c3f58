// The storage stack's protocol-specific query carried to Linux's NVMe admin pass-through.
//
// Windows 10 answers IOCTL_STORAGE_QUERY_PROPERTY with StorageAdapterProtocolSpecificProperty
// or StorageDeviceProtocolSpecificProperty for an NVMe disk by sending an Identify or a Get
// Log Page admin command; here the same request becomes a NVME_IOCTL_ADMIN_CMD, and the
// reply is laid out as Windows lays it out: the protocol data descriptor (the request as
// completed), then the data at the request's offset. The kernel call is a parameter, so the
// translation can be checked without a controller.
#pragma once

#include <linux/nvme_ioctl.h>

#include <cstdint>
#include <functional>

#include "platform/linux/PassThrough.h"

namespace linuxio {

// One admin command; returns what the kernel's ioctl returns: 0, the command's status
// (positive) when the controller refused it, or -errno when the call failed.
using NvmeAdminCall = std::function<int(nvme_admin_cmd& command)>;

// True when a storage property query asks for one of the protocol-specific properties.
bool IsProtocolSpecificQuery(const void* in, DWORD inSize);

// The protocol-specific query of a disk. `nvmeDisk` says whether the disk sits on NVMe (other
// disks have no such data); `deviceNamespace` is the namespace a device-property log page
// asks for (the adapter property asks for all namespaces).
IoctlOutcome NvmeProtocolQuery(bool nvmeDisk, uint32_t deviceNamespace, const void* in,
                               DWORD inSize, void* out, DWORD outSize, const NvmeAdminCall& admin);

// IOCTL_STORAGE_PROTOCOL_COMMAND of a disk: an NVMe admin command without data (as Windows
// carries Device Self-test) becomes a NVME_IOCTL_ADMIN_CMD; a controller's error status
// comes back in ReturnStatus and ErrorCode, the completion's dword 0 in
// FixedProtocolReturnData. Commands that move data are not carried (ERROR_NOT_SUPPORTED).
IoctlOutcome NvmeProtocolCommand(bool nvmeDisk, const void* in, DWORD inSize, void* out,
                                 DWORD outSize, const NvmeAdminCall& admin);

}  // namespace linuxio
