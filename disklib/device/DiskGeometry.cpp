// Disk geometry from the storage stack, and the nominal capacity class derived from it.
#include <cstring>

#include "disklib/device/DiskDevice.h"
#include "platform/os.h"

namespace {

constexpr int32_t kCapacityClasses[] = {64, 120, 128, 250, 256, 512, 768, 1024};

// a * b, or false when the product does not fit (garbage geometry from a broken driver).
bool Multiply(uint64_t a, uint64_t b, uint64_t& product) {
  if (a != 0 && b > UINT64_MAX / a) return false;
  product = a * b;
  return true;
}

bool GeometryTotal(const DISK_GEOMETRY& g, uint64_t& total) {
  uint64_t cylinders = static_cast<uint64_t>(g.Cylinders.QuadPart);
  return g.Cylinders.QuadPart >= 0 && Multiply(cylinders, g.TracksPerCylinder, total) &&
         Multiply(total, g.SectorsPerTrack, total) && Multiply(total, g.BytesPerSector, total);
}

}  // namespace

int32_t CapacityClassOf(uint64_t totalBytes) {
  for (int32_t n : kCapacityClasses)
    if (uint64_t(n) * 1000000000ull <= totalBytes && totalBytes <= uint64_t(n + 1) * 1000000000ull)
      return n;
  return -1;
}

ResultCode DiskDevice::GetDiskGeometry(const std::string& path, DISK_GEOMETRY& geometry) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  try {
    handle = os::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Result::OpenDeviceFailed;
    DWORD returned = 0;
    const BOOL ok = os::DeviceIoControl(handle, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0,
                                        &geometry, sizeof geometry, &returned, nullptr);
    os::CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
    geometry_ = _GEOMETRY_VALUES();
    uint64_t total = 0;
    if (!ok || returned < sizeof geometry || !GeometryTotal(geometry, total) || total == 0)
      return Result::ExecutionFail;
    geometry_.cylinders = static_cast<uint64_t>(geometry.Cylinders.QuadPart);
    geometry_.tracksPerCylinder = geometry.TracksPerCylinder;
    geometry_.sectorsPerTrack = geometry.SectorsPerTrack;
    geometry_.bytesPerSector = geometry.BytesPerSector;
    geometry_.totalBytes = total;
    return Result::Pass;
  } catch (...) {
    if (handle != INVALID_HANDLE_VALUE) os::CloseHandle(handle);
    return Result::ExceptionOccur;
  }
}

ResultCode DiskDevice::GetCapacityClass(const std::string& path, DISK_GEOMETRY& geometry,
                                        int32_t& capacityClass) {
  try {
    const ResultCode result = GetDiskGeometry(path, geometry);
    capacityClass = -1;
    uint64_t total = 0;
    if (result == Result::Pass && GeometryTotal(geometry, total)) {
      geometry_.totalBytes = total;
      capacityClass = CapacityClassOf(total);
    }
    return result;
  } catch (...) {
    return Result::ExceptionOccur;
  }
}
