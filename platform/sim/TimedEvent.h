// Disks pulled out, plugged back and put in another's place at set real times after the
// simulated PC starts, so that scripts and benchmarks can hot-plug from outside the program.
//
// Fixture: top-level "events": [{"at": 2.5, "pull": "disk1"}, {"at": 4, "plug": "disk1"},
// {"at": 6, "pull": "disk1", "plug": "disk9"}] (the last puts disk9 in disk1's place), sorted
// by "at" (seconds). A disk with "plugged": false starts out of the machine. The loader plays
// the events through once and refuses what no PC can do (see TimedEventLoader.cpp).
#pragma once

#include <string>
#include <vector>

namespace sim {

class Machine;
struct DeviceNotice;

struct TimedEvent {
  double at = 0;     // real seconds after the start
  std::string pull;  // the disk pulled out, or empty
  std::string plug;  // the disk plugged in (in the pulled one's place when both are set)
};

// Applies one event to the machine and returns what Windows broadcasts for it (nothing when
// the machine cannot do it, as when the disk is already out).
std::vector<DeviceNotice> ApplyTimedEvent(Machine& machine, const TimedEvent& event);

}  // namespace sim
