// Reads the simulated Windows of a machine fixture: "os", "registry", "files",
// "services" and "pci".
#pragma once

#include <nlohmann/json.hpp>

#include "platform/sim/Machine.h"

namespace sim {

void ParseSystem(const nlohmann::json& root, Machine& machine);

}  // namespace sim
