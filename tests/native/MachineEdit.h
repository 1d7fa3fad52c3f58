// A fixture of the embedded set changed by a test before it is loaded.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/sim/Machine.h"

namespace test {

// The embedded machine `name` as JSON text, after `change` edited it.
inline std::string MachineWith(const std::string& name,
                               const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json machine = nlohmann::json::parse(*sim::EmbeddedMachine(name));
  change(machine);
  return machine.dump();
}

// The volume of `machine` whose root is `root` ("F:\").
inline nlohmann::json& VolumeWithRoot(nlohmann::json& machine, const std::string& root) {
  for (nlohmann::json& volume : machine["volumes"])
    if (volume.value("root", "") == root) return volume;
  throw std::runtime_error("no volume " + root);
}

}  // namespace test
