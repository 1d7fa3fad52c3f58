// Fault injection: a rule names where it strikes (opening a path, a control call, one ATA
// command) and what goes wrong. A rule fires a limited number of times, or always.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class FaultSite { Open, Ioctl, Command };

enum class FaultKind {
  Fail,          // open or control call fails with `error`
  Error,         // the drive sets ERR (and ABRT) in the status
  NoData,        // the command "succeeds" but no data reaches the buffer
  BadChecksum,   // identify data with a wrong 0xA5 checksum byte
  Stall,         // the open, control call or command completes after `seconds` of simulated
                 // time, and after `realSeconds` of real time for the calling thread
  Short,         // the driver returns fewer bytes than the request structure
  Garbage,       // data-in is filled with noise
  Zeros,         // data-in is all zeros
  Unplug,        // the device disappears at this point
  Reject,        // the drive aborts the command without acting on it
  Throw,         // the call raises an exception, as a crashing driver shim would
  Replace,       // data-in is replaced by `data` (zero-filled past its end)
  BadHeader,     // the answer's descriptor carries another Version and Size than its own
};

struct FaultRule {
  FaultSite site = FaultSite::Command;
  FaultKind kind = FaultKind::Fail;
  int command = -1;         // ATA command code, -1 for any
  uint32_t ioctl = 0;       // control code for Ioctl faults, 0 for any
  uint32_t error = 31;      // system error for Fail (ERROR_GEN_FAILURE)
  double seconds = 0;       // for Stall
  double realSeconds = 0;   // for Stall: real time the caller waits (outside the machine lock)
  int times = -1;           // how often it fires; -1 for always
  int skip = 0;             // matching events to let pass first
  std::vector<uint8_t> data;  // for Replace
};

class FaultList {
 public:
  void Add(const FaultRule& rule) { rules_.push_back(rule); }
  // Returns the rule that fires for this event, consuming one of its shots, or nullptr.
  const FaultRule* Take(FaultSite site, int command, uint32_t ioctl);
  bool Empty() const { return rules_.empty(); }

 private:
  std::vector<FaultRule> rules_;
};

FaultKind ParseFaultKind(const std::string& text);
// Whether a fault of `kind` does something at `site`: an open or a control call can only
// fail, throw, stall or (a control call) unplug; a command takes every kind.
bool FaultApplies(FaultSite site, FaultKind kind);
FaultSite ParseFaultSite(const std::string& text);

}  // namespace sim
