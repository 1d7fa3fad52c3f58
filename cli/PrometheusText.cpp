/*
 * Formats metrics in the Prometheus text exposition format. Family declares a family in output
 * order, and Sample renders one labelled line and files it under the family of that name. Text
 * then emits each family that has samples as a HELP line, a TYPE line and its sample lines. A
 * Sample for an undeclared name throws std::logic_error.
 */
#include "cli/PrometheusText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// A value as the format reads it: integers in full up to 2^53, others in the fewest
// significant digits that read back as the same double (0.97, not 0.96999999999999997).
std::string ValueText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char text[40];
  // Whole values under 2^53 print every digit, so 1e15 reads as 1000000000000000 rather than in
  // exponent form.
  if (std::fabs(value) < 9007199254740992.0 && value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // Tries 15, 16 and 17 significant digits and keeps the first that strtod reads back as the same
  // double. When none matches, the 17-digit text stays, and that always reads back exactly for a
  // double.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// HELP text escapes backslash and line feed only.
std::string EscapeHelp(const std::string& help) {
  std::string text;
  for (char c : help) {
    if (c == '\\') text += "\\\\";
    else if (c == '\n') text += "\\n";
    else text += c;
  }
  return text;
}

}  // namespace

std::string EscapeLabelValue(const std::string& value) {
  std::string text;
  for (char c : value) {
    if (c == '\\') text += "\\\\";
    else if (c == '"') text += "\\\"";
    else if (c == '\n') text += "\\n";
    else text += c;
  }
  return text;
}

void PrometheusText::Family(const std::string& name, const std::string& type,
                            const std::string& help) {
  families_.push_back({name, type, help, {}});
}

void PrometheusText::Sample(const std::string& name, const PrometheusLabels& labels,
                            double value) {
  for (MetricFamily& family : families_) {
    // If a name is declared twice, only the first family of that name receives samples.
    if (family.name != name) continue;
    std::string line = name;
    if (!labels.empty()) {
      line += '{';
      // Labels keep the caller's order, separated by commas with no spaces: {a="1",b="2"}.
      for (size_t i = 0; i < labels.size(); ++i)
        line += (i ? "," : "") + labels[i].first + "=\"" + EscapeLabelValue(labels[i].second) + '"';
      line += '}';
    }
    family.samples.push_back(line + ' ' + ValueText(value));
    return;
  }
  throw std::logic_error("metric family not declared: " + name);
}

std::string PrometheusText::Text() const {
  std::string text;
  for (const MetricFamily& family : families_) {
    // A declared family with no samples is left out entirely.
    if (family.samples.empty()) continue;
    text += "# HELP " + family.name + ' ' + EscapeHelp(family.help) + '\n';
    text += "# TYPE " + family.name + ' ' + family.type + '\n';
    for (const std::string& sample : family.samples) text += sample + '\n';
  }
  return text;
}
