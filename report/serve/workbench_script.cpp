// The workbench's script and style sheet. The script follows the server's
// events, replaces the report's sections that changed in place, asks the
// virtual tester's pictures one at a time (the latest position only), and
// sends the typed sets; it is served as a file of the server's own, the only
// script the page's policy lets run.
#include "report/serve/workbench_page.h"

namespace foucault::report {

namespace {

// Runs the live page from one JSON state and a few guarded requests. At the end the fill functions
// write the controls from that state, then listen opens the event stream. An event whose number
// differs from state.generation calls refresh, which fetches /view with the view form's fields and
// hands the #report element to syncReport. That merges the sections, reads the state again from
// #workbench-state, refills the controls and redraws the pictures. The first fill calls must stay
// below the declarations, because fillKnife uses place, a const set further down.
constexpr std::string_view kScript = R"JS('use strict';
(() => {
  const $ = (selector) => document.querySelector(selector);
  const view = $('#view');
  const tester = $('#tester-controls');
  const readings = $('#readings');
  const knife = $('#knife');
  const knifeNumber = $('#knife-number');
  let state = JSON.parse($('#workbench-state').dataset.state);
  let texts = state.texts;
  let placed = false;

  const connection = (ok) => {
    const line = $('#connection');
    line.textContent = ok ? '' : texts.stopped;
    line.hidden = ok;
  };

  const viewQuery = () => {
    const query = new URLSearchParams();
    for (const field of view.elements) {
      if (field.name && field.value !== '') query.set(field.name, field.value);
    }
    return query;
  };

  const option = (select, value, words) => {
    const o = document.createElement('option');
    o.value = value;
    o.textContent = words;
    select.appendChild(o);
  };

  const fillSessions = () => {
    const select = view.elements.session;
    const keep = select.value;
    select.replaceChildren();
    option(select, '', texts.latest);
    option(select, 'all', texts.all_sets);
    for (const name of state.sessions) option(select, name, name);
    select.value = keep;
    if (select.value !== keep) select.value = '';
  };

  const fillZones = () => {
    // A journal's line holds the moment it is typed and the readings alone.
    for (const name of ['date', 'session', 'angle', 'rezeroed']) {
      readings.elements[name].closest('label').hidden = state.journal;
    }
    const fields = $('#zone-fields');
    const typed = Array.from(fields.querySelectorAll('input'), (input) => input.value);
    if (typed.length === state.zones) return;
    fields.replaceChildren();
    for (let i = 1; i <= state.zones; ++i) {
      const label = document.createElement('label');
      const words = document.createElement('span');
      words.textContent = texts.zone.replace('{}', i) + ' (' + state.unit + ')';
      const input = document.createElement('input');
      input.name = 'zone' + i;
      input.type = 'text';
      input.inputMode = 'decimal';
      input.value = typed[i - 1] || '';
      const message = document.createElement('span');
      message.className = 'field-message';
      message.dataset.for = input.name;
      label.append(words, input, message);
      fields.appendChild(label);
    }
  };

  const fillKnife = () => {
    const [low, high] = state.range;
    const step = Math.pow(10, -state.decimals);
    for (const field of [knife, knifeNumber]) {
      field.min = low.toFixed(state.decimals);
      field.max = high.toFixed(state.decimals);
      field.step = step;
    }
    const marks = $('#nulls');
    const list = $('#null-marks');
    marks.replaceChildren();
    list.replaceChildren();
    state.nulls.forEach((at, i) => {
      option(marks, at.toFixed(state.decimals), '');
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = texts.null_of_zone.replace('{}', i + 1) + ': ' +
          at.toFixed(state.decimals) + ' ' + state.unit;
      button.addEventListener('click', () => place(at));
      item.appendChild(button);
      list.appendChild(item);
    });
    $('#knife-unit').textContent = state.unit;
    if (!placed && state.nulls.length > 0) {
      placed = true;
      tester.elements.slit.value = state.slit.toFixed(state.decimals);
      place(state.nulls[Math.floor(state.nulls.length * 0.7)], false);
    }
  };

  // The virtual tester's pictures: one request at a time for each, and
  // only the position last asked once it returns.
  const pictures = {measured: {busy: false}, target: {busy: false}};
  const testerQuery = (which) => {
    const query = viewQuery();
    for (const field of tester.elements) {
      if (!field.name || (field.type === 'radio' && !field.checked)) continue;
      query.set(field.name, field.value);
    }
    query.set('mirror', which);
    query.set('version', state.generation);
    return query.toString();
  };
  const pump = async (which) => {
    const picture = pictures[which];
    if (picture.busy || picture.wanted === picture.shown) return;
    picture.busy = true;
    const asked = picture.wanted;
    try {
      const answer = await fetch('/tester.png?' + asked, {cache: 'no-store'});
      if (answer.ok) {
        const image = $('#picture-' + which);
        const old = image.src;
        image.src = URL.createObjectURL(await answer.blob());
        await image.decode().catch(() => {});
        if (old.startsWith('blob:')) URL.revokeObjectURL(old);
        image.dataset.shown = asked;
      }
    } catch (error) {
      connection(false);
    }
    picture.shown = asked;
    picture.busy = false;
    pump(which);
  };
  const drawPictures = () => {
    const ronchi = tester.elements.pattern.value === 'ronchi';
    $('#knife-label').textContent = ronchi ? texts.grating : texts.knife;
    for (const which of Object.keys(pictures)) {
      pictures[which].wanted = testerQuery(which);
      pump(which);
    }
  };
  const place = (at, draw = true) => {
    knife.value = at;
    knifeNumber.value = Number(at).toFixed(state.decimals);
    if (draw) drawPictures();
  };
  knife.addEventListener('input', () => {
    knifeNumber.value = Number(knife.value).toFixed(state.decimals);
    drawPictures();
  });
  knifeNumber.addEventListener('input', () => {
    if (knifeNumber.value === '' || !Number.isFinite(Number(knifeNumber.value))) return;
    knife.value = knifeNumber.value;
    drawPictures();
  });
  tester.addEventListener('change', drawPictures);
  tester.addEventListener('submit', (event) => event.preventDefault());

  // The report: its sections that changed replaced in place, the others
  // left as they are, so that nothing flickers and the page stays where
  // it is scrolled.
  const key = (element) => element.id || element.tagName;
  const syncReport = (fresh) => {
    const old = $('#report');
    old.className = fresh.className;
    const kept = new Map(Array.from(old.children, (element) => [key(element), element]));
    const nodes = [];
    for (const child of Array.from(fresh.children)) {
      const same = kept.get(key(child));
      kept.delete(key(child));
      if (same && same.isEqualNode(child)) {
        nodes.push(same);
        continue;
      }
      const element = document.adoptNode(child);
      if (same) same.replaceWith(element);
      nodes.push(element);
    }
    for (const element of kept.values()) element.remove();
    nodes.forEach((element, i) => {
      if (old.children[i] !== element) old.insertBefore(element, old.children[i] || null);
    });
    state = JSON.parse($('#workbench-state').dataset.state);
    texts = state.texts;
    fillSessions();
    fillZones();
    fillKnife();
    drawPictures();
    document.body.dataset.version = state.generation;
  };
  let refreshing = false;
  let again = false;
  const refresh = async () => {
    if (refreshing) {
      again = true;
      return;
    }
    refreshing = true;
    do {
      again = false;
      let answer;
      let text;
      try {
        answer = await fetch('/view?' + viewQuery(), {cache: 'no-store'});
        text = await answer.text();
      } catch (error) {
        connection(false);
        continue;
      }
      $('#view-message').textContent = answer.ok ? '' : text;
      if (answer.ok) {
        syncReport(new DOMParser().parseFromString(text, 'text/html').getElementById('report'));
      }
    } while (again);
    refreshing = false;
  };
  view.addEventListener('change', refresh);
  view.addEventListener('submit', (event) => {
    event.preventDefault();
    refresh();
  });

  // The sets typed: nothing in the form is cleared until the server says
  // the set is in the notebook.
  readings.addEventListener('submit', async (event) => {
    event.preventDefault();
    for (const message of readings.querySelectorAll('.field-message')) message.textContent = '';
    for (const input of readings.querySelectorAll('input')) input.removeAttribute('aria-invalid');
    const said = $('#form-message');
    said.textContent = texts.sending;
    try {
      const answer = await fetch('/readings', {method: 'POST', body: new URLSearchParams(new FormData(readings))});
      const reply = await answer.json();
      if (reply.added) {
        for (const input of readings.querySelectorAll('#zone-fields input')) input.value = '';
        readings.elements.date.value = '';
        said.textContent = texts.added;
        refresh();
        return;
      }
      const beside = reply.field && readings.querySelector('.field-message[data-for="' + reply.field + '"]');
      said.textContent = texts.refused + (beside ? '' : ' ' + reply.message);
      if (beside) {
        beside.textContent = reply.message;
        readings.elements[reply.field].setAttribute('aria-invalid', 'true');
      }
    } catch (error) {
      said.textContent = texts.stopped;
      connection(false);
    }
  });

  const listen = () => {
    const events = new EventSource('/events');
    events.onopen = () => connection(true);
    events.onmessage = (event) => {
      connection(true);
      if (Number(event.data) !== state.generation) refresh();
    };
    events.onerror = () => connection(false);
  };

  fillSessions();
  fillZones();
  fillKnife();
  drawPictures();
  listen();
  document.body.dataset.version = state.generation;
})();
)JS";

// Several rules rest on what the script does. #view needs its white background and z-index because
// it sticks to the top while the report scrolls beneath it. #view-message disappears once the
// script empties its text, and #form-message keeps its height so that the form does not jump. The
// stale class reaches #report through syncReport, which copies the fresh class name. The aspect
// ratio holds a square for a picture not yet loaded. With 16px type the benches stand side by side
// from 712px, two columns of 340 and a gap of 32, and stack below that.
constexpr std::string_view kStyle = R"CSS(
@media screen and (min-width:1250px){body{max-width:1400px}}
#workbench h1{font-size:1.2em;color:#555}
.controls{display:flex;flex-wrap:wrap;gap:.4em 1.2em;align-items:center;margin:.4em 0}
.controls label{display:inline-flex;gap:.35em;align-items:center}
.controls input[type=number],.controls input[type=text]{width:7em}
#view{position:sticky;top:0;background:#fff;z-index:1;padding:.3em 0;border-bottom:1px solid #ccc}
.benches{display:grid;grid-template-columns:repeat(auto-fit,minmax(340px,1fr));gap:0 2em}
.knife{display:flex;gap:.5em;align-items:center;width:100%}
.knife input[type=range]{flex:1}
ul.marks{list-style:none;padding:0;margin:0;display:flex;flex-wrap:wrap;gap:.3em}
ul.marks button{font-size:.8em}
.pictures{display:grid;grid-template-columns:1fr 1fr;gap:.5em}
.pictures figure{margin:0;text-align:center}
.pictures img{display:block;width:100%;height:auto;background:#000;aspect-ratio:1}
#zone-fields{display:flex;flex-wrap:wrap;gap:.4em 1.2em}
.field-message{color:#b71c1c;font-size:.85em}
#form-message{min-height:1.4em}
#view-message:empty{display:none}
#connection{background:#fff3e0;border:1px solid #e65100;padding:.4em .6em}
#reader-message{background:#ffebee;border:1px solid #b71c1c;padding:.4em .6em;margin:1em 0}
#reader-message pre{white-space:pre-wrap;margin:.3em 0}
#report.stale section{opacity:.65}
)CSS";

}  // namespace

// Returns a view of a constant with static storage, so it stays valid for the whole run and costs
// no copy. The text sits in a raw literal closed by a parenthesis, JS and a quote, a sequence the
// script itself must therefore not contain; backslashes and quotes in it need no escaping.
std::string_view workbench_script() { return kScript; }
// Has the same lifetime as the script's view. The selectors name ids and classes that the script
// also looks up or creates, such as zone-fields and field-message, so a rename has to be made in
// both constants and in the page's markup.
std::string_view workbench_style() { return kStyle; }

}  // namespace foucault::report
