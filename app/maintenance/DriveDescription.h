// How a question names the drive it is about.
#pragma once

#include <string>

#include "disklib/discovery/HardDrive.h"

// Model, serial number, capacity and letters (or mount folders) of a drive.
std::string DriveDescription(const _HARD_DRIVE& drive);
