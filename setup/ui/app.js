// The setup wizard: welcome, location, install and done, driven by the setup's
// commands and its install-step event.
'use strict';
(() => {
  const ORDER = ['welcome', 'location', 'install', 'done'];
  const GOALS = { 1: 14, 2: 86, 3: 94, 4: 98 };
  const LOG = { 1: 'unpacking setup payload', 2: 'installing Quillary', 3: 'creating shortcuts', 4: 'finishing up' };
  const SVG = 'http://www.w3.org/2000/svg';

  const bridge = window.setupBridge;
  const api = {
    info: () => bridge.invoke('info'),
    freeSpace: (dir) => bridge.invoke('free_space', { dir }),
    pickDir: (current) => bridge.invoke('pick_dir', { current }),
    install: (dir, desktop, startup) => bridge.invoke('install', { dir, desktop, startup }),
    launch: (exe) => bridge.invoke('launch', { exe }),
    onStep: (fn) => bridge.listen('install-step', (e) => fn(e.payload.step)),
    minimize: () => bridge.invoke('plugin:window|minimize'),
    close: () => bridge.invoke('plugin:window|close'),
    startDragging: () => bridge.invoke('plugin:window|start_dragging'),
    toggleMaximize: () => bridge.invoke('plugin:window|internal_toggle_maximize'),
  };

  const $ = (id) => document.getElementById(id);
  let info = null;
  let exe = null;
  let busy = false;
  let pct = 0;
  let goal = 0;
  let ticker = null;

  // Sizes in decimal units: "—" for nothing, GB from a billion bytes, else whole MB.
  function bytes(n) {
    if (n === undefined || n === null || n === 0 || Number.isNaN(n)) return '—';
    if (n >= 1e9) return (n / 1e9).toFixed(n >= 1e11 ? 0 : 1) + ' GB';
    return Math.max(1, Math.round(n / 1e6)) + ' MB';
  }

  // A long folder keeps its end, where the folder's own name is.
  function shortFolder(folder) {
    const chars = Array.from(folder);
    return chars.length <= 30 ? folder : '…' + chars.slice(-29).join('');
  }

  const installed = () => !!(info && typeof info.installed === 'string' && info.installed !== '');

  // Text with bold parts, built as nodes: values from the install record never go in as mark-up.
  function setRich(el, parts) {
    el.textContent = '';
    for (const [text, bold] of parts) {
      if (bold) {
        const b = document.createElement('b');
        b.textContent = text;
        el.appendChild(b);
      } else {
        el.appendChild(document.createTextNode(text));
      }
    }
  }

  // focus: false when the caller places the focus itself.
  function show(name, focus = true) {
    for (const page of document.querySelectorAll('.page')) page.hidden = page.dataset.page !== name;
    const at = ORDER.indexOf(name);
    for (const item of document.querySelectorAll('.steps li')) {
      const i = ORDER.indexOf(item.dataset.step);
      item.classList.toggle('active', i === at);
      item.classList.toggle('done', i < at);
      if (i === at) item.setAttribute('aria-current', 'step');
      else item.removeAttribute('aria-current');
    }
    const page = document.querySelector(`.page[data-page="${name}"]`);
    const primary = page && page.querySelector('.btn.primary');
    if (focus && primary && isDisplayed(primary)) setTimeout(() => primary.focus(), 50);
  }

  function isDisplayed(el) {
    for (let e = el; e && e !== document.body; e = e.parentElement) if (e.hidden) return false;
    return true;
  }

  async function refreshSpace() {
    let free = null;
    try {
      free = await api.freeSpace($('dir').value);
    } catch {
      free = null;
    }
    const el = $('free');
    el.textContent = bytes(free);
    el.classList.toggle('low', free !== null && free !== undefined && info && free < 2 * info.size);
  }

  function log(line, ok) {
    const row = document.createElement('div');
    const mark = document.createElement('span');
    mark.className = 'ok';
    mark.textContent = '>';
    row.appendChild(mark);
    row.appendChild(document.createTextNode(' ' + line));
    appendEnd(row, ok);
    $('log').appendChild(row);
    row.scrollIntoView({ block: 'end' });
  }

  function appendEnd(row, ok) {
    if (ok) {
      row.appendChild(document.createTextNode(' '));
      const done = document.createElement('span');
      done.className = 'ok';
      done.textContent = 'ok';
      row.appendChild(done);
    } else {
      const pending = document.createElement('span');
      pending.className = 'pending';
      pending.textContent = '…';
      row.appendChild(pending);
    }
  }

  function lastLogOk() {
    const row = $('log').lastElementChild;
    const pending = row && row.lastElementChild;
    if (!pending || !pending.classList.contains('pending')) return;
    pending.remove();
    appendEnd(row, true);
  }

  function setProgress(value) {
    $('fill').style.width = value + '%';
    $('pct').textContent = Math.floor(value) + '%';
    document.querySelector('.track').setAttribute('aria-valuenow', String(Math.floor(value)));
  }

  function tick() {
    const speed = goal === 86 ? 0.035 : 0.18;
    pct = Math.min(goal, pct + Math.max(0.15, (goal - pct) * speed));
    setProgress(pct);
  }

  function tasks() {
    return Array.from(document.querySelectorAll('#tasks li'));
  }

  function onStep(s) {
    goal = GOALS[s];
    for (const task of tasks()) {
      const n = Number(task.dataset.task);
      task.classList.toggle('done', n < s);
      task.classList.toggle('active', n === s);
    }
    lastLogOk();
    log(LOG[s], false);
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // Whether the install's entry is on the desktop now, as the host finds it: the
  // box may be ticked with no desktop folder to put it in, or a file of the user's
  // own in its place. Nothing is claimed when the host cannot tell.
  async function desktopEntryMade() {
    try {
      return (await api.info()).desktop === true;
    } catch {
      return false;
    }
  }

  async function runInstall() {
    if (busy) return;
    const folder = $('dir').value.trim();
    if (!folder) {
      show('location', false);
      $('dir').focus();
      return;
    }
    busy = true;
    $('close').disabled = true;
    pct = 0;
    goal = 0;
    setProgress(0);
    $('log').textContent = '';
    for (const task of tasks()) task.className = '';
    $('error').hidden = true;
    $('error-actions').hidden = true;
    const update = installed();
    $('install-title').textContent = update ? 'Updating' : 'Installing';
    log('target ' + shortFolder(folder), true);
    show('install');
    ticker = setInterval(tick, 40);
    const desktop = $('opt-desktop').checked;
    const startup = $('opt-startup').checked;
    try {
      exe = await api.install(folder, desktop, startup);
      goal = 100;
      for (const task of tasks()) {
        task.classList.remove('active');
        task.classList.add('done');
      }
      lastLogOk();
      log(`Quillary ${info.version} ready`, true);
      await sleep(900);
      if (update) {
        $('done-title').textContent = 'Update complete';
        $('done-sub').textContent = `Quillary is now on version ${info.version}. Your journal, accounts and settings are untouched.`;
      } else {
        $('done-title').textContent = 'Installation complete';
        const where = (await desktopEntryMade()) ? 'on your desktop and ' : '';
        $('done-sub').textContent = `Quillary is ready. You'll find it ${where}in your applications menu.`;
      }
      show('done');
    } catch (e) {
      $('error-text').textContent = typeof e === 'string' ? e : String((e && e.message) || e);
      $('error').hidden = false;
      $('error-actions').hidden = false;
      for (const task of tasks()) task.classList.remove('active');
      const retry = $('retry');
      setTimeout(() => retry.focus(), 50);
    } finally {
      clearInterval(ticker);
      ticker = null;
      busy = false;
      $('close').disabled = false;
    }
  }

  function displayedPage() {
    return document.querySelector('.page:not([hidden])');
  }

  function onKey(e) {
    if (e.key !== 'Enter') return;
    if (e.target instanceof HTMLElement && e.target.closest('button')) return;  // the button's own activation
    const page = displayedPage();
    if (!page) return;
    let target = null;
    for (const footer of page.querySelectorAll('.actions')) {
      if (footer.hidden) continue;
      target = footer.querySelector('.btn.primary');
      if (target) break;
    }
    if (!target && page.dataset.page === 'done') target = page.querySelector('.done-actions .btn.primary');
    if (target && !target.disabled) {
      e.preventDefault();
      target.click();
    }
  }

  function drawChart() {
    const svg = $('chart');
    const W = 360, H = 170, N = 44;
    let seed = 11;
    const draw = () => {
      seed = (seed * 16807) % 2147483647;
      return seed / 2147483647;
    };
    const candles = [];
    let close = 100;
    for (let i = 0; i < N; i++) {
      const open = close;
      close = open + (draw() - 0.43) * 6;
      const high = Math.max(open, close) + draw() * 2.6;
      const low = Math.min(open, close) - draw() * 2.6;
      candles.push({ open, close, high, low });
    }
    const top = Math.max(...candles.map((c) => c.high)) + 4;
    const bottom = Math.min(...candles.map((c) => c.low)) - 2;
    const y = (v) => ((top - v) / (top - bottom)) * H;
    const el = (name, attrs) => {
      const node = document.createElementNS(SVG, name);
      for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v));
      svg.appendChild(node);
      return node;
    };
    for (const q of [0.25, 0.5, 0.75])
      el('line', { x1: 0, x2: W, y1: H * q, y2: H * q, stroke: 'rgba(255,255,255,0.05)', 'stroke-width': 1 });
    const level = (value, colour, label) => {
      el('line', { x1: 0, x2: W, y1: y(value), y2: y(value), stroke: colour, 'stroke-width': 0.8, 'stroke-dasharray': '4 4', opacity: 0.8 });
      const t = el('text', { x: W - 4, y: y(value) - 3, fill: colour, 'font-size': 8, 'font-family': 'JetBrains Mono', 'text-anchor': 'end' });
      t.textContent = label;
    };
    const last = candles[candles.length - 1].close;
    level(top - 4 + 1.5, '#fcee0a', 'TP');
    level(last - 6, '#ff003c', 'SL');
    const slot = W / N;
    candles.forEach((c, i) => {
      const x = slot * i + slot / 2;
      const up = c.close >= c.open;
      const colour = up ? '#fcee0a' : '#ff003c';
      el('line', { x1: x, x2: x, y1: y(c.high), y2: y(c.low), stroke: colour, 'stroke-width': 0.8, opacity: up ? 0.9 : 0.7 });
      const bodyTop = y(Math.max(c.open, c.close));
      const height = Math.max(1, Math.abs(y(c.open) - y(c.close)));
      el('rect', { x: x - (slot * 0.64) / 2, y: bodyTop, width: slot * 0.64, height, fill: colour, opacity: up ? 0.95 : 0.7 });
    });
    el('line', { x1: 0, x2: W, y1: y(last), y2: y(last), stroke: '#ffffff', 'stroke-width': 0.5, opacity: 0.35 });
  }

  function wire() {
    $('to-location').addEventListener('click', () => show('location'));
    $('back-welcome').addEventListener('click', () => show('welcome'));
    $('back-location').addEventListener('click', () => show('location'));
    $('do-install').addEventListener('click', runInstall);
    $('retry').addEventListener('click', runInstall);
    $('browse').addEventListener('click', async () => {
      let picked = null;
      try {
        picked = await api.pickDir($('dir').value);
      } catch {
        picked = null;
      }
      if (typeof picked === 'string' && picked) {
        $('dir').value = picked;
        refreshSpace();
      }
    });
    $('dir').addEventListener('change', refreshSpace);
    $('launch').addEventListener('click', async () => {
      try {
        await api.launch(exe);
      } catch {
        /* the window closes all the same */
      }
      api.close();
    });
    $('finish').addEventListener('click', () => api.close());
    $('min').addEventListener('click', () => api.minimize());
    $('close').addEventListener('click', () => {
      if (!busy) api.close();
    });
    document.addEventListener('keydown', onKey);
    document.addEventListener('contextmenu', (e) => e.preventDefault());
    const bar = $('bar');
    bar.addEventListener('mousedown', (e) => {
      if (e.target !== bar || e.button !== 0) return;
      if (e.detail === 2) api.toggleMaximize();
      else api.startDragging();
    });
  }

  async function init() {
    drawChart();
    api.onStep(onStep);
    info = await api.info();
    $('ver').textContent = info.version;
    $('dir').value = info.dir;
    $('need').textContent = bytes(info.size * 1.05);
    $('opt-desktop').checked = !!info.desktop;
    $('opt-startup').checked = !!info.startup;
    if (installed()) {
      setRich($('welcome-note'), [['Quillary ', false], [info.installed, true], [' is installed. This updates it to ', false],
        [info.version, true], ['; your journal and settings stay.', false]]);
      $('install-label').textContent = 'Update';
      $('location-note').textContent = 'Updating keeps your journal, accounts and settings. No admin rights needed.';
    } else if (info.legacy === true) {
      setRich($('welcome-note'), [['Replaces ', false], ['Fernhollow', true], [', its old name. Your journal and settings stay.', false]]);
    }
    refreshSpace();
    wire();
    show('welcome');
  }

  init();
})();
