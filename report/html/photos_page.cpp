// The page of a run of photographs, in the report's two languages.
#include "report/html/photos_page.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "report/html/charts.h"
#include "report/html/html_page.h"
#include "report/html/markup.h"
#include "report/images/png_image.h"

namespace foucault::report {

namespace {

// Turns a photo reading into one HTML document, with its wording taken from a table per language.
// The page is assembled top down in an Element tree: heading and summary, the first frame with its
// overlay, the table of zones, then a contrast chart for each zone. Lengths arrive in millimetres
// and are divided by mm_per_unit where they are shown, while the overlay is worked out in preview
// pixels. References returned by add point into the parent's child list, so each part is finished
// before its parent is given another child.
struct PhotoTexts {
  const char* lang;
  const char* title;
  const char* frames;
  const char* disc_found;
  const char* disc_given;
  const char* first_frame;
  const char* first_frame_note;
  const char* zones;
  const char* zone;
  const char* reading;
  const char* sd;
  const char* null;
  const char* used;
  const char* contrast_title;
  const char* knife;
  const char* contrast;
  const char* legend_frames;
  const char* legend_line;
};

// The strings are matched to the fields by position and all have the same type, so a swapped pair
// compiles without complaint. Neighbouring literals with no comma between them form one string, as
// in the note on the first frame.
constexpr PhotoTexts kEnglish = {
    "en",
    "Readings from photographs",
    "frames",
    "mirror found on the frames",
    "mirror given with --disc",
    "The first frame",
    "The disc (white) and each zone's left and right windows (yellow) where the brightness "
    "was measured.",
    "The zones",
    "Zone",
    "Reading",
    "Standard error",
    "Null of the windows",
    "Frames used",
    "Zone %d: contrast against the knife",
    "knife",
    "C = (L − R) / (L + R)",
    "frames (blue: in the fit)",
    "fitted line and its null",
};

// Must keep the order of the fields, as the English table does. The contrast formula is translated
// too: G and D stand where the English has L and R.
constexpr PhotoTexts kFrench = {
    "fr",
    "Lectures sur photographies",
    "photographies",
    "miroir trouvé sur les photographies",
    "miroir donné par --disc",
    "La première photographie",
    "Le disque (blanc) et les fenêtres gauche et droite de chaque zone (jaune), où la "
    "luminosité a été mesurée.",
    "Les zones",
    "Zone",
    "Lecture",
    "Erreur type",
    "Nul des fenêtres",
    "Photographies retenues",
    "Zone %d : contraste selon la position du couteau",
    "couteau",
    "C = (G − D) / (G + D)",
    "photographies (en bleu : retenues)",
    "droite ajustée et son nul",
};

// Unlike format_number(), this keeps trailing zeros so that the figures in a table column line up.
std::string fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // A value that rounds to zero from below prints as -0.0; when nothing but minus, zeros and point
  // is found, the sign is dropped. -0.04 at 1 decimal gives 0.0, while -0.06 stays -0.1.
  if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') s.erase(0, 1);
  return s;
}

// A point at distance r (preview pixels) and angle theta (anticlockwise,
// y up) from the centre, in the picture's coordinates (y down).
std::string at(double cx, double cy, double r, double theta) {
  // The sine is subtracted because y grows downwards in the picture: with centre 50, 50, r = 10
  // and theta = 90 degrees the point is 50 40, above the centre.
  return format_number(cx + r * std::cos(theta), 2) + " " +
         format_number(cy - r * std::sin(theta), 2);
}

// The outline of one window: the annulus r0 ... r1 between two angles.
std::string sector(double cx, double cy, double r0, double r1, double from, double to) {
  std::string d = "M " + at(cx, cy, r1, from) + " A " + format_number(r1, 2) + " " +
                  format_number(r1, 2) + " 0 0 0 " + at(cx, cy, r1, to);
  if (r0 > 0) {
    d += " L " + at(cx, cy, r0, to) + " A " + format_number(r0, 2) + " " + format_number(r0, 2) +
         " 0 0 1 " + at(cx, cy, r0, from);
  } else {
    // With no inner radius there is no arc to come back along, so the outline goes through the
    // centre and the window is a wedge.
    d += " L " + at(cx, cy, 0, 0);
  }
  return d + " Z";
}

}  // namespace

