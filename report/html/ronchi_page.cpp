// The page of a run of Ronchi photographs: each photograph with the band
// edges found on it (green, those left out red) and the fitted model's
// band edges drawn over it (orange lines), the readings-equivalent set and
// the residual of each band.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "report/html/html_page.h"
#include "report/images/png_image.h"
#include "report/ronchi_photos_command.h"

namespace foucault::report {

namespace {

// Builds an HTML document from a finished reading of Ronchi photographs: the conic and wavefront
// figures, the table of equivalent readings, then one part per photograph. Each part lays two
// drawings over the embedded preview, in preview pixels: the band edges computed afresh from the
// fit by model_edges(), and the edges found on the photograph. A table of residuals follows, also
// for a photograph without a preview. The headings come from one of two text sets, filled by
// position, so a field added here needs its string at the same place in both. Nothing is measured
// or fitted here; the results passed in are only read.
struct RonchiPageTexts {
  const char* lang;
  const char* title;
  const char* conic;
  const char* readings;
  const char* zone;
  const char* radius;
  const char* reading;
  const char* sd;
  const char* wavefront;
  const char* photograph;
  const char* note;
  const char* residuals;
  const char* band;
  const char* edges;
  const char* rms;
};

const RonchiPageTexts kEnglish{
    "en",
    "Ronchi photographs",
    "Best-fit conic",
    "Readings equivalent to the Foucault test",
    "Zone",
    "Radius",
    "Reading",
    "sd",
    "Wavefront of the set",
    "Photograph",
    "Green: the band edges found; red: those left out of the fit; orange: "
    "the edges of the fitted model's bands.",
    "Residual of each band",
    "Band",
    "Edges",
    "RMS (px)"};

const RonchiPageTexts kFrench{
    "fr",
    "Photographies Ronchi",
    "Conique la mieux ajustée",
    "Lectures équivalentes au test de Foucault",
    "Zone",
    "Rayon",
    "Lecture",
    "é.-t.",
    "Front d'onde de la série",
    "Photographie",
    "En vert, les arêtes des bandes trouvées ; en rouge, celles laissées hors "
    "de l'ajustement ; en orange, les arêtes des bandes du modèle ajusté.",
    "Résidu de chaque bande",
    "Bande",
    "Arêtes",
    "RMS (px)"};

// Formats through a fixed buffer: snprintf cuts text longer than 47 characters instead of
// overrunning it. With 3 decimals, -0.98765 gives "-0.988"; small negative values keep their sign,
// so -0.00001 with 4 decimals gives "-0.0000".
std::string fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The fitted model's band edges on the preview: along rows across the
// lines, where the phase passes a whole number, joined band by band.
std::map<int, std::vector<std::pair<double, double>>> model_edges(const RonchiReading& reading,
                                                                  std::size_t frame) {
  // Samples the pupil along 60 rows, asks the optics for the phase at each sample, and
  // interpolates the places where it passes a whole number. The result maps that number to its
  // points in preview pixels, in row order, so that joining them in sequence follows the edge from
  // row to row.
  const RonchiPhoto& photo = reading.photos[frame];
  const double scale = photo.preview_scale;
  const double semi = reading.mirror.diameter_mm / 2;
  // The disc's radius is in pixels of the full photograph, so it is divided by the preview scale
  // first. A 200 mm mirror with a radius of 800 px and a scale of 2 gives 100 / 400 = 0.25 mm per
  // preview pixel.
  const double mm_per_preview_px = semi / (photo.disc.radius_px / scale);
  const double a = reading.readings_fit.frames[frame].axis_deg * std::numbers::pi / 180;
  const double ux = std::cos(a), uy = std::sin(a);  // in the pupil, y up
  // The direction along the rows is (ux, uy); this one is a quarter turn from it and leads from
  // one row to the next.
  const double vx = -uy, vy = ux;
  const int rows = 60;
  // The disc's diameter in preview pixels, so the widest row is sampled about once per pixel and
  // shorter rows more finely.
  const int steps = static_cast<int>(2 * photo.disc.radius_px / scale);
  std::vector<optics::PupilPoint> points;
  for (int r = 0; r < rows; ++r) {
    // Rows lie at the middles of 60 equal strips of a disc shrunk to 98 % of the radius, so none
    // touches the rim. For a semi-diameter of 100 mm they run from -96.33 to +96.33 mm, and the
    // first still has a half chord of about 17.8 mm.
    const double v = semi * 0.98 * (-1 + (2.0 * r + 1) / rows);
    const double chord = std::sqrt(std::max(0.0, semi * semi * 0.98 * 0.98 - v * v));
    for (int i = 0; i <= steps; ++i) {
      const double u = -chord + 2 * chord * i / steps;
      points.push_back({u * ux + v * vx, u * uy + v * vy});
    }
  }
  // All the points go in one call, and the phases are read back by the same running index. The
  // loops below must therefore visit rows and steps exactly as the loops above pushed them.
  const std::vector<double> phase =
      optics::ronchi_phases(reading.mirror, reading.readings_fit, static_cast<int>(frame),
                            reading.setup, optics::RonchiUnknowns::readings, points);
  std::map<int, std::vector<std::pair<double, double>>> bands;
  const auto to_preview = [&](double x, double y) {
    // Pupil y points up and image y points down, hence the minus sign.
    return std::pair<double, double>{photo.disc.x_px / scale + x / mm_per_preview_px,
                                     photo.disc.y_px / scale - y / mm_per_preview_px};
  };
  std::size_t at = 0;
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i <= steps; ++i, ++at) {
      // The first sample of a row has no neighbour before it in that row; pairing it with the end
      // of the previous row would make crossings on a line jumping across the disc. The index
      // still advances, because it is stepped in the loop header.
      if (i == 0) continue;
      const double p0 = phase[at - 1];
      const double p1 = phase[at];
      const double low = std::min(p0, p1);
      const double high = std::max(p0, p1);
      for (double m = std::ceil(low); m <= high && m > low - 1; ++m) {
        // A whole number at the lower end of a step is left to the neighbouring step, so a
        // crossing exactly on a sample counts once. With phases 1.5, 2.0, 2.5, the first step
        // records 2 and the second skips it. A flat step has no lower end and keeps its whole
        // number.
        if (m == low && low != high) continue;
        // The fraction of the step at which the phase reaches m: from 1.8 to 2.3, the number 2
        // lies at 0.2 / 0.5 = 0.4. A flat step would divide by zero and takes its first point.
        const double f = p1 != p0 ? (m - p0) / (p1 - p0) : 0;
        const double x = points[at - 1].x_mm + f * (points[at].x_mm - points[at - 1].x_mm);
        const double y = points[at - 1].y_mm + f * (points[at].y_mm - points[at - 1].y_mm);
        bands[static_cast<int>(m)].push_back(to_preview(x, y));
      }
    }
  }
  return bands;
}

}  // namespace

