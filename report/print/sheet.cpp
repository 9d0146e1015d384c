// The data sheet: one A4 page, upright for up to six sets, across beyond.
#include "report/print/sheet.h"

#include <cassert>
#include <cmath>

#include "report/html/axis.h"
#include "report/html/html_page.h"
#include "report/html/html_report.h"

namespace foucault::report {

namespace {

// With table-layout:fixed the heading row sets the widths: the zone and radius columns keep their
// em widths and the set columns share what is left equally. The mirror table's rows are
// display:contents inside a four-column grid, so their cells become grid items themselves and a
// row of two cells fills half a line.
constexpr std::string_view kSheetStyle = R"(
table.sheet{width:100%;font-size:1.05em;table-layout:fixed}
table.sheet th.zone{width:3.2em}
table.sheet th.radius{width:5.5em}
table.sheet td,table.sheet th{border:1px solid #888;padding:.25em .4em}
table.sheet td.blank{height:2.4em}
table.sheet th.set{text-align:center}
table.sheet th.label{text-align:right;font-weight:600}
table.fields{width:100%;margin:.8em 0}
table.fields td{border:none;border-bottom:1px solid #888;height:2.2em;text-align:left;
vertical-align:bottom}
table.fields td.label{border:none;width:7em;font-weight:600}
.notes{border:1px solid #888;height:10em;margin-top:.4em;padding:.3em}
table.mirror{font-size:.95em;width:100%}
table.mirror tbody{display:grid;grid-template-columns:auto auto auto auto;column-gap:1.5em}
table.mirror tr{display:contents}
)";

// Across, the page is shorter: the rows and the notes give up some height.
constexpr std::string_view kAcross =
    "@page{size:A4 landscape}table.sheet td.blank{height:2em}.notes{height:5em}";

}  // namespace

// Theory is written relative to the first zone, whose own reading is subtracted from each, so the
// first row shows zero. Lengths stay in millimetres until a row is formatted, where per_mm turns
// them into the notebook's unit.
std::vector<SheetRow> sheet_rows(const notebook::Notebook& notebook) {
  const analysis::Mirror& m = notebook.mirror;
  const Lengths len = lengths_of(notebook.units);
  const std::vector<double> h = analysis::effective_radii(m);
  // An empty h has no front() to take, so the origin falls back to 0.
  const double origin = h.empty() ? 0 : analysis::theoretical_reading(m, h.front());
  std::vector<SheetRow> rows;
  for (std::size_t i = 0; i < m.zones_mm.size(); ++i) {
    // A zone with no effective radius gets NAN, so its row is kept; a theory that is not finite is
    // written as a dash.
    const double hi = i < h.size() ? h[i] : NAN;
    const double theory = analysis::theoretical_reading(m, hi) - origin;
    rows.push_back(
        {std::to_string(i + 1), format_fixed(m.zones_mm[i] * len.per_mm, len.radius_decimals),
         format_fixed(hi * len.per_mm, len.radius_decimals),
         std::isfinite(theory) ? format_fixed(theory * len.per_mm, len.reading_decimals) : "—"});
  }
  return rows;
}

std::string sheet_html(const notebook::Notebook& notebook, int sets, const PageTexts& t) {
  // The assert is gone where NDEBUG is defined, so the caller must keep to the range itself.
  assert(sets >= 1 && sets <= kMostSheetSets);
  const analysis::Mirror& m = notebook.mirror;
  const Lengths len = lengths_of(notebook.units);
  const std::string name = m.name.empty() ? std::string(t.untitled_mirror) : isolated(m.name);
  std::string style(kSheetStyle);
  // kAcross has to follow kSheetStyle: its rules have the same specificity, so the later ones win
  // and a blank cell is 2em high, not 2.4em.
  if (sets > 6) style += kAcross;
  Element html = html_page(t.lang, name + " — " + std::string(t.sheet_title), style);
  Element& body = body_of(html);
  body.add("h1").text(t.sheet_title);
  body.add("p").attr("class", "meta").text(name);

  Element fields("table");
  fields.attr("class", "fields");
  Element& row = fields.add("tr");
  row.add("td").attr("class", "label").text(t.sheet_date);
  row.add("td");
  row.add("td").attr("class", "label").text(t.sheet_observer);
  row.add("td");
  body.add(std::move(fields));

  body.add(mirror_table(notebook, t));

  const std::string u = " (" + std::string(len.unit) + ")";
  Element table("table");
  table.attr("class", "sheet");
  // head refers to a row inside table, so it is filled to the end before another row is added.
  Element& head = table.add("tr");
  head.add("th").attr("class", "zone").text(t.col_zone);
  head.add("th").attr("class", "radius").text(std::string(t.col_outer) + u);
  head.add("th").attr("class", "radius").text(std::string(t.col_h) + u);
  head.add("th").attr("class", "radius").text(std::string(t.col_theory) + u);
  for (int s = 1; s <= sets; ++s) {
    head.add("th").attr("class", "set").text(fill(t.sheet_set, {std::to_string(s)}));
  }
  // Each set's time and the mirror's angle in its cell, as the notebook's
  // date and angle want them.
  for (std::string_view label : {t.sheet_time, t.sheet_angle}) {
    Element tr("tr");
    // The label spans the four columns of zone, outer radius, h and theory, so the blank cells
    // after it stand under their set headings.
    tr.add("th").attr("colspan", "4").attr("class", "label").text(label);
    for (int s = 0; s < sets; ++s) tr.add("td").attr("class", "blank");
    table.add(std::move(tr));
  }
  for (const SheetRow& zone : sheet_rows(notebook)) {
    Element tr("tr");
    for (const std::string& cell : {zone.zone, zone.outer, zone.h, zone.theory})
      tr.add("td").text(cell);
    for (int s = 0; s < sets; ++s) tr.add("td").attr("class", "blank");
    table.add(std::move(tr));
  }
  body.add("h2").text(fill(t.sheet_readings, {std::string(len.unit)}));
  body.add(std::move(table));
  body.add("p").attr("class", "note").text(t.sheet_tester_note);
  body.add("h2").text(t.sheet_notes);
  body.add("div").attr("class", "notes");
  return html_document(html);
}

}  // namespace foucault::report
