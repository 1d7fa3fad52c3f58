// Files of the simulated system folders. A file is a device that opens by its path, so
// CreateFileA, CloseHandle and the handle table serve files and drives alike.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class FileModel : public Device {
 public:
  bool Control(Machine& machine, IoctlCall& call) override;

  std::vector<uint8_t> bytes;
  size_t position = 0;
};

// The path a file operation of the program reaches: a 32-bit process on 64-bit Windows
// sees the 32-bit system folder in place of system32 unless the thread switched the
// redirection off.
std::string FileSystemPath(const Machine& machine, const std::string& path);

// CreateFileA's file half: the file at `path` for the disposition (created or truncated
// as asked), or null with the error set.
Device* OpenFileModel(Machine& machine, const std::string& path, DWORD disposition);

FileModel* FindFile(Machine& machine, const std::string& path);
FileModel& AddFile(Machine& machine, const std::string& path, std::vector<uint8_t> bytes);
// Paths of all files below a folder (the folder itself included), in creation order.
std::vector<std::string> FilesUnder(const Machine& machine, const std::string& folder);

// The calling thread's Wow64 redirection switch (on unless switched off).
bool RedirectionDisabled();
void SetRedirectionDisabled(bool disabled);

}  // namespace sim
