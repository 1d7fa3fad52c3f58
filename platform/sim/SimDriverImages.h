// The port and memory library images of the simulated build, and what the simulated
// loader and service manager recognise them as.
#pragma once

#include <string>
#include <vector>

namespace sim {

// "ntport.dll", "memacc.dll", "zntport.sys 32", "zntport.sys 64", "memacc.sys 32",
// "memacc.sys 64", or "" for bytes that are none of the images.
std::string DriverImageName(const std::vector<uint8_t>& bytes);

}  // namespace sim
