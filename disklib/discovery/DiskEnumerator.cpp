#include "disklib/discovery/DiskEnumerator.h"

#include "disklib/discovery/FirmwareRevision.h"
#include "disklib/discovery/Texts.h"
#include "platform/os.h"

DiskEnumerator::DiskEnumerator() {
  char directory[256] = {};
  const UINT length = os::GetWindowsDirectoryA(directory, sizeof directory);
  SystemRoot = length >= 3 && length < sizeof directory ? std::string(directory, 3) : "C:\\";
  ReadOperatingSystem();
  try {
    Usb = std::make_unique<UsbDevice>();
    Device = std::make_unique<DiskDevice>();
  } catch (...) {
    return;  // a failed creation leaves the later members unset
  }
  ClassImageList.cbSize = sizeof ClassImageList;
  haveClassImages_ = os::SetupDiGetClassImageList(&ClassImageList) != FALSE;
}

DiskEnumerator::~DiskEnumerator() {
  if (haveClassImages_) os::SetupDiDestroyClassImageList(&ClassImageList);
}

void DiskEnumerator::ReadOperatingSystem() {
  int code = 0;
  System.DescribeOs(OsDescription, OsName, code);
  OsVersion = code;
  OsArchitecture = OS::IsNative64() ? "x64" : OS::IsNativeIA64() ? "IA64" : "x86";
  Is64Bit = text::Contains(OsDescription, "IA64") || text::Contains(OsDescription, "x64");
}

bool DiskEnumerator::Scan(std::vector<_HARD_DRIVE>& drives, const DrivesFiled& filed) {
  filed_ = filed;
  struct Forget {  // the callback is the caller's: never kept past its scan
    DrivesFiled& filed;
    ~Forget() { filed = nullptr; }
  } forget{filed_};
  try {
    drives.clear();
    Drives.clear();
    ScanLog.clear();
    interfacesIndexed_ = false;
    RescanHardware();
    // Read even when no disk is found: MachineVolumes() answers for this scan.
    machineVolumes_ = ReadMachineVolumes(ScanLog);
    volumesCollected_ = true;
    CollectUsbDevices();
    WalkDeviceTree();
    drives = Drives;
    return true;
  } catch (...) {
    return false;
  }
}

void DiskEnumerator::RescanHardware() {
  DEVINST root = 0;
  if (os::CM_Locate_DevNodeA(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL) == CR_SUCCESS)
    os::CM_Reenumerate_DevNode(root, 0);
}

namespace {

// Appends every connected, configured device that is not a hub, with its port path.
void CollectPortPaths(const std::vector<_USBDEVICE>& list, const std::string& prefix,
                      std::vector<_USBDEVICE>& devices, std::vector<std::string>& paths) {
  for (size_t i = 0; i < list.size(); ++i) {
    const _USBDEVICE& device = list[i];
    const std::string path = prefix + "-" + std::to_string(i + 1);
    if (device.Connected && !device.IsHub && !device.NotConfigured) {
      devices.push_back(device);
      paths.push_back(path);
    }
    CollectPortPaths(device.Children, path, devices, paths);
  }
}

}  // namespace

void DiskEnumerator::CollectUsbDevices() {
  try {
    if (!Usb) return;
    const std::vector<_HC>& controllers = Usb->EnumerateHostControllers();
    UsbDevices.clear();
    UsbPortPaths.clear();
    for (size_t n = 0; n < controllers.size(); ++n)
      CollectPortPaths(controllers[n].Devices, std::to_string(n + 1), UsbDevices, UsbPortPaths);
  } catch (...) {
    // the USB list stays as far as it got; disks behind it are addressed "9-9-9-9"
  }
}

int32_t DiskEnumerator::DecodeFirmwareRevision(const std::string& firmware) {
  FirmwareText = firmware;
  CustomerCode = DecodeFirmwareRevisionText(text::Trim(firmware), FirmwareFormat);
  return CustomerCode;
}
