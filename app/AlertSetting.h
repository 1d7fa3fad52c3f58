// The tray's alerts switch, kept as the user's setting: the DWORD "Alerts" under
// HKCU\Software\Kestrel (0: off). Alerts are on until the user switches them off.
#pragma once

namespace alertsetting {

constexpr const char kKey[] = "Software\\Kestrel";
constexpr const char kValueName[] = "Alerts";

bool Read();
// True when the setting was written.
bool Write(bool on);

}  // namespace alertsetting
