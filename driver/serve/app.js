// The playground's page: the grammar and the text in two editors (a text area over a layer that
// marks spans), and on every change, after a pause, the server's compile and parse shown as the
// messages, the errors, the tree and the state machine.
'use strict';

const $ = (id) => document.getElementById(id);
const files = { grammar: '', text: '' };
let runs = 0;        // results shown so far (the page's tests wait on it)
let inFlight = false;
let again = false;   // a change came while a request was out
let timer = 0;
let pictureUrl = '';
let selected = null; // the selected tree node's span, {from, to}

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// An editor: a text area and, under it, a layer with the same text in which marks are drawn.
function editor(id) {
  const ed = { ta: $(id), pre: $(id + '-marks'), marks: {} };
  ed.ta.addEventListener('scroll', () => {
    ed.pre.scrollTop = ed.ta.scrollTop;
    ed.pre.scrollLeft = ed.ta.scrollLeft;
  });
  return ed;
}
const G = editor('grammar');
const T = editor('text');

// Draws the marks of an editor: named groups of {from, to, cls} in UTF-16 offsets; a mark with
// from == to is a caret between two characters.
function drawMarks(ed) {
  const text = ed.ta.value;
  const all = [].concat(...Object.values(ed.marks)).map((m) => ({
    from: Math.max(0, Math.min(m.from, text.length)),
    to: Math.max(0, Math.min(m.to, text.length)),
    cls: m.cls,
  }));
  const cuts = new Set([0, text.length]);
  for (const m of all) { cuts.add(m.from); cuts.add(m.to); }
  const points = [...cuts].sort((a, b) => a - b);
  const out = document.createDocumentFragment();
  for (let i = 0; i < points.length; i++) {
    const at = points[i];
    for (const m of all) if (m.from === at && m.to === at) out.append(el('mark', 'caret'));
    if (i + 1 === points.length) break;
    const next = points[i + 1];
    const piece = text.slice(at, next);
    const cls = all.filter((m) => m.from <= at && m.to >= next && m.from < m.to).map((m) => m.cls);
    if (cls.length === 0) out.append(piece);
    else out.append(el('mark', cls.join(' '), piece));
  }
  out.append('\n ');
  ed.pre.replaceChildren(out);
  ed.pre.scrollTop = ed.ta.scrollTop;
  ed.pre.scrollLeft = ed.ta.scrollLeft;
}

function lineStart(text, line) {
  let at = 0;
  for (let l = 1; l < line; l++) {
    const nl = text.indexOf('\n', at);
    if (nl < 0) return text.length;
    at = nl + 1;
  }
  return at;
}

// Puts the cursor of an editor at `at` and scrolls it into view.
function place(ed, at) {
  const lines = ed.ta.value.slice(0, at).split('\n').length;
  const height = parseFloat(getComputedStyle(ed.ta).lineHeight) || 17;
  ed.ta.focus();
  ed.ta.setSelectionRange(at, at);
  ed.ta.scrollTop = Math.max(0, (lines - 3) * height);
}

function setStatus(text, bad) {
  $('status').textContent = text;
  $('status').classList.toggle('bad', !!bad);
}

function showMessages(list) {
  const ul = $('messages');
  ul.replaceChildren();
  const text = G.ta.value;
  G.marks.lines = [];
  for (const m of list) {
    const li = el('li', m.severity);
    li.append(el('span', 'where', m.line > 0 ? 'line ' + m.line : 'grammar'), m.message);
    if (m.line > 0) {
      const from = lineStart(text, m.line);
      let to = text.indexOf('\n', from);
      if (to < 0) to = text.length;
      if (m.severity === 'error') G.marks.lines.push({ from, to, cls: 'line' });
      li.title = 'Go to line ' + m.line;
      li.addEventListener('click', () => place(G, from));
    }
    ul.append(li);
  }
  drawMarks(G);
}

// The errors of the text: a list of {line, column, message, from, to}, each marked in place.
function showErrors(list) {
  const ul = $('errors');
  ul.replaceChildren();
  T.marks.errors = [];
  for (const e of list) {
    T.marks.errors.push({ from: e.from, to: e.to, cls: e.from < e.to ? 'err' : 'caret' });
    const li = el('li', 'error');
    li.append(el('span', 'where', e.line + ':' + e.column), e.message);
    li.addEventListener('click', () => place(T, e.from));
    ul.append(li);
  }
}

function markSpan(span) {
  T.marks.span = span ? [{ from: span.from, to: span.to, cls: 'span' }] : [];
  drawMarks(T);
}