std::string photos_page(const PhotoReading& reading, Language language, double mm_per_unit,
                        const std::string& unit, const std::string& frames_name) {
  const PhotoTexts& t = language == Language::fr ? kFrench : kEnglish;
  // An inch is a longer unit, so a reading in inches gets one more decimal.
  const int decimals = mm_per_unit == 1 ? 4 : 5;
  Element html = html_page(t.lang, reading.mirror.name + " — " + t.title,
                           ".frame{display:block;max-width:100%;height:auto;background:#000}");
  Element& body = body_of(html);
  body.add("h1").text(std::string(t.title) + " — " + reading.mirror.name);
  body.add("p")
      .attr("class", "meta")
      .text(frames_name + ": " + std::to_string(reading.frames.size()) + " " + t.frames + ", " +
            std::to_string(reading.header.width) + " × " + std::to_string(reading.header.height) +
            " px; " + (reading.disc_found ? t.disc_found : t.disc_given) + ": x " +
            fixed(reading.disc.x_px, 1) + ", y " + fixed(reading.disc.y_px, 1) + ", R " +
            fixed(reading.disc.radius_px, 1) + " px");

  // Without stored pixels the whole figure is left out, heading included; the table and the charts
  // do not depend on it.
  if (!reading.first_frame.value.empty()) {
    body.add("h2").text(t.first_frame);
    const optics::Image shown = optics::scaled_to_brightest(reading.first_frame);
    // The disc was measured in full-size frame pixels and the preview is smaller by this factor: x
    // = 1200 at a scale of 4 is drawn at 300.
    const double scale = reading.first_frame_scale;
    const double cx = reading.disc.x_px / scale;
    const double cy = reading.disc.y_px / scale;
    const double radius = reading.disc.radius_px / scale;
    Element& figure = body.add("figure");
    Element& svg = figure.add("svg");
    // The viewBox is in the preview's pixels, so the image, the circle and the windows share one
    // set of coordinates and shrink together when the style sheet limits the width.
    svg.attr("class", "frame")
        .attr("viewBox", "0 0 " + std::to_string(shown.width) + " " + std::to_string(shown.height))
        .attr("width", shown.width)
        .attr("height", shown.height);
    svg.add("image")
        .attr("href", png_data_address(grey_png(shown)))
        .attr("width", shown.width)
        .attr("height", shown.height);
    svg.add("circle")
        .attr("cx", cx)
        .attr("cy", cy)
        .attr("r", radius)
        .attr("fill", "none")
        .attr("stroke", "#fff")
        .attr("stroke-width", 1);
    const double semi_mm = reading.mirror.diameter_mm / 2;
    double inner = 0;
    Element& windows = svg.add("g");
    windows.attr("class", "windows").attr("fill", "none").attr("stroke", "#ffd400");
    windows.attr("stroke-width", 1);
    // The angle is laid off on both sides of the axis, so a window_deg of 15 draws a window 30
    // degrees wide.
    const double half = reading.window_deg * std::numbers::pi / 180;
    const double axis_angle = reading.axis_deg * std::numbers::pi / 180;
    for (double outer_mm : reading.mirror.zones_mm) {
      // Zone edges are scaled by the mirror's half diameter: with a 200 mm mirror drawn at a
      // radius of 150 px, an edge at 50 mm falls at 75 px.
      const double outer = outer_mm / semi_mm * radius;
      // The second pass turns the same window by half a turn, which gives the one on the opposite
      // side of the disc.
      for (double side : {0.0, std::numbers::pi}) {
        windows.add("path").attr(
            "d", sector(cx, cy, inner, outer, axis_angle + side - half, axis_angle + side + half));
      }
      // Each zone starts where the one before ended, so zones_mm must run from the centre
      // outwards.
      inner = outer;
    }
    // The caption comes last because adding it can move the figure's children and leave svg and
    // windows dangling.
    figure.add("figcaption").attr("class", "note").text(t.first_frame_note);
  }

  body.add("h2").text(t.zones);
  Element& table = body.add("div").attr("class", "wide").add("table");
  const std::string u = " (" + unit + ")";
  table.add(table_row(
      {t.zone, std::string(t.reading) + u, std::string(t.sd) + u, std::string(t.null) + u, t.used},
      true));
  for (std::size_t z = 0; z < reading.zones.size(); ++z) {
    const ZoneNull& zone = reading.zones[z];
    table.add(table_row({std::to_string(z + 1), fixed(zone.reading_mm / mm_per_unit, decimals),
                         fixed(zone.fit.sd_mm / mm_per_unit, decimals),
                         fixed(zone.fit.knife_mm / mm_per_unit, decimals),
                         std::to_string(zone.fit.frames_used)}));
  }

  for (std::size_t z = 0; z < reading.zones.size(); ++z) {
    const ZoneNull& zone = reading.zones[z];
    ContrastChart chart;
    char title[160];
    // The wording serves as the format string, so each language must keep exactly one %d; the cast
    // gives it the int it expects.
    std::snprintf(title, sizeof title, t.contrast_title, static_cast<int>(z + 1));
    chart.title = title;
    chart.id = std::to_string(z + 1);
    chart.axes = {std::string(t.knife) + u, t.contrast};
    for (std::size_t i = 0; i < reading.frames.size(); ++i) {
      chart.knife.push_back(reading.frames[i].knife_mm / mm_per_unit);
    }
    chart.contrast = zone.contrast;
    // The flags run parallel to the knife positions, one per frame. The fit lists its frames by
    // index, so each index must be below the number of frames.
    chart.used.assign(reading.frames.size(), false);
    for (int i : zone.fit.used) chart.used[static_cast<std::size_t>(i)] = true;
    if (zone.fit.found) {
      chart.null = zone.fit.knife_mm / mm_per_unit;
      // The slope is contrast per millimetre, so it is multiplied where positions are divided: 0.2
      // per mm becomes 5.08 per inch. The intercept is the contrast at knife position 0 and needs
      // no conversion.
      chart.slope = zone.fit.slope * mm_per_unit;
      chart.intercept = zone.fit.intercept;
    }
    chart.legend_frames = t.legend_frames;
    chart.legend_line = t.legend_line;
    body.add(chart_figure(title, contrast_chart(chart)));
  }
  return html_document(html);
}

}  // namespace foucault::report
