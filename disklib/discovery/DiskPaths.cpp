// Paths, SCSI addresses, the storage device descriptor, bus numbers and interface indexes.
#include <cstdlib>
#include <cstring>

#include "disklib/discovery/DiskEnumerator.h"
#include "platform/os.h"

namespace {

const GUID kDiskInterface = {0x53f56307, 0xb6bf, 0x11d0, {0x94, 0xf2, 0x00, 0xa0, 0xc9, 0x1e, 0xfb, 0x8b}};

// Sets every address field and the four outputs to 9, the value a disk gets when its address is
// not read.
void SetNines(SCSI_ADDRESS& address, int16_t& pathId, int16_t& lun, int16_t& targetId,
              int16_t& port) {
  pathId = lun = targetId = port = 9;
  address.PortNumber = address.PathId = address.TargetId = address.Lun = 9;
}

}  // namespace

// Every slash or backslash after the first character becomes '#', and the GUID text is appended
// directly. For example, A\B\C with guid G gives \\?\A#B#CG.
std::string DiskEnumerator::MakeInterfacePath(const std::string& instanceId,
                                              const std::string& guid) {
  std::string id = instanceId;
  for (size_t i = 1; i < id.size(); ++i)
    if (id[i] == '\\' || id[i] == '/') id[i] = '#';
  return "\\\\?\\" + id + guid;
}

bool DiskEnumerator::GetScsiAddress(const std::string& path, SCSI_ADDRESS& address,
                                    int16_t& pathId, int16_t& lun, int16_t& targetId,
                                    int16_t& port) {
  // Opened for read and write with both share modes. On failure, LastOpenError keeps the system
  // error.
  HANDLE handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetNines(address, pathId, lun, targetId, port);
    LastOpenError = static_cast<int32_t>(os::GetLastError());
    return false;
  }
  SCSI_ADDRESS answer{};
  answer.Length = sizeof answer;
  DWORD returned = 0;
  const BOOL ok = os::DeviceIoControl(handle, IOCTL_SCSI_GET_ADDRESS, &answer, sizeof answer,
                                      &answer, sizeof answer, &returned, nullptr);
  // The handle is closed before the answer is examined, so every return after opening has released
  // it.
  os::CloseHandle(handle);
  if (!ok) {
    SetNines(address, pathId, lun, targetId, port);
    return true;
  }
  if (answer.Length == 0) return false;
  address = answer;
  pathId = answer.PathId;
  lun = answer.Lun;
  targetId = answer.TargetId;
  port = answer.PortNumber;
  return true;
}

// Asks for the standard storage device property into a zeroed 256-byte buffer. Bytes the driver
// does not write stay zero.
bool DiskEnumerator::QueryDeviceDescriptor(HANDLE drive, uint8_t (&descriptor)[256]) {
  std::memset(descriptor, 0, sizeof descriptor);
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  DWORD returned = 0;
  return os::DeviceIoControl(drive, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query,
                             descriptor, sizeof descriptor, &returned, nullptr) != FALSE;
}

// Climbs from the node through its parents to the first one with a DWORD bus number that is not
// negative as a signed value. Returns -1 when no parent is left.
int DiskEnumerator::FindBusNumber(DEVINST node) {
  for (DEVINST current = node;;) {
    ULONG value = 0, length = sizeof value, type = 0;
    if (os::CM_Get_DevNode_Registry_PropertyA(current, CM_DRP_BUSNUMBER, &type, &value, &length,
                                              0) == CR_SUCCESS &&
        type == REG_DWORD && static_cast<int32_t>(value) >= 0)
      return static_cast<int32_t>(value);
    DEVINST parent = 0;
    if (os::CM_Get_Parent(&parent, current, 0) != CR_SUCCESS) return -1;
    current = parent;
  }
}

// Maps each present disk interface's device instance to its enumeration position. The flag is set
// first, so a failed enumeration is not retried this scan and every lookup gives -1.
void DiskEnumerator::IndexDiskInterfaces() {
  interfaceIndex_.clear();
  interfacesIndexed_ = true;
  HDEVINFO set = os::SetupDiGetClassDevsA(&kDiskInterface, nullptr, nullptr,
                                          DIGCF_PRESENT | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof data;
  for (DWORD index = 0; os::SetupDiEnumDeviceInfo(set, index, &data); ++index)
    interfaceIndex_.emplace(data.DevInst, static_cast<int>(index));  // the first entry wins
  os::SetupDiDestroyDeviceInfoList(set);
}

int DiskEnumerator::FindInterfaceIndex(DEVINST node) {
  // The list is indexed once per scan instead of walked from the start for every disk.
  if (!interfacesIndexed_) IndexDiskInterfaces();
  auto it = interfaceIndex_.find(node);
  return it == interfaceIndex_.end() ? -1 : it->second;
}
