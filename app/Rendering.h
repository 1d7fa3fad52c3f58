// Texts of the dashboard that do not need the window.
#pragma once

#include <climits>
#include <string>

// Free or used space in KiB as the dashboard writes it ("%6.1f" in GB, MB or KB); empty for
// a negative value (no value).
std::string SpaceText(double kib);

// From this drive temperature on (°C) the thermometer turns red.
constexpr int kHotCelsius = 70;
// Below this remaining life (%) the drive counts as worn: the window warns and the tray
// icon wears its badge.
constexpr int kWornLifePercent = 20;

// The character height of the figures beside the gauges (logical pixels).
constexpr int kFigureHeight = 16;

// A drive temperature that was not read (below 0 °C is a reading: NVMe reports down to
// -273 °C).
constexpr int kNoTemperature = INT_MIN;

// The figures beside the health gauge and the thermometer: "97 %" and "35 °C"; empty for a
// negative life and for kNoTemperature (none read). A life reading past the scale shows its
// end (0 or 100).
std::string LifeText(int remainingPercent);
std::string TemperatureText(int celsius);
