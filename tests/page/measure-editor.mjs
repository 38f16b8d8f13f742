// Measures the analyser's cost in the real web view: two editor helpers (tavriklumeq-editor,
// WebKitGTK), one showing the page as it was at an earlier commit ("before") and one showing
// today's page ("after"), each on an X server of its own, get the same analyser frames at the
// same moments every 50 ms. Prints, side by side: the chart's drawing task (median/p90), the time
// from a frame's arrival to the end of the paint that shows it, the helpers' CPU, and whether
// the same frames give the same picture. Run by hand (not a test: figures depend on the machine):
//
//   node tests/page/measure-editor.mjs [--helper PATH] [--before COMMIT] [--seconds N]
//        [--sizes 1080x720,2160x1440] [--compositing default|off|both] [--shots DIR]
//
// Needs Xvfb, a build of the helper (default build/release/formats/editor/tavriklumeq-editor)
// and the git history holding COMMIT. WebKit gives scripts the time in whole milliseconds, so
// the drawing times are whole milliseconds too.

import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync, readdirSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { FREQS, frameText, openingCalls, samfdCall } from './fixtures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');

// The page before its analyser drawing was made cheap.
const DEFAULT_BEFORE = '3980b32';

function options() {
  const o = {
    helper: path.join(repo, 'build', 'release', 'formats', 'editor', 'tavriklumeq-editor'),
    before: DEFAULT_BEFORE,
    seconds: 60,
    sizes: '1080x720,2160x1440',
    compositing: 'both',
    shots: null,
  };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i += 2) {
    const key = args[i].replace(/^--/, '');
    if (!(key in o) || args[i + 1] === undefined) {
      console.error('usage: node tests/page/measure-editor.mjs [--helper PATH] [--before COMMIT] [--seconds N] ' +
        '[--sizes WxH,...] [--compositing default|off|both] [--shots DIR]');
      process.exit(2);
    }
    o[key] = args[i + 1];
  }
  o.seconds = Number(o.seconds);
  o.sizes = o.sizes.split(',').map((s) => s.split('x').map(Number));
  return o;
}

// ---- the two pages ----

async function buildAt(commit, work) {
  const tar = path.join(work, 'page.tar');
  execFileSync('git', ['-C', repo, 'archive', '--format=tar', '-o', tar, commit, 'page/build.mjs', 'page/src', 'page/assets']);
  const dir = path.join(work, 'before');
  mkdirSync(dir);
  execFileSync('tar', ['-xf', tar, '-C', dir]);
  symlinkSync(path.join(repo, 'page', 'node_modules'), path.join(dir, 'page', 'node_modules'));
  const { buildDocument } = await import(pathToFileURL(path.join(dir, 'page', 'build.mjs')).href);
  return buildDocument();
}

// ---- X servers ----

function startXvfb(width, height) {
  return new Promise((resolve, reject) => {
    const server = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let text = '';
    server.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        resolve({ display: `:${text.trim()}`, stop: () => server.kill() });
      }
    });
    server.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
}

// ---- the helper's protocol: [length u32 LE][type u8][payload] over descriptor 3 ----

const HELLO = 1;
const LOAD_HTML = 2;
const EVALUATE = 3;
const EVALUATE_AND_RETURN = 6;
const NAVIGATION_FINISHED = 64;
const HELPER_CLOSED = 66;
const EVALUATION_RESULT = 67;

