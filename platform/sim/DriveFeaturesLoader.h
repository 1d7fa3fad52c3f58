// Fixture keys of a disk beyond its identify data: the maker's vendor pages and EEPROM
// ("vendor"), S.M.A.R.T. attributes ("smart"), the security feature set ("security"),
// geometry ("geometry") and the TRIM property ("trim").
#pragma once

#include <nlohmann/json.hpp>

#include "platform/sim/Machine.h"

namespace sim {

void ParseDriveFeatures(const nlohmann::json& disk, DiskDeviceModel& model);

}  // namespace sim