// The tree: a list in pre-order of {depth, name, text, line, column, from, to}, shown as an
// outline whose inner nodes fold.
function showTree(nodes, note) {
  const root = $('tree');
  root.replaceChildren();
  $('tree-note').textContent = note || '';
  selected = null;
  const open = nodes.length <= 3000;
  const at = [root];
  nodes.forEach((n, i) => {
    const label = el('span', 'node');
    label.append(el('span', 'name', n.name));
    if (n.text !== undefined) label.append(el('span', 'val', JSON.stringify(n.text)));
    label.append(el('span', 'pos', n.line + ':' + n.column));
    const span = { from: n.from, to: n.to };
    label.addEventListener('mouseenter', () => markSpan(span));
    label.addEventListener('mouseleave', () => markSpan(selected));
    label.addEventListener('click', (ev) => {
      ev.preventDefault();
      for (const s of root.querySelectorAll('.node.sel')) s.classList.remove('sel');
      label.classList.add('sel');
      selected = span;
      markSpan(span);
    });
    const parent = at[Math.min(n.depth, at.length - 1)];
    const inner = i + 1 < nodes.length && nodes[i + 1].depth > n.depth;
    if (inner) {
      const d = el('details');
      d.open = open || n.depth < 3;
      const s = el('summary');
      s.append(label);
      d.append(s);
      parent.append(d);
      at.length = n.depth + 1;
      at.push(d);
    } else {
      const leaf = el('div', 'leaf');
      leaf.append(label);
      parent.append(leaf);
    }
  });
}

function showMachine(r) {
  if (pictureUrl) URL.revokeObjectURL(pictureUrl);
  pictureUrl = '';
  const img = $('machine');
  if (r.picture) {
    // As an image, the picture's own content can run nothing.
    pictureUrl = URL.createObjectURL(new Blob([r.picture], { type: 'image/svg+xml' }));
    img.src = pictureUrl;
    img.hidden = false;
    $('machine-note').textContent = r.states + ' states (a click on the picture shows it at full size)';
  } else {
    img.hidden = true;
    img.removeAttribute('src');
    $('machine-note').textContent = r.picture_note || 'No state machine.';
  }
}

function show(r) {
  T.marks.span = [];
  if (r.failed) {
    setStatus(r.failed, true);
    showMessages([{ line: 0, severity: 'error', message: r.failed }]);
    showErrors([]);
    showTree([], 'No tree: ' + r.failed);
    showMachine({ picture_note: 'No state machine: ' + r.failed });
  } else {
    const msgs = r.messages || [];
    const severe = msgs.filter((m) => m.severity === 'error').length;
    showMessages(msgs);
    showErrors(r.errors || []);
    showMachine(r);
    if (!r.compiled) {
      setStatus('The grammar has ' + severe + ' severe error' + (severe === 1 ? '' : 's'), true);
      showTree([], 'No tree: the grammar does not compile.');
    } else if (!r.parsed) {
      const n = (r.errors || []).length;
      setStatus('Compiled (' + r.states + ' states); the text has ' + n + ' error' + (n === 1 ? '' : 's'), true);
      showTree([], 'No tree: the text does not fit the grammar.');
    } else {
      setStatus('Compiled (' + r.states + ' states); the text parses', false);
      showTree(r.tree || [], r.tree_note);
    }
  }
  drawMarks(T);
  document.body.dataset.runs = String(++runs);
}

async function post(path, body) {
  const res = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  let data;
  try { data = await res.json(); } catch (e) { data = { failed: 'The server answered ' + res.status + '.' }; }
  return data;
}

async function run() {
  if (inFlight) { again = true; return; }
  inFlight = true;
  setStatus('Compiling…', false);
  try {
    show(await post('/api/run', { grammar: G.ta.value, text: T.ta.value }));
  } catch (e) {
    show({ failed: 'The server cannot be reached (' + e.message + ').' });
  }
  inFlight = false;
  if (again) { again = false; run(); }
}

function changed(ed) {
  drawMarks(ed);
  clearTimeout(timer);
  timer = setTimeout(run, 300);
}

async function save() {
  const body = {};
  if (files.grammar) body.grammar = G.ta.value;
  if (files.text) body.text = T.ta.value;
  try {
    const r = await post('/api/save', body);
    if (r.failed && r.failed.length) setStatus('Not saved: ' + r.failed.join('; '), true);
    else setStatus('Saved ' + r.saved.join(', '), false);
  } catch (e) {
    setStatus('Not saved: the server cannot be reached (' + e.message + ')', true);
  }
}

function tab(showTreeView) {
  $('tree-view').hidden = !showTreeView;
  $('machine-view').hidden = showTreeView;
  $('show-tree').classList.toggle('on', showTreeView);
  $('show-machine').classList.toggle('on', !showTreeView);
}

async function start() {
  G.ta.addEventListener('input', () => changed(G));
  T.ta.addEventListener('input', () => changed(T));
  $('save').addEventListener('click', save);
  $('show-tree').addEventListener('click', () => tab(true));
  $('show-machine').addEventListener('click', () => tab(false));
  $('machine').addEventListener('click', () => $('machine').classList.toggle('full'));
  document.addEventListener('keydown', (ev) => {
    if ((ev.ctrlKey || ev.metaKey) && ev.key === 's') { ev.preventDefault(); if (!$('save').disabled) save(); }
  });
  try {
    const s = await (await fetch('/api/start')).json();
    if (s.failed) { setStatus(s.failed, true); return; }
    files.grammar = s.grammar_file;
    files.text = s.text_file;
    G.ta.value = s.grammar;
    T.ta.value = s.text;
    const named = [s.grammar_file, s.text_file].filter((f) => f);
    $('files').textContent = named.join(' · ');
    $('save').disabled = named.length === 0;
    drawMarks(G);
    drawMarks(T);
    run();
  } catch (e) {
    setStatus('The server cannot be reached (' + e.message + ').', true);
  }
}

start();
