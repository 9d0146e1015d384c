// The report's charts, each a function from its data to one SVG element: the
// surface profile, TA over the Airy radius, the readings against the theory
// inside the Millies-Lacroix tolerance, and the history of the mirror. Lengths
// come in the units the labels name; the caller converts them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/html/markup.h"

namespace foucault::report {

struct AxisTitles {
  std::string x;
  std::string y;
};

struct ProfileChart {
  std::string title;
  AxisTitles axes;
  std::vector<double> radius;     // the nodes, from the centre to the edge
  std::vector<double> height_nm;  // the surface there
  // The surface between the nodes where its model curves it (the smooth
  // model), drawn in place of straight segments; empty for the steps model.
  std::vector<double> curve_radius;
  std::vector<double> curve_height_nm;
  // The 5th and 95th percentiles at each node; empty without confidence.
  std::vector<double> band_low_nm;
  std::vector<double> band_high_nm;
  struct Earlier {
    std::string label;
    std::vector<double> height_nm;  // at the same nodes
  };
  std::vector<Earlier> earlier;   // oldest first, drawn in grey
  double obstruction_radius = 0;  // the centre left out of the aperture, shaded
  std::string legend_profile;
  std::string legend_band;
  std::string legend_earlier;
  std::string legend_obstruction;
  std::string id = "profile";  // names the chart and its clip on the page, which may hold two
};

struct TransverseChart {
  std::string title;
  AxisTitles axes;
  double radius_max = 0;       // the semi-diameter: the x scale runs to it
  std::vector<double> radius;  // the effective radius of each zone
  std::vector<double> ratio;   // TA / rho there
  std::string legend_ratio;
  std::string legend_band;
};

struct ReadingsChart {
  std::string title;
  AxisTitles axes;
  double radius_max = 0;
  std::vector<double> radius;   // the effective radius of each zone
  std::vector<double> reading;  // the averaged reading
  std::vector<double> sem;      // its standard error; empty with one set
  // The theory shifted to the readings' best focus, and its tolerance either
  // side, sampled from near the centre to the edge.
  std::vector<double> curve_radius;
  std::vector<double> curve_reading;
  std::vector<double> curve_tolerance;
  std::string legend_readings;
  std::string legend_theory;
  std::string legend_tolerance;
};

struct HistoryChart {
  std::string title;
  std::vector<std::string> sessions;  // a short label for each, oldest first
  std::string x_title;                // under both panels: the year of them all
  std::size_t current = 0;            // the session the report is about
  std::vector<double> rms_waves;
  std::vector<double> strehl;
  std::optional<double> noise_floor_waves;  // with confidence
  std::string rms_title;
  std::string strehl_title;
  std::string legend_current;
  std::string legend_earlier;
  std::string legend_noise_floor;
};

// Two profiles of the surface and their difference, at the same nodes.
struct ComparisonChart {
  std::string title;
  AxisTitles axes;
  std::vector<double> radius;
  std::vector<double> then_nm;
  std::vector<double> now_nm;
  std::vector<double> change_nm;
  std::string legend_then;
  std::string legend_now;
  std::string legend_change;
};

// The contrast of a zone's windows against the knife position, from
// photographs: the frames, the line fitted to those used, and its null.
struct ContrastChart {
  std::string title;
  std::string id;  // unique on the page: names the chart's clip region
  AxisTitles axes;
  std::vector<double> knife;     // per frame, in the units of the labels
  std::vector<double> contrast;  // C = (L - R) / (L + R)
  std::vector<bool> used;        // whether the frame entered the fit
  std::optional<double> null;    // the fitted line's root
  double intercept = 0;          // C = intercept + slope knife
  double slope = 0;
  std::string legend_frames;
  std::string legend_line;
};

Element profile_chart(const ProfileChart& chart);
Element comparison_chart(const ComparisonChart& chart);
Element transverse_chart(const TransverseChart& chart);
Element readings_chart(const ReadingsChart& chart);
Element history_chart(const HistoryChart& chart);
Element contrast_chart(const ContrastChart& chart);

}  // namespace foucault::report

namespace foucault::report {

// Curves against one abscissa, the first the mirror's in blue, the others
// references drawn dashed in grey: the star test's PSF, encircled energy and
// MTF against a perfect mirror's.
struct CurvesChart {
  std::string title;
  std::string id;  // of the svg element, and prefix of its clip path
  AxisTitles axes;
  std::vector<double> x;
  struct Curve {
    std::string label;
    std::vector<double> y;
  };
  std::vector<Curve> curves;
  double y_high = 1;  // the scale runs from 0 to at least this
};

Element curves_chart(const CurvesChart& chart);

// A chart in a figure, its caption above it.
Element chart_figure(std::string_view caption, Element chart);

}  // namespace foucault::report
