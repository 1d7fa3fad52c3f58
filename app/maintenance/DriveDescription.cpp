/*
 * Builds the text naming a drive in a question: trimmed model, "S/N " and trimmed serial, capacity
 * in GB, then its letters or mount folders in brackets when it has any.
 */
#include "app/maintenance/DriveDescription.h"

#include "disklib/discovery/MachineVolumes.h"
#include "disklib/discovery/Texts.h"

std::string DriveDescription(const _HARD_DRIVE& drive) {
  // Letters one after the other ("C:D:"), then each mount folder.
  std::string letters, folders;
  for (const _VOLUME& volume : drive.Volumes)
    for (const std::string& path : volume.Paths)
      if (IsLetterRoot(path))
        letters += VolumeInText(path);
      else
        folders += " " + path;
  std::string description = text::Trim(drive.Identify.model) + "\nS/N " +
                            text::Trim(drive.Identify.serialNumber) + "\n" +
                            std::to_string(drive.Identify.capacityGB) + " GB";
  // With only folders, the leading space is dropped, so " D:\mnt" becomes "D:\mnt". With letters,
  // the folders follow them, as in "C:" + " D:\mnt" = "C: D:\mnt".
  const std::string paths = letters.empty() && !folders.empty() ? folders.substr(1)
                                                                : letters + folders;
  if (!paths.empty()) description += "  [" + paths + "]";
  return description;
}
