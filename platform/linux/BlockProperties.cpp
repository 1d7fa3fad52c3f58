#include "platform/linux/BlockProperties.h"

#include <glob.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace linuxio {

namespace {

constexpr DWORD kStorageDeviceSeekPenaltyProperty = 7;

// DEVICE_SEEK_PENALTY_DESCRIPTOR, which the disk library does not use itself.
struct SeekPenaltyDescriptor {
  DWORD Version;
  DWORD Size;
  BOOLEAN IncursSeekPenalty;
};

enum BusType : uint32_t {
  kBusUnknown = 0,
  kBusScsi = 1,
  kBusAta = 3,
  kBusUsb = 7,
  kBusSas = 10,
  kBusSata = 11,
  kBusNvme = 17,
};

IoctlOutcome Answer(const void* answer, DWORD size, void* out, DWORD outSize) {
  if (!out || outSize < size) return Failed(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out, answer, size);
  IoctlOutcome outcome;
  outcome.ok = true;
  outcome.returned = size;
  return outcome;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : "";
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// A libata port of a SATA controller reports its link speed; a parallel ATA port does not.
bool SataLink(const std::string& devicePath) {
  const size_t at = devicePath.find("/ata");
  if (at == std::string::npos) return false;
  const size_t end = devicePath.find('/', at + 1);
  const std::string port = devicePath.substr(0, end);
  glob_t found;
  bool sata = false;
  if (glob((port + "/link*/ata_link/link*/sata_spd").c_str(), 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc && !sata; ++i) {
      const std::string speed = ReadSysfsLine(found.gl_pathv[i]);
      sata = !speed.empty() && speed[0] != '<';
    }
  }
  globfree(&found);
  return sata;
}

// The unit serial number page the kernel keeps: a 4-byte header, then the text.
std::string SerialNumber(const std::string& sysfsDevice) {
  std::ifstream in(sysfsDevice + "/device/vpd_pg80", std::ios::binary);
  const std::vector<char> page((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  if (page.size() <= 4) return "";
  std::string serial(page.begin() + 4, page.end());
  serial.erase(std::find(serial.begin(), serial.end(), '\0'), serial.end());
  return serial;
}

IoctlOutcome DeviceDescriptor(const std::string& sysfsDevice, void* out, DWORD outSize) {
  const std::string texts[] = {
      ReadSysfsLine(sysfsDevice + "/device/vendor"), ReadSysfsLine(sysfsDevice + "/device/model"),
      ReadSysfsLine(sysfsDevice + "/device/rev"), SerialNumber(sysfsDevice)};
  STORAGE_DEVICE_DESCRIPTOR header{};
  std::vector<uint8_t> answer(offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties));
  DWORD* offsets[] = {&header.VendorIdOffset, &header.ProductIdOffset,
                      &header.ProductRevisionOffset, &header.SerialNumberOffset};
  for (size_t i = 0; i < 4; ++i) {
    if (texts[i].empty()) continue;
    *offsets[i] = static_cast<DWORD>(answer.size());
    answer.insert(answer.end(), texts[i].begin(), texts[i].end());
    answer.push_back(0);
  }
  header.Version = sizeof header;
  header.Size = static_cast<DWORD>(answer.size());
  header.RemovableMedia = ReadSysfsLine(sysfsDevice + "/removable") == "1";
  header.BusType = static_cast<STORAGE_BUS_TYPE>(BusTypeOf(sysfsDevice));
  std::memcpy(answer.data(), &header, offsetof(STORAGE_DEVICE_DESCRIPTOR, RawDeviceProperties));
  // Windows fills what fits and says how much there was in Size.
  if (!out || outSize < 2 * sizeof(DWORD)) return Failed(ERROR_INSUFFICIENT_BUFFER);
  const DWORD size = std::min<DWORD>(outSize, static_cast<DWORD>(answer.size()));
  return Answer(answer.data(), size, out, outSize);
}

}  // namespace

std::string ReadSysfsLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

IoctlOutcome DriveGeometry(uint64_t bytes, DWORD sectorSize, bool removable, void* out,
                           DWORD outSize) {
  DISK_GEOMETRY geometry{};
  geometry.MediaType = removable ? RemovableMedia : FixedMedia;
  geometry.TracksPerCylinder = 255;
  geometry.SectorsPerTrack = 63;
  geometry.BytesPerSector = sectorSize;
  if (sectorSize > 0)
    geometry.Cylinders.QuadPart = static_cast<LONGLONG>(bytes / (255ull * 63 * sectorSize));
  return Answer(&geometry, sizeof geometry, out, outSize);
}

uint32_t BusTypeOf(const std::string& sysfsDevice) {
  const std::string path = RealPath(sysfsDevice);
  if (path.empty()) return kBusUnknown;
  if (Contains(path, "/usb")) return kBusUsb;
  if (Contains(path, "/end_device-") || Contains(path, "/sas_")) return kBusSas;
  if (Contains(path, "/ata")) return SataLink(path) ? kBusSata : kBusAta;
  if (Contains(path, "/nvme")) return kBusNvme;
  if (Contains(path, "/target")) return kBusScsi;
  return kBusUnknown;
}

IoctlOutcome QueryProperty(const std::string& sysfsDevice, const void* in, DWORD inSize, void* out,
                           DWORD outSize) {
  STORAGE_PROPERTY_QUERY query{};
  const size_t fixed = offsetof(STORAGE_PROPERTY_QUERY, AdditionalParameters);
  if (!in || inSize < fixed) return Failed(ERROR_INVALID_PARAMETER);
  std::memcpy(&query, in, fixed);
  const DWORD property = query.PropertyId;
  const bool known = property == StorageDeviceProperty ||
                     property == kStorageDeviceSeekPenaltyProperty ||
                     property == StorageDeviceTrimProperty;
  if (!known || sysfsDevice.empty()) return Failed(ERROR_NOT_SUPPORTED);
  if (query.QueryType == PropertyExistsQuery) {
    IoctlOutcome outcome;
    outcome.ok = true;
    return outcome;
  }
  if (query.QueryType != PropertyStandardQuery) return Failed(ERROR_INVALID_PARAMETER);
  if (property == StorageDeviceProperty) return DeviceDescriptor(sysfsDevice, out, outSize);
  if (property == kStorageDeviceSeekPenaltyProperty) {
    const std::string rotational = ReadSysfsLine(sysfsDevice + "/queue/rotational");
    if (rotational.empty()) return Failed(ERROR_NOT_SUPPORTED);
    SeekPenaltyDescriptor answer{sizeof answer, sizeof answer, rotational == "1"};
    return Answer(&answer, sizeof answer, out, outSize);
  }
  const std::string discard = ReadSysfsLine(sysfsDevice + "/queue/discard_max_bytes");
  if (discard.empty()) return Failed(ERROR_NOT_SUPPORTED);
  DEVICE_TRIM_DESCRIPTOR answer{};
  answer.Version = answer.Size = sizeof answer;
  answer.TrimEnabled = discard != "0";
  return Answer(&answer, sizeof answer, out, outSize);
}

}  // namespace linuxio
