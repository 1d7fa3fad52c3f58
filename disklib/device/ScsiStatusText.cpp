#include "disklib/device/ScsiStatusText.h"

#include <scsi/sg_lib.h>

#include <sstream>

#include "disklib/device/DiskDevice.h"

std::string ScsiStatusText(uint8_t status) {
  char text[128] = {};
  sg_get_scsi_status_str(status, sizeof text, text);
  return text;
}

std::vector<std::string> ScsiSenseTexts(const uint8_t* sense, uint32_t length) {
  char text[4096] = {};
  sg_get_sense_str(nullptr, sense, static_cast<int>(length), true, sizeof text, text);
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

void LogScsiStatus(CommandLog& log, uint8_t status, const uint8_t* sense, uint32_t senseLength,
                   bool withSense, uint32_t colour) {
  DiskDevice::AddLog(log, ScsiStatusText(status), colour);
  if (!withSense) return;
  std::vector<std::string> lines = ScsiSenseTexts(sense, senseLength);
  if (lines.empty()) lines.emplace_back();
  lines.front() = "Sense Information : " + lines.front();
  DiskDevice::AddLogLines(log, lines, colour);
}
