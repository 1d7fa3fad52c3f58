// IOCTL_DISK_GET_DRIVE_GEOMETRY and IOCTL_STORAGE_QUERY_PROPERTY of a simulated disk.
#include <cstring>

#include "platform/sim/Machine.h"

namespace sim {

bool DiskDeviceModel::DriveGeometry(Machine& machine, IoctlCall& call) {
  if (!call.out || call.outSize < sizeof(DISK_GEOMETRY)) {
    call.error = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  DISK_GEOMETRY answer{};
  answer.Cylinders.QuadPart = static_cast<LONGLONG>(geometry.cylinders);
  answer.MediaType = FixedMedia;
  answer.TracksPerCylinder = geometry.tracksPerCylinder;
  answer.SectorsPerTrack = geometry.sectorsPerTrack;
  answer.BytesPerSector = geometry.bytesPerSector;
  std::memcpy(call.out, &answer, sizeof answer);
  call.returned = sizeof answer;
  return true;
}

bool DiskDeviceModel::StorageQueryProperty(Machine& machine, IoctlCall& call) {
  STORAGE_PROPERTY_QUERY query{};
  if (!call.in || call.inSize < offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters)) {
    call.error = ERROR_INVALID_PARAMETER;
    return false;
  }
  std::memcpy(&query, call.in, offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters));
  switch (query.PropertyId) {
    case StorageDeviceProperty:
      return StorageDeviceDescriptor(call);
    case StorageDeviceTrimProperty: {
      if (trim == TrimProperty::Absent) {
        call.error = ERROR_NOT_SUPPORTED;
        return false;
      }
      if (query.QueryType == PropertyExistsQuery) return true;
      if (query.QueryType != PropertyStandardQuery) {
        call.error = ERROR_INVALID_PARAMETER;
        return false;
      }
      if (!call.out || call.outSize < sizeof(DEVICE_TRIM_DESCRIPTOR)) {
        call.error = ERROR_INSUFFICIENT_BUFFER;
        return false;
      }
      DEVICE_TRIM_DESCRIPTOR answer{};
      answer.Version = answer.Size = sizeof answer;
      answer.TrimEnabled = trim == TrimProperty::Enabled;
      std::memcpy(call.out, &answer, sizeof answer);
      call.returned = sizeof answer;
      return true;
    }
    case StorageAdapterProtocolSpecificProperty:
    case StorageDeviceProtocolSpecificProperty:
      return NvmeProtocolQuery(machine, call);
    default:
      machine.Log(id, "storage property not simulated: " + std::to_string(query.PropertyId));
      call.error = ERROR_NOT_SUPPORTED;
      return false;
  }
}

}  // namespace sim
