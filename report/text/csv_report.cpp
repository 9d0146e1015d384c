// The zone table as CSV, with every number at full precision.
#include "report/text/csv_report.h"

#include <fmt/format.h>

namespace foucault::report {

namespace {

std::string optional(const std::optional<double>& value) {
  return value ? fmt::format("{}", *value) : "";
}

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
    out += fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{}\n", i + 1, z.outer_radius_mm,
                       z.effective_radius_mm, z.reading_mm, optional(z.sd_mm), optional(z.sem_mm),
                       z.n, outliers, z.theoretical_mm, z.error_mm, z.corrected_error_mm,
                       z.height_waves, z.ta_over_airy, z.ml_tolerance_mm);
  }
  return out;
}

}  // namespace foucault::report
