// Simulated machines of any size for the scan benchmark.
#pragma once

#include <string>

// Fixture JSON of a PC with `disks` disks: three in four on AHCI controllers (eight ports
// each), one in four in USB enclosures behind external hubs (four hubs of four ports per
// host controller), the first twenty with a volume each.
std::string GeneratedMachine(int disks);
