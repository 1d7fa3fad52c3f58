// The Prometheus text exposition format: metric families with their HELP and TYPE lines and
// their samples, label values escaped as the format requires. Samples are gathered per family
// (a family's samples must stand together under its HELP and TYPE lines).
#pragma once

#include <string>
#include <utility>
#include <vector>

using PrometheusLabels = std::vector<std::pair<std::string, std::string>>;

class PrometheusText {
 public:
  // Declares a family; the order of declaration is the order in the output. `type` is
  // "gauge" or "counter".
  void Family(const std::string& name, const std::string& type, const std::string& help);
  // A sample of a declared family.
  void Sample(const std::string& name, const PrometheusLabels& labels, double value);
  // Every family that has samples, with its HELP and TYPE lines.
  std::string Text() const;

 private:
  struct MetricFamily {
    std::string name, type, help;
    std::vector<std::string> samples;
  };
  std::vector<MetricFamily> families_;
};

// A label value as the format writes it between quotes: backslash, quote and line feed
// escaped.
std::string EscapeLabelValue(const std::string& value);
