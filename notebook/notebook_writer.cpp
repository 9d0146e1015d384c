// The notebook's TOML, written by hand so that it reads like the examples
// a person copies: one field a line, lists on one line, dates bare.
#include "notebook/notebook_writer.h"

#include <cstdio>

#include "notebook/number_text.h"

namespace foucault::notebook {

namespace {

// A TOML basic string: quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test
    // for codes below 0x20. The cast keeps it at 195, so accented letters reach the last branch
    // and are copied as they are.
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (code < 0x20 || code == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string notebook_toml(const Notebook& notebook) {
  return notebook_toml(notebook, kNotebookComment);
}

// Sessions are not written as such: they are flattened into their sets, each carrying its
// session's name where needed, so a session without sets leaves no trace in the text.
std::string notebook_toml(const Notebook& notebook, std::string_view opening_comment) {
  const analysis::Mirror& mirror = notebook.mirror;
  // Lengths are held in millimetres whatever the units, so an inch notebook has each one scaled
  // back: 254 mm is written as about 10. Conic, wavelength and angle are not lengths in the
  // notebook's units and go to shortest_text directly.
  const double scale = notebook.units == Units::in ? 1 / kMmPerInch : 1.0;
  auto length = [&](double mm) { return shortest_text(mm * scale); };
  auto lengths = [&](const std::vector<double>& list) {
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
      text += (i > 0 ? ", " : "") + length(list[i]);
    }
    return text + "]";
  };

  std::string out;
  out += opening_comment;
  out += "\n[mirror]\n";
  out += "name = " + quoted(mirror.name) + "\n";
  out += std::string("units = ") + (notebook.units == Units::in ? "\"in\"" : "\"mm\"") + "\n";
  out += "diameter = " + length(mirror.diameter_mm) + "\n";
  out += "radius_of_curvature = " + length(mirror.radius_of_curvature_mm) + "\n";
  out += "conic = " + shortest_text(mirror.conic) + "\n";
  out += std::string("tester = ") +
         (mirror.tester == analysis::Tester::fixed ? "\"fixed\"" : "\"moving\"") + "\n";
  out += "obstruction = " + length(mirror.obstruction_mm) + "\n";
  if (mirror.hole_mm > 0) out += "hole = " + length(mirror.hole_mm) + "\n";
  // Compared with zero rather than tested for being positive, so that a negative offset is written
  // too.
  if (mirror.source_offset_mm != 0) {
    out += "source_offset = " + length(mirror.source_offset_mm) + "\n";
  }
  if (mirror.source_beside) out += "source_beside = true\n";
  // Presence decides here, not the value: a distance of 0 that was given is still written.
  if (mirror.source_distance_mm) {
    out += "source_distance = " + length(*mirror.source_distance_mm) + "\n";
  }
  out += "zones = " + lengths(mirror.zones_mm) + "\n";
  switch (mirror.effective_radius) {
    case analysis::EffectiveRadius::mean:
      out += "effective_radius = \"mean\"\n";
      break;
    case analysis::EffectiveRadius::rms:
      out += "effective_radius = \"rms\"\n";
      break;
    case analysis::EffectiveRadius::carlin:
      out += "effective_radius = \"carlin\"\n";
      break;
    // Listed radii go under a key of their own, as lengths in the notebook's units; the other
    // cases write a rule's name under effective_radius.
    case analysis::EffectiveRadius::listed:
      out += "effective_radii = " + lengths(mirror.effective_radii_mm) + "\n";
      break;
  }
  out += "wavelength_nm = " + shortest_text(mirror.wavelength_nm) + "\n";

  for (const analysis::Session& session : notebook.sessions) {
    for (const analysis::ReadingSet& set : session.sets) {
      out += "\n[[set]]\n";
      // The reader's own text of a TOML date, date-time or offset date-time.
      out += "date = " + set.date + "\n";
      // Without a name, the sets of one calendar day make one session.
      if (session.name != set.date.substr(0, 10)) out += "session = " + quoted(session.name) + "\n";
      if (set.angle_deg) out += "angle = " + shortest_text(*set.angle_deg) + "\n";
      out += "notes = " + quoted(set.notes) + "\n";
      // Only the exception is written; a set without this line is one that was rezeroed.
      if (!set.rezeroed) out += "rezeroed = false\n";
      out += "readings = " + lengths(set.readings_mm) + "\n";
      if (!set.readings_sd_mm.empty()) {
        out += "readings_sd = " + lengths(set.readings_sd_mm) + "\n";
      }
    }
  }
  return out;
}

}  // namespace foucault::notebook
