// The volumes of a drive that is about to be erased: each one locked and dismounted, so
// that no file system writes to the drive while it is erased. The locks are held until
// Release (or destruction) closes their handles.
#pragma once

#include <string>
#include <vector>

#include "disklib/device/CommandLog.h"
#include "disklib/discovery/HardDrive.h"
#include "platform/wintypes.h"

class VolumeLocks {
 public:
  VolumeLocks() = default;
  VolumeLocks(const VolumeLocks&) = delete;
  VolumeLocks& operator=(const VolumeLocks&) = delete;
  ~VolumeLocks() { Release(); }

  // Locks and dismounts every one of `volumes` by its name, letter or not, each step
  // logged. When one cannot be opened or locked (files are open on it), releases those
  // already taken, logs the system error, names it in `refused` (its first path, else its
  // name) and returns false.
  bool LockAll(const std::vector<_VOLUME>& volumes, CommandLog& log, std::string& refused);
  void Release();
  bool Holding() const { return !handles_.empty(); }

 private:
  std::vector<HANDLE> handles_;
};
