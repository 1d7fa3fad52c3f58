// GetDiskFreeSpaceExA on the simulated machine, from its volume records.
#include <cctype>

#include "platform/os.h"
#include "platform/sim/Machine.h"

namespace os {

namespace {

// "C:\", "c:\" and "C:" name the same volume root (and "D:\data\" and "D:\data" one folder).
bool SameRoot(const std::string& root, const char* name) {
  std::string a = root, b = name;
  for (std::string* text : {&a, &b}) {
    if (!text->empty() && text->back() == '\\') text->pop_back();
    for (char& c : *text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return a == b;
}

}  // namespace

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes) {
  std::lock_guard<std::recursive_mutex> guard(sim::Lock());
  sim::Machine& machine = sim::Current();
  for (const sim::Volume& volume : machine.volumes) {
    bool named = false;
    for (const std::string& path : volume.Paths())
      named = named || (directoryName && SameRoot(path, directoryName));
    if (!named) continue;
    bool gone = false;
    for (const std::string& id : volume.disks) {
      const sim::Device* disk = machine.FindById(id);
      gone = gone || (disk && disk->unplugged);
    }
    if (gone) break;
    if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = volume.freeBytes;
    if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = volume.totalBytes;
    if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = volume.freeBytes;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  SetLastError(ERROR_PATH_NOT_FOUND);
  return FALSE;
}

}  // namespace os
