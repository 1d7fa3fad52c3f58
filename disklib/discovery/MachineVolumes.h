// Every volume of the machine, letter or not, with its paths and the disks its extents lie
// on. A volume whose disks cannot be read is kept with DisksKnown false, never dropped: it
// may lie on any disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disklib/device/CommandLog.h"
#include "disklib/discovery/HardDrive.h"
#include "platform/wintypes.h"

struct MachineVolumeList {
  std::vector<_VOLUME> volumes;  // letter volumes by letter, then the others by path, name
  bool listed = false;           // the listing answered (it may have found no volume)
  bool complete = false;         // listed to its end, and every volume's disks are known
};

// Lists the volumes; each failure is one line in `log`.
MachineVolumeList ReadMachineVolumes(CommandLog& log);

// The device numbers of the disks holding an extent of the volume named
// "\\?\Volume{GUID}\", ascending and unique. False with the system error when the volume
// does not open or does not answer a sound list.
bool ReadVolumeDisks(const std::string& volumeName, std::vector<uint32_t>& disks, DWORD& error);

// The name or path to show for a volume: its first path, else its name.
std::string VolumeShownName(const _VOLUME& volume);

// Whether a path is a drive letter's root ("C:\\"), not a mount folder or a name.
bool IsLetterRoot(const std::string& path);

// A volume's path or name as a message names it: a letter root without its backslash
// ("C:"), anything else whole.
std::string VolumeInText(const std::string& pathOrName);
