#include "platform/sim/Faults.h"

#include <stdexcept>

namespace sim {

const FaultRule* FaultList::Take(FaultSite site, int command, uint32_t ioctl) {
  for (auto& rule : rules_) {
    if (rule.site != site || rule.times == 0) continue;
    if (site == FaultSite::Command && rule.command >= 0 && rule.command != command) continue;
    if (site == FaultSite::Ioctl && rule.ioctl != 0 && rule.ioctl != ioctl) continue;
    if (rule.skip > 0) {
      --rule.skip;
      continue;
    }
    if (rule.times > 0) --rule.times;
    return &rule;
  }
  return nullptr;
}

FaultKind ParseFaultKind(const std::string& text) {
  static const struct { const char* name; FaultKind kind; } kinds[] = {
      {"fail", FaultKind::Fail},       {"error", FaultKind::Error},
      {"no_data", FaultKind::NoData},  {"bad_checksum", FaultKind::BadChecksum},
      {"stall", FaultKind::Stall},     {"short", FaultKind::Short},
      {"garbage", FaultKind::Garbage}, {"zeros", FaultKind::Zeros},
      {"unplug", FaultKind::Unplug},   {"throw", FaultKind::Throw},
      {"replace", FaultKind::Replace}, {"bad_header", FaultKind::BadHeader},
      {"reject", FaultKind::Reject},
  };
  for (const auto& k : kinds)
    if (text == k.name) return k.kind;
  throw std::runtime_error("unknown fault kind: " + text);
}

bool FaultApplies(FaultSite site, FaultKind kind) {
  switch (site) {
    case FaultSite::Open:
      return kind == FaultKind::Fail || kind == FaultKind::Throw || kind == FaultKind::Stall;
    case FaultSite::Ioctl:
      return kind == FaultKind::Fail || kind == FaultKind::Throw || kind == FaultKind::Unplug ||
             kind == FaultKind::Stall;
    case FaultSite::Command: return true;
  }
  return false;
}

FaultSite ParseFaultSite(const std::string& text) {
  if (text == "open") return FaultSite::Open;
  if (text == "ioctl") return FaultSite::Ioctl;
  if (text == "command") return FaultSite::Command;
  throw std::runtime_error("unknown fault site: " + text);
}

}  // namespace sim
