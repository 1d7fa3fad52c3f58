// The free space over the volumes of a drive, summed and logged.
#include <cinttypes>
#include <cstdio>

#include "disklib/device/DeviceText.h"
#include "disklib/device/DiskDevice.h"
#include "platform/os.h"

namespace {

std::string FreeSizeLine(const std::string& letters, uint64_t bytes) {
  char line[256];
  std::snprintf(line, sizeof line,
                "Disk %s free size = %" PRIu64 " (Bytes) : %" PRIu64 " (Mb) : %" PRIu64 " (Gb)",
                letters.c_str(), bytes, bytes / 1048576, bytes / 1073741824);
  return line;
}

std::string Letter(const std::string& root) { return "<" + root.substr(0, 2) + ">"; }

}  // namespace

ResultCode DiskDevice::LogFreeSpace(CommandLog& log, const std::vector<std::string>& roots,
                                    uint64_t& totalFreeBytes) {
  try {
    totalFreeBytes = 0;
    if (roots.empty()) {
      AddLog(log, "No logical drives", LogColour::Red);
      return Result::NoPrimaryOrLogicalDrive;
    }
    std::string letters;
    for (const auto& root : roots) letters += Letter(root) + " ";
    letters = TrimBlanks(letters);
    AddLog(log, "Hard Drive Letter : " + (letters.empty() ? std::string("NULL") : letters),
           LogColour::Aqua);
    for (const auto& root : roots) {
      ULARGE_INTEGER available{}, total{}, free{};
      if (!os::GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free)) continue;
      totalFreeBytes += free.QuadPart;
      AddLog(log, FreeSizeLine(Letter(root), free.QuadPart), LogColour::White);
    }
    AddLog(log, FreeSizeLine(letters, totalFreeBytes), LogColour::Aqua);
    return Result::Pass;
  } catch (...) {
    return Result::ExecutionFail;
  }
}
