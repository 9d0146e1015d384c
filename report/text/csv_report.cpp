// The zone table as CSV, each number in the shortest text that reads back to
// it.
#include "report/text/csv_report.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace foucault::report {

namespace {

// The shortest text that reads back to the value's first 15 significant
// digits, all that a double holds for certain: the arithmetic's last bits
// are not written (the mean of 0.18, 0.19 and 0.188 is 0.18600000000000008
// in binary, written 0.186), and a value short in decimal stays short. An
// empty field where the value does not exist or is not finite, as JSON has
// null: never "nan" or "inf" for a spreadsheet to stumble on.
std::string number(double value) {
  if (!std::isfinite(value)) return "";
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.15g", value);
  return fmt::format("{}", std::strtod(digits, nullptr));
}

std::string optional(const std::optional<double>& value) { return value ? number(*value) : ""; }

}  // namespace

std::string csv_report(const Report& report) {
  std::string out =
      "zone,outer_radius_mm,effective_radius_mm,reading_mm,sd_mm,sem_mm,n,outliers,"
      "theoretical_mm,error_mm,corrected_error_mm,height_waves,ta_over_airy,ml_tolerance_mm\n";
  const std::vector<analysis::ZoneResult>& zones = report.analysis.zones;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const analysis::ZoneResult& z = zones[i];
    // The outlying sets of a zone, by number, in one field.
    std::string outliers;
    for (int set : z.outliers)
      outliers.append(outliers.empty() ? "" : " ").append(std::to_string(set));
    out += fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", i + 1,
                       number(z.outer_radius_mm), number(z.effective_radius_mm),
                       number(z.reading_mm), optional(z.sd_mm), optional(z.sem_mm), z.n, outliers,
                       number(z.theoretical_mm), number(z.error_mm), number(z.corrected_error_mm),
                       number(z.height_waves), number(z.ta_over_airy), number(z.ml_tolerance_mm));
  }
  return out;
}

}  // namespace foucault::report