class Helper {
  constructor(name, file, display, env) {
    this.name = name;
    this.home = mkdtempSync(path.join(os.tmpdir(), 'tl-measure-home-'));
    this.child = spawn(file, [], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      env: {
        ...env, DISPLAY: display, HOME: this.home, XDG_CONFIG_HOME: path.join(this.home, 'config'),
        XDG_CACHE_HOME: path.join(this.home, 'cache'), XDG_DATA_HOME: path.join(this.home, 'data'),
      },
    });
    this.stderr = '';
    this.child.stderr.on('data', (d) => { this.stderr += d; });
    this.socket = this.child.stdio[3];
    this.buffer = Buffer.alloc(0);
    this.pending = new Map();
    this.nextId = 1;
    this.navigation = new Promise((resolve) => { this.navigated = resolve; });
    this.socket.on('data', (d) => this.receive(d));
    this.child.on('exit', (code) => {
      for (const { reject } of this.pending.values()) {
        reject(new Error(`${name} helper ended (${code}): ${this.stderr}`));
      }
    });
  }

  send(type, payload) {
    const body = Buffer.isBuffer(payload) ? payload : Buffer.from(payload, 'utf8');
    const header = Buffer.alloc(5);
    header.writeUInt32LE(body.length, 0);
    header[4] = type;
    this.socket.write(Buffer.concat([header, body]));
  }

  hello(width, height) {
    const b = Buffer.alloc(24);
    b.write('TLED', 0, 'ascii');
    b.writeUInt32LE(1, 4);
    b.writeBigUInt64LE(0n, 8);
    b.writeUInt32LE(width, 16);
    b.writeUInt32LE(height, 20);
    this.send(HELLO, b);
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    while (this.buffer.length >= 5) {
      const length = this.buffer.readUInt32LE(0);
      if (this.buffer.length < 5 + length) {
        return;
      }
      const type = this.buffer[4];
      const payload = this.buffer.subarray(5, 5 + length);
      this.buffer = this.buffer.subarray(5 + length);
      if (type === NAVIGATION_FINISHED) {
        this.navigated(payload[0] === 1);
      } else if (type === EVALUATION_RESULT) {
        const id = payload.readUInt32LE(0);
        const waiter = this.pending.get(id);
        this.pending.delete(id);
        const text = payload.subarray(5).toString('utf8');
        if (payload[4] === 1) {
          waiter.resolve(JSON.parse(text));
        } else {
          waiter.reject(new Error(`${this.name}: ${text}`));
        }
      } else if (type === HELPER_CLOSED) {
        this.closedReason = payload.toString('utf8');
      }
    }
  }

  script(text) {
    this.send(EVALUATE, text);
  }

  evaluate(body) {
    const id = this.nextId++;
    const request = Buffer.alloc(4);
    request.writeUInt32LE(id, 0);
    this.send(EVALUATE_AND_RETURN, Buffer.concat([request, Buffer.from(body, 'utf8')]));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // The helper and every process it started (WebKit's web and network processes).
  processes() {
    const all = [];
    const visit = (pid) => {
      all.push(pid);
      let children = [];
      try {
        for (const task of readdirSync(`/proc/${pid}/task`)) {
          children = children.concat(readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean));
        }
      } catch {
        // gone meanwhile
      }
      children.map(Number).forEach(visit);
    };
    visit(this.child.pid);
    return all;
  }

  cpuSeconds() {
    const tick = 100; // USER_HZ on Linux
    const own = { helper: 0, web: 0 };
    for (const pid of this.processes()) {
      try {
        const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
        const seconds = (Number(fields[11]) + Number(fields[12])) / tick;
        own[pid === this.child.pid ? 'helper' : 'web'] += seconds;
      } catch {
        // gone meanwhile
      }
    }
    return own;
  }

  close() {
    this.child.kill();
    rmSync(this.home, { recursive: true, force: true });
  }
}

// ---- what runs in the page ----

// Times, in the page: each task that draws the chart, from its first look at document.freqChart
// to its end (the microtask checkpoint after it; a clear of the chart's canvas starts every
// drawing), and from a frame's arrival (SAMFD with tag 90) to the end of the paint that shows
// it (a message posted from the animation frame after the drawing runs once that frame has been
// painted). The page's timers are set up before anything can be installed, hence the property.
const INSTRUMENT = `
  const now = () => performance.now();
  const B = window.__measure = { draws: [], latency: [], arrivals: 0 };
  let drew = false;
  let taskStart = null;
  let frameTask = false;
  let waiting = [];
  let drawn = [];
  let paintAwaited = false;
  const raf = window.requestAnimationFrame.bind(window);
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const t = now();
    for (const arrival of drawn) B.latency.push(t - arrival);
    drawn = [];
    paintAwaited = false;
  };
  const afterPaint = () => channel.port2.postMessage(0);
  const endTask = () => {
    const t = now();
    if (drew) {
      B.draws.push(t - taskStart);
      drawn.push(...waiting);
      waiting = [];
      if (!paintAwaited) {
        paintAwaited = true;
        if (frameTask) afterPaint(); else raf(afterPaint);
      }
    }
    drew = false;
    taskStart = null;
    frameTask = false;
  };
  const chart = document.freqChart;
  Object.defineProperty(document, 'freqChart', { configurable: true, get() {
    if (taskStart === null) { taskStart = now(); queueMicrotask(endTask); }
    return chart;
  } });
  const clearRect = CanvasRenderingContext2D.prototype.clearRect;
  CanvasRenderingContext2D.prototype.clearRect = function (...a) {
    if (this.canvas && this.canvas.id === 'spectrum-view') drew = true;
    return clearRect.apply(this, a);
  };
  window.requestAnimationFrame = (fn) => raf((t) => { frameTask = true; fn(t); });
  const samfd = window.SAMFD;
  window.SAMFD = function (tag, ...rest) {
    if (Number(tag) === 90) { B.arrivals++; waiting.push(now()); }
    return samfd(tag, ...rest);
  };
  B.reset = () => { B.draws = []; B.latency = []; B.arrivals = 0; };
  return true;
`;

