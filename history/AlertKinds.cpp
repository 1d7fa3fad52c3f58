#include "history/AlertKinds.h"

namespace {

// Raised 1001-1009, cleared 2001-2005 and 2009: the last digit is the kind's.
const AlertKindInfo kAlertKinds[kAlertKindCount] = {
    {AlertKind::LifeBelow20, "life-below-20", 1001, 2001, AlertSeverity::Warning},
    {AlertKind::LifeBelow10, "life-below-10", 1002, 2002, AlertSeverity::Error},
    {AlertKind::TemperatureRed, "temperature-red", 1003, 2003, AlertSeverity::Warning},
    {AlertKind::CriticalWarning, "nvme-critical-warning", 1004, 2004, AlertSeverity::Error},
    {AlertKind::SpareBelowThreshold, "spare-below-threshold", 1005, 2005, AlertSeverity::Error},
    {AlertKind::MediaErrorsRose, "media-errors-rose", 1006, 0, AlertSeverity::Warning},
    {AlertKind::ReallocatedRose, "reallocated-rose", 1007, 0, AlertSeverity::Warning},
    {AlertKind::PendingRose, "pending-rose", 1008, 0, AlertSeverity::Warning},
    {AlertKind::DriveMissing, "drive-missing", 1009, 2009, AlertSeverity::Warning},
};

}  // namespace

std::optional<AlertKind> AlertKindNamed(const std::string& name) {
  for (const AlertKindInfo& info : kAlertKinds)
    if (name == info.name) return info.kind;
  return std::nullopt;
}

const AlertKindInfo& AlertInfo(AlertKind kind) {
  const size_t index = static_cast<size_t>(kind);
  return kAlertKinds[index < kAlertKindCount ? index : 0];
}
