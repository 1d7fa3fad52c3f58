#include "platform/sim/SystemState.h"

#include <algorithm>
#include <cctype>

namespace sim {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void InitSystemState(SystemState& state) {
  const std::string system = state.SystemFolder();
  state.folders.insert(Lower(state.WindowsFolder()));
  state.folders.insert(Lower(system));
  state.folders.insert(Lower(system + "\\drivers"));
  if (state.version.platform == VER_PLATFORM_WIN32_NT && state.version.Is64Bit())
    state.folders.insert(Lower(state.WindowsFolder() + "\\SysWOW64"));
  // Every Windows user has the autorun key; a test may remove it.
  state.registry["hkcu\\software\\microsoft\\windows\\currentversion\\run"];
  // Every Windows pages to a file on its own volume unless told otherwise.
  RegistryValue pageFiles;
  pageFiles.type = REG_MULTI_SZ;
  for (char c : std::string("\\??\\C:\\pagefile.sys")) pageFiles.data.push_back(static_cast<uint8_t>(c));
  pageFiles.data.insert(pageFiles.data.end(), {0, 0});
  state.registry["hklm\\system\\currentcontrolset\\control\\session manager\\memory management"]
                ["existingpagefiles"] = pageFiles;
}

}  // namespace sim
