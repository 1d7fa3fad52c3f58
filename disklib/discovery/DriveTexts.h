// The texts a drive record carries for the drive list: address, titles, list text.
#pragma once

#include <string>

#include "disklib/discovery/HardDrive.h"

// Port, target ID, LUN and path ID in decimal joined by "-" ("2-1-0-0").
std::string ScsiAddressText(int port, int targetId, int lun, int pathId);
// "%s : %s - %s [%s]" (address, name, revision, bus), without " - %s" when the revision
// is empty.
std::string DriveTitle(const std::string& address, const std::string& name,
                       const std::string& revision, const std::string& bus);
// IsSataPort, ControllerMode, PortText, BusTypeText and DisplayText from the record and
// the bus text; DisplayText "XXXX - Unknown Unknown" when building them fails.
void BuildListTexts(_HARD_DRIVE& drive, const std::string& busText);
// What the drive list shows: DisplayText and " [C:D:]" when the disk has volumes.
std::string DriveListText(const _HARD_DRIVE& drive);