// The same frames drawn one after the other in one task (no timer can come between), then the
// canvas's pixels and picture.
const drawSame = (frames) => `
  for (const f of ${JSON.stringify(frames)}) { (0, eval)(f); redrawChart(); }
  const canvas = document.getElementById('spectrum-view');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
  return { width: canvas.width, height: canvas.height, pixels: btoa(binary), png: canvas.toDataURL('image/png') };
`;

// How long a rendering update waits for the display's next tick, from random moments: the part of
// arrival -> painted that no page can shorten.
const REFRESH_WAIT = `
  const waits = [];
  for (let i = 0; i < 60; i++) {
    await new Promise((r) => setTimeout(r, 20 + Math.random() * 20));
    const t0 = performance.now();
    await new Promise((r) => requestAnimationFrame(r));
    waits.push(performance.now() - t0);
  }
  return waits;
`;

// ---- frames ----

function liveFrames() {
  let seed = 7;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const bump = (i, centre, width) => Math.exp(-(((i - centre) / width) ** 2));
  const frames = [];
  for (let k = 0; k < 64; k++) {
    const noise = FREQS.map(() => random());
    frames.push(samfdCall(90, frameText({
      raw: (i) => -30 - i / 8 + 12 * noise[i] + 6 * Math.sin((i + 7 * k) / 5),
      smooth: (i) => -38 - i / 8 + 2 * Math.sin((i + k) / 30),
      filters: (i) => -6 * bump(i, 120 + (k % 5), 4) - 3 * bump(i, 60, 3),
      eq: (i) => 4 * bump(i, 90, 20) - 3 * bump(i, 200, 15),
    })));
  }
  return frames;
}

// ---- figures ----

const quantile = (values, q) => {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
};
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
const ms = (x) => (Number.isFinite(x) ? x.toFixed(x < 10 ? 1 : 0) : '-');
const loads = () => os.loadavg().map((l) => l.toFixed(2)).join(' ');

function comparePictures(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return `different canvas sizes ${a.width}x${a.height} and ${b.width}x${b.height}`;
  }
  const pa = Buffer.from(a.pixels, 'base64');
  const pb = Buffer.from(b.pixels, 'base64');
  let differing = 0;
  let largest = 0;
  for (let i = 0; i < pa.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 4; c++) {
      d = Math.max(d, Math.abs(pa[i + c] - pb[i + c]));
    }
    if (d > 0) {
      differing++;
      largest = Math.max(largest, d);
    }
  }
  return `${differing} of ${pa.length / 4} pixels differ` + (differing ? ` (largest channel difference ${largest})` : '');
}

