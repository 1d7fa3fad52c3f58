#include "disklib/discovery/DriveTexts.h"

#include <cstdio>

#include "disklib/discovery/Texts.h"

std::string ScsiAddressText(int port, int targetId, int lun, int pathId) {
  return std::to_string(port) + "-" + std::to_string(targetId) + "-" + std::to_string(lun) +
         "-" + std::to_string(pathId);
}

std::string DriveTitle(const std::string& address, const std::string& name,
                       const std::string& revision, const std::string& bus) {
  if (revision.empty()) return address + " : " + name + " [" + bus + "]";
  return address + " : " + name + " - " + revision + " [" + bus + "]";
}

void BuildListTexts(_HARD_DRIVE& drive, const std::string& busText) {
  try {
    if (drive.HasIdePorts == 1) {
      drive.IsSataPort = busText == "SAS" || busText == "SATA" ? 1 : 0;
      char mode[24];
      std::snprintf(mode, sizeof mode, "%04llX",
                    static_cast<unsigned long long>(drive.CommandBlockBase));
      drive.ControllerMode = mode;
      drive.PortText = drive.IsMaster == 1 ? "A0" : "B0";
    } else if (text::Contains(text::UpperTrim(drive.ChannelService), "AHCI") ||
               text::Contains(text::UpperTrim(drive.ChannelDescription), "AHCI") ||
               busText == "ATA" || busText == "SATA") {
      drive.IsSataPort = 1;
      drive.ControllerMode = "AHCI";
      drive.PortText = "P" + std::to_string(drive.UiNumber);
    } else {
      drive.IsSataPort = 0;
      drive.ControllerMode = "----";
      drive.PortText = "--";
    }
    drive.BusTypeText = text::PadRight(drive.BusName, 4);
    const std::string name = drive.Identified ? text::Trim(drive.Model) : drive.FriendlyName;
    const std::string revision =
        drive.Identified ? text::Trim(drive.FirmwareRevision) : drive.ProductRevision;
    drive.DisplayText = drive.BusTypeText.substr(0, 4) + " - " + name + " " + revision;
  } catch (...) {
    drive.DisplayText = "XXXX - Unknown Unknown";
  }
}

std::string DriveListText(const _HARD_DRIVE& drive) {
  std::string line = drive.DisplayText;
  if (drive.VolumeRoots.empty()) return line;
  line += " [";
  for (const auto& root : drive.VolumeRoots) line += root.substr(0, 2);
  return line + "]";
}
