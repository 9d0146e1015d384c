// The controls of the workbench, written with the markup writer, and the
// report's document around them.
#include "report/serve/workbench_page.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "report/html/markup.h"
#include "report/html/tester_section.h"
#include "report/option_words.h"
#include "report/serve/workbench_texts.h"

namespace foucault::report {

namespace {

// The control sits inside its label, which ties the two together in HTML without an id on each
// control.
Element label(std::string_view words, Element control) {
  Element l("label");
  l.add("span").text(words);
  l.add(std::move(control));
  return l;
}

// The options come from the same tables that view_from() looks words up in, so the select offers
// only words it accepts. The word is both the value sent and the text shown, and is not
// translated.
template <typename Value>
Element word_select(std::string_view name, const OptionWords<Value>& words) {
  Element select("select");
  select.attr("name", name);
  for (const auto& word : words) select.add("option").attr("value", word.first).text(word.first);
  return select;
}

// The names of these controls are the keys that view_from() asks for; renaming one here alone
// would make its value count as not given, and the default would be used without a message.
Element view_controls(const WorkbenchTexts& w) {
  Element form("form");
  form.attr("id", "view").attr("class", "controls");
  Element session("select");
  // Left without options: the names of the sessions travel in the state written by state_of().
  session.attr("name", "session");
  form.add(label(w.session, std::move(session)));
  form.add(label(w.average, word_select("average", average_words())));
  form.add(label(w.reference, word_select("reference", reference_words())));
  form.add(label(w.surface, word_select("surface", surface_words())));
  Element wavelength("input");
  wavelength.attr("name", "wavelength").attr("type", "number").attr("step", "any");
  // These bounds only guide the browser. The limits that decide are the notebook's, applied in
  // view_from().
  wavelength.attr("min", 200).attr("max", 2000);
  form.add(label(w.wavelength, std::move(wavelength)));
  return form;
}

// Radios that share a `name` exclude each other, so a group should have just one made with
// `checked` true.
Element radio(std::string_view name, std::string_view value, std::string_view words, bool checked) {
  Element l("label");
  Element input("input");
  input.attr("type", "radio").attr("name", name).attr("value", value);
  if (checked) input.attr("checked", "checked");
  l.add(std::move(input));
  l.add("span").text(words);
  return l;
}

// The names here are the keys of tester_ask_from(). Its `mirror` has no control, because the
// section shows both mirrors side by side.
Element tester_controls(const WorkbenchTexts& w) {
  Element s("section");
  s.attr("id", "virtual-tester");
  s.add("h2").text(w.tester);
  Element form("form");
  form.attr("id", "tester-controls").attr("class", "controls");
  Element& patterns = form.add("span");
  patterns.add(radio("pattern", "foucault", w.foucault, true));
  patterns.add(radio("pattern", "ronchi", w.ronchi, false));
  Element& knife = form.add("div");
  knife.attr("class", "knife");
  knife.add("span").attr("id", "knife-label").text(w.knife);
  knife.add("input")
      .attr("type", "range")
      .attr("id", "knife")
      .attr("name", "at")
      .attr("step", "any")
      .attr("list", "nulls")
      .attr("aria-labelledby", "knife-label");
  // Has an id but no `name`, so a form's data carries the knife's place once, as `at` from the
  // slider.
  knife.add("input")
      .attr("type", "number")
      .attr("id", "knife-number")
      .attr("step", "any")
      .attr("aria-labelledby", "knife-label");
  knife.add("span").attr("id", "knife-unit");
  // Empty here, as are the marks below; the places of the nulls are sent as `nulls` in the page's
  // state.
  form.add("datalist").attr("id", "nulls");
  form.add("ul").attr("id", "null-marks").attr("class", "marks");
  Element slit("input");
  slit.attr("type", "number").attr("name", "slit").attr("step", "any").attr("min", 0);
  form.add(label(w.slit, std::move(slit)));
  Element side("select");
  side.attr("name", "side");
  side.add("option").attr("value", "right").text(w.right);
  side.add("option").attr("value", "left").text(w.left);
  form.add(label(w.side, std::move(side)));
  Element lines("input");
  // The 100 lines, with inch as the first choice of `per`, match the defaults of TesterAsk, as
  // does right as the first side. A change to one needs the other.
  lines.attr("type", "number").attr("name", "lines").attr("value", 100).attr("min", 0.1);
  lines.attr("step", "any");
  form.add(label(w.lines, std::move(lines)));
  Element per("select");
  per.attr("name", "per");
  per.add("option").attr("value", "inch").text(w.per_inch);
  per.add("option").attr("value", "mm").text(w.per_mm);
  form.add(std::move(per));
  s.add(std::move(form));
  Element& pictures = s.add("div");
  pictures.attr("class", "pictures");
  for (const auto& [id, words] : {std::pair{"measured", w.measured}, {"target", w.target}}) {
    Element& f = pictures.add("figure");
    // The ids become "picture-measured" and "picture-target", after the two words `mirror`
    // accepts. The 512 must follow kWorkbenchPicturePx, the side tester_png() draws, or the
    // browser would scale the pictures.
    f.add("img")
        .attr("id", std::string("picture-") + id)
        .attr("width", 512)
        .attr("height", 512)
        .attr("alt", words);
    f.add("figcaption").text(words);
  }
  return s;
}

Element set_form(const WorkbenchTexts& w) {
  Element s("section");
  s.attr("id", "new-set");
  s.add("h2").text(w.new_set);
  Element form("form");
  form.attr("id", "readings").attr("class", "controls").attr("method", "post");
  form.attr("action", "/readings");
  // Stays empty because the number of zones depends on the mirror; the state gives it as `zones`.
  form.add("div").attr("id", "zone-fields");
  for (const auto& [name, words, hint] : {std::tuple{"date", w.date, w.date_hint},
                                          {"session", w.set_session, w.session_hint},
                                          {"angle", w.angle, std::string_view()}}) {
    Element input("input");
    // Plain text rather than a number or date field, so that what is typed reaches the checks as
    // typed: an angle of "1,5" is read there as 1.5, and an empty date means now.
    input.attr("name", name).attr("type", "text");
    if (!hint.empty()) input.attr("placeholder", hint);
    Element l = label(words, std::move(input));
    // `data-for` holds the same name that SetAnswer gives in `field`, which lets a refusal be
    // shown beside its own input.
    l.add("span").attr("class", "field-message").attr("data-for", name);
    form.add(std::move(l));
  }
  Element& rezeroed = form.add("label");
  // A browser sends a checkbox only when it is ticked, so an unticked one is absent from the
  // request rather than "false".
  rezeroed.add("input").attr("type", "checkbox").attr("name", "rezeroed").attr("value", "true");
  rezeroed.add("span").text(w.rezeroed);
  form.add("button").attr("type", "submit").text(w.add);
  form.add("p").attr("id", "form-message").attr("role", "status");
  s.add(std::move(form));
  return s;
}

// Gathers what the page's script needs as data. The analysis is in millimetres, so each length is
// multiplied by `per_mm` on its way out, to be in the unit that `unit` names.
nlohmann::json state_of(const Report& r, double offset_mm, const std::string& fault,
                        std::uint64_t generation, const std::string& session, bool journal,
                        const WorkbenchTexts& w) {
  const bool inches = r.notebook.units == notebook::Units::in;
  const double per_mm = inches ? 1 / notebook::kMmPerInch : 1.0;
  nlohmann::json state;
  state["generation"] = generation;
  state["fault"] = fault;
  state["unit"] = inches ? "in" : "mm";
  state["decimals"] = inches ? 4 : 3;
  state["session"] = session;
  state["journal"] = journal;
  state["sessions"] = nlohmann::json::array();
  for (const analysis::Session& s : r.notebook.sessions) state["sessions"].push_back(s.name);
  state["zones"] = r.notebook.mirror.zones_mm.size();
  state["nulls"] = nlohmann::json::array();
  double low = 0;
  double high = 0;
  bool first = true;
  // The first value sets both ends, so the starting zeros do not count: readings from 12 to 14
  // give 12 to 14, not 0 to 14.
  const auto reach = [&](double mm) {
    low = first ? mm : std::min(low, mm);
    high = first ? mm : std::max(high, mm);
    first = false;
  };
  for (const analysis::ZoneResult& z : r.analysis.zones) {
    state["nulls"].push_back(z.reading_mm * per_mm);
    reach(z.reading_mm);
  }
  // The Ronchi bands of the report's pictures, either side of the centre's
  // focus, are within reach too.
  for (const TesterPair& pair : tester_pairs(r.notebook.mirror, r.analysis)) {
    reach(pair.measured_mm);
  }
  // A tenth of the span on either side: 1 to 3 mm gives a margin of 0.2 and a range of 0.8 to 3.2.
  // The floor of 0.01 mm keeps the slider's range from shrinking to a point when the values are
  // all equal, as with a single zone.
  const double margin = std::max((high - low) * 0.1, 0.01);
  state["range"] = {(low - margin) * per_mm, (high + margin) * per_mm};
  state["offset"] = offset_mm * per_mm;
  // The width is fixed in millimetres and converted, so a notebook in inches gets the same slit,
  // about 0.002 in.
  state["slit"] = 0.05 * per_mm;
  // Each inner pair begins with a string, which makes the JSON library build an object and not a
  // list of lists.
  state["texts"] = {{"zone", w.zone},       {"null_of_zone", w.null_of_zone},
                    {"latest", w.latest},   {"all_sets", w.all_sets},
                    {"added", w.added},     {"sending", w.sending},
                    {"stopped", w.stopped}, {"refused", w.refused},
                    {"knife", w.knife},     {"grating", w.grating}};
  return state;
}

}  // namespace

// Cuts the finished report at its head and body tags and puts the pieces back with the workbench's
// parts between them. The search is for the exact text, so a `body` tag with an attribute would
// not be found, and the page would be refused with a logic_error.
std::string workbench_page(const std::string& report_html, const Report& report, double offset_mm,
                           const std::string& fault, std::uint64_t generation,
                           const std::string& session, bool journal, Language language) {
  const WorkbenchTexts& w = workbench_texts(language);
  const std::size_t head_end = report_html.find("</head>");
  const std::size_t body_start = report_html.find("<body>");
  const std::size_t body_end = report_html.rfind("</body>");
  if (head_end == std::string::npos || body_start == std::string::npos ||
      body_end == std::string::npos || body_end < body_start) {
    throw std::logic_error("the report's document has no head and body");
  }
  Element workbench("div");
  workbench.attr("id", "workbench");
  workbench.add("h1").text(w.title);
  workbench.add("p").attr("id", "connection").attr("role", "alert").attr("hidden", "hidden");
  workbench.add(view_controls(w));
  workbench.add("p").attr("id", "view-message").attr("role", "status");
  Element& benches = workbench.add("div");
  benches.attr("class", "benches");
  benches.add(tester_controls(w));
  benches.add(set_form(w));

  Element top("div");  // the first children of #report
  // The figures shown are those of the last good read, so the notice and the reader's message go
  // above them. `pre` keeps the message's line breaks.
  if (!fault.empty()) {
    Element& message = top.add("div");
    message.attr("id", "reader-message").attr("role", "alert");
    message.add("p").text(w.stale);
    message.add("pre").text(fault);
  }
  // The state travels as one line of JSON in an attribute. File names or messages may hold bytes
  // that are not UTF-8; `replace` puts a substitute character for them, where the default handling
  // would throw and lose the whole page.
  top.add("div")
      .attr("id", "workbench-state")
      .attr("hidden", "hidden")
      .attr("data-state", state_of(report, offset_mm, fault, generation, session, journal, w)
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  std::string inner = top.write(Syntax::html);
  // The opening tag has 5 characters and the closing one 6, 11 together: "<div><p></p></div>" has
  // 18, and the 7 from position 5 are "<p></p>". This holds only while `top` itself has no
  // attributes.
  inner = inner.substr(5, inner.size() - 11);  // without <div> and </div>

  std::string page = report_html.substr(0, head_end);
  // Added at the end of the head, so the workbench's rules win over the report's where both weigh
  // the same. `defer` runs the script once the document is parsed and its elements exist.
  page +=
      "<link rel=\"stylesheet\" href=\"/workbench.css\">"
      "<script src=\"/workbench.js\" defer></script>";
  // The 6 is the length of "<body>": the piece runs through that tag, so the workbench becomes the
  // first thing in the body.
  page += report_html.substr(head_end, body_start + 6 - head_end);
  page += workbench.write(Syntax::html);
  // The controls stay outside this element, so the "stale" class marks only the report's figures
  // as older than the file.
  page += std::string("<div id=\"report\"") + (fault.empty() ? "" : " class=\"stale\"") + ">";
  page += inner;
  // The body's content alone, from after its opening tag to just before its closing one; the
  // closing tags follow once the wrapper is closed.
  page += report_html.substr(body_start + 6, body_end - body_start - 6);
  page += "</div>";
  page += report_html.substr(body_end);
  return page;
}

}  // namespace foucault::report