async function measureSize(o, pages, [width, height], compositingOff) {
  const env = { ...process.env };
  delete env.WEBKIT_DISABLE_COMPOSITING_MODE;
  if (compositingOff) {
    env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
  }
  const servers = [];
  const helpers = [];
  try {
    for (const side of ['before', 'after']) {
      const server = await startXvfb(width + 64, height + 64);
      servers.push(server);
      const helper = new Helper(side, o.helper, server.display, env);
      helpers.push(helper);
      helper.hello(width, height);
      helper.send(LOAD_HTML, pages[side]);
    }
    for (const helper of helpers) {
      if (!(await helper.navigation)) {
        throw new Error(`${helper.name}: the page did not load: ${helper.stderr}`);
      }
      await helper.evaluate(INSTRUMENT);
      for (const call of openingCalls()) {
        helper.script(call);
      }
      await helper.evaluate('await new Promise((r) => setTimeout(r, 500)); return typeof redrawChart;');
    }

    const frames = liveFrames();
    const pictures = await Promise.all(helpers.map((h) => h.evaluate(drawSame(frames.slice(0, 12)))));
    const same = comparePictures(pictures[0], pictures[1]);
    if (o.shots) {
      mkdirSync(o.shots, { recursive: true });
      pictures.forEach((p, k) => writeFileSync(path.join(o.shots,
        `${helpers[k].name}-${width}x${height}${compositingOff ? '-nocompositing' : ''}.png`),
      Buffer.from(p.png.split(',')[1], 'base64')));
    }
    const refresh = await helpers[1].evaluate(REFRESH_WAIT);

    // Live frames to both at the same moments; 2 s to settle, then the measured stretch.
    const warm = 40;
    const count = Math.round(o.seconds * 20);
    let sent = 0;
    let cpuStart;
    let startedAt;
    await new Promise((resolve) => {
      const timer = setInterval(() => {
        const frame = frames[sent % frames.length];
        for (const helper of helpers) {
          helper.script(frame);
        }
        sent++;
        if (sent === warm) {
          for (const helper of helpers) {
            helper.script('__measure.reset()');
          }
          cpuStart = helpers.map((h) => h.cpuSeconds());
          startedAt = process.hrtime.bigint();
        }
        if (sent === warm + count) {
          clearInterval(timer);
          resolve();
        }
      }, 50);
    });
    const seconds = Number(process.hrtime.bigint() - startedAt) / 1e9;
    const cpuEnd = helpers.map((h) => h.cpuSeconds());
    await new Promise((r) => setTimeout(r, 200));
    const results = await Promise.all(helpers.map((h) => h.evaluate('const m = __measure; return { draws: m.draws, latency: m.latency, arrivals: m.arrivals };')));
    return helpers.map((h, k) => ({
      draws: results[k].draws,
      latency: results[k].latency,
      arrivals: results[k].arrivals,
      helperCpu: (100 * (cpuEnd[k].helper - cpuStart[k].helper)) / seconds,
      webCpu: (100 * (cpuEnd[k].web - cpuStart[k].web)) / seconds,
    })).concat([{ same, refresh, seconds }]);
  } finally {
    helpers.forEach((h) => h.close());
    servers.forEach((s) => s.stop());
  }
}

function printTable(title, before, after, extra, beforeName) {
  const rows = [
    ['chart drawing task, ms: median / p90 / mean',
      (r) => `${ms(quantile(r.draws, 0.5))} / ${ms(quantile(r.draws, 0.9))} / ${ms(mean(r.draws))}`],
    ['arrival -> painted, ms: median / p90',
      (r) => `${ms(quantile(r.latency, 0.5))} / ${ms(quantile(r.latency, 0.9))}`],
    ['drawings / frames', (r) => `${r.draws.length} / ${r.arrivals}`],
    ['CPU, % of one core: helper / its web process', (r) => `${r.helperCpu.toFixed(1)} / ${r.webCpu.toFixed(1)}`],
    ['CPU, % of one core: all', (r) => (r.helperCpu + r.webCpu).toFixed(1)],
    // A starved side merges frames and draws less often: its cost per drawing still compares.
    ['CPU per drawing, ms: all', (r) => ms((10 * (r.helperCpu + r.webCpu) * extra.seconds) / r.draws.length)],
  ];
  console.log(`\n${title} (${extra.seconds.toFixed(0)} s of frames every 50 ms to both at once)`);
  console.log(`  ${''.padEnd(46)}${('before ' + beforeName).padEnd(22)}after (working tree)`);
  for (const [label, value] of rows) {
    console.log(`  ${label.padEnd(46)}${value(before).padEnd(22)}${value(after)}`);
  }
  console.log(`  same 12 frames drawn: ${extra.same}`);
  console.log(`  a rendering update's wait for the display tick alone, ms: median ${ms(quantile(extra.refresh, 0.5))}` +
    ` / p90 ${ms(quantile(extra.refresh, 0.9))}`);
}

async function main() {
  const o = options();
  const work = mkdtempSync(path.join(os.tmpdir(), 'tl-measure-editor-'));
  try {
    const { buildDocument } = await import(pathToFileURL(path.join(repo, 'page', 'build.mjs')).href);
    const pages = { before: await buildAt(o.before, work), after: buildDocument() };
    console.log(`editor helper ${o.helper}; WebKitGTK under Xvfb; ${os.cpus().length} cores`);
    console.log(`load average at start: ${loads()}`);
    const modes = { default: [false], off: [true], both: [false, true] }[o.compositing];
    for (const off of modes) {
      for (const size of o.sizes) {
        const [before, after, extra] = await measureSize(o, pages, size, off);
        printTable(`${size[0]}x${size[1]}, compositing ${off ? 'off (WEBKIT_DISABLE_COMPOSITING_MODE=1)' : 'as the helper sets it up'}`,
          before, after, extra, o.before);
        console.log(`  load average now: ${loads()}`);
      }
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

await main();