std::string ronchi_page(const RonchiReading& reading, const analysis::Analysis& figures,
                        Language language, double mm_per_unit, const std::string& unit,
                        const std::string& frames_name) {
  // Every language other than French gets the English texts.
  const RonchiPageTexts& t = language == Language::fr ? kFrench : kEnglish;
  // An inch is 25.4 times longer than a millimetre, so other units get one more decimal to keep
  // the readings' resolution.
  const int decimals = mm_per_unit == 1 ? 4 : 5;
  Element html = html_page(t.lang, reading.mirror.name + " — " + t.title,
                           ".frame{display:block;max-width:100%;height:auto;background:#000}");
  Element& body = body_of(html);
  body.add("h1").text(std::string(t.title) + " — " + reading.mirror.name);
  body.add("p")
      .attr("class", "meta")
      .text(frames_name + ": " + std::string(t.conic) + " " + fixed(reading.conic_fit.conic, 4) +
            " ± " + fixed(reading.conic_fit.conic_sd, 4) + "; " + t.wavefront + ": PV " +
            fixed(figures.wavefront.pv_waves, 3) + ", RMS " +
            fixed(figures.wavefront.rms_waves, 3) + ", Strehl " +
            fixed(figures.wavefront.strehl, 3));

  body.add("h2").text(t.readings);
  // This reference points into the body's children and holds only until the body gets its next
  // child, so the table is filled completely before the next heading is added.
  Element& table = body.add("div").attr("class", "wide").add("table");
  const std::string u = " (" + unit + ")";
  const std::string radius = t.radius + u;
  const std::string reading_head = t.reading + u;
  const std::string sd_head = t.sd + u;
  table.add(table_row({t.zone, radius, reading_head, sd_head}, true));
  // The zones of the analysis are read with the index of the readings, so the analysis needs at
  // least as many zones, in the same order. Zones are numbered from 1 on the page.
  for (std::size_t z = 0; z < reading.readings_mm.size(); ++z) {
    const std::string cells[] = {std::to_string(z + 1),
                                 fixed(figures.zones[z].effective_radius_mm / mm_per_unit, 2),
                                 fixed(reading.readings_mm[z] / mm_per_unit, decimals),
                                 fixed(reading.readings_sd_mm[z] / mm_per_unit, decimals)};
    table.add(table_row({cells[0], cells[1], cells[2], cells[3]}));
  }

  for (std::size_t i = 0; i < reading.photos.size(); ++i) {
    const RonchiPhoto& photo = reading.photos[i];
    const optics::FrameFit& fit = reading.readings_fit.frames[i];
    // Only the file name is shown: "a/b/c.png" gives "c.png". Without a slash, rfind() returns
    // npos, and adding 1 wraps to 0, which keeps the whole path.
    body.add("h2").text(std::string(t.photograph) + " " + std::to_string(i + 1) + " — " +
                        photo.entry.path.substr(photo.entry.path.rfind('/') + 1) + ", " +
                        fixed(photo.entry.offset_mm / mm_per_unit, decimals) + " " + unit);
    if (!photo.preview.value.empty()) {
      const optics::Image shown = optics::scaled_to_brightest(photo.preview);
      const double scale = photo.preview_scale;
      Element& figure = body.add("figure");
      Element& svg = figure.add("svg");
      // The view box is counted in preview pixels, so the overlays stay on the picture when the
      // style sheet narrows it to the page.
      svg.attr("class", "frame")
          .attr("viewBox",
                "0 0 " + std::to_string(shown.width) + " " + std::to_string(shown.height))
          .attr("width", shown.width)
          .attr("height", shown.height);
      svg.add("image")
          .attr("href", png_data_address(grey_png(shown)))
          .attr("width", shown.width)
          .attr("height", shown.height);
      // SVG paints in document order: the picture first, the model's lines over it, the found
      // edges on top. This group must be complete before the next one is added to the svg element,
      // which can move it in memory.
      Element& model = svg.add("g");
      model.attr("fill", "none").attr("stroke", "#ff8c00").attr("stroke-width", 1);
      for (const auto& [order, line] : model_edges(reading, i)) {
        std::string d;
        for (const auto& [x, y] : line) {
          // The first point opens the path and the others extend it, as in "M10.0 5.0 L10.2 6.0".
          d += (d.empty() ? "M" : " L") + fixed(x, 1) + " " + fixed(y, 1);
        }
        if (!d.empty()) model.add("path").attr("d", d);
      }
      Element& found = svg.add("g");
      // The fit's used flags are parallel to the photograph's edges: the same count in the same
      // order. Positions are in full photograph pixels and are divided by the preview scale.
      for (std::size_t e = 0; e < photo.edges.size(); ++e) {
        found.add("circle")
            .attr("cx", photo.edges[e].image_x_px / scale)
            .attr("cy", photo.edges[e].image_y_px / scale)
            .attr("r", 1.5)
            .attr("fill", fit.used[e] ? "#2ecc40" : "#ff4136");
      }
      figure.add("figcaption").attr("class", "note").text(t.note);
    }
    Element& residuals = body.add("div").attr("class", "wide").add("table");
    residuals.add(table_row({t.band, t.edges, t.rms}, true));
    // Pixels of the full photograph, not of the preview, so the preview's size does not affect the
    // RMS column. A radius of 800 px on a 100 mm semi-diameter gives 8 px per mm.
    const double px_per_mm = photo.disc.radius_px / (reading.mirror.diameter_mm / 2);
    for (const BandResidual& band : band_residuals(fit, px_per_mm)) {
      const std::string cells[] = {std::to_string(band.order), std::to_string(band.edges),
                                   fixed(band.rms_px, 3)};
      residuals.add(table_row({cells[0], cells[1], cells[2]}));
    }
  }
  return html_document(html);
}

}  // namespace foucault::report
