#include "disklib/device/AtaRegisterDump.h"

#include <cstdio>
#include <string>

#include "disklib/device/DiskDevice.h"

namespace {

// Task file order: features/error, count, LBA low, LBA mid, LBA high, device, command/status.
std::string FormatTaskFile(DumpSide side, const uint8_t t[8]) {
  char text[128];
  const bool in = side == DumpSide::Input;
  std::snprintf(text, sizeof text,
                "%s=0x%02x, %s=0x%02x, SC=0x%02x, SN=0x%02x, CL=0x%02x, CH=0x%02x, DEV=0x%02x",
                in ? "CMD" : "STS", t[6], in ? " FR" : "ERR", t[0], t[1], t[2], t[3], t[4], t[5]);
  return text;
}

}  // namespace

void LogTaskFiles(CommandLog& log, DumpSide side, bool is48, const uint8_t current[8],
                  const uint8_t previous[8]) {
  const char* label = side == DumpSide::Input ? " In :" : "Out :";
  if (!is48) {
    DiskDevice::AddLog(log, std::string(label) + " " + FormatTaskFile(side, current),
                       LogColour::White);
    return;
  }
  DiskDevice::AddLog(log, label, LogColour::White);
  DiskDevice::AddLog(log, "   Previous : " + FormatTaskFile(side, previous), LogColour::White);
  DiskDevice::AddLog(log, "    Current : " + FormatTaskFile(side, current), LogColour::White);
}
