// The pre-EQ points over the chart: placement, drags, wheel, bypass and window resizes.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { PARAMS, denormalise, normalise, spvfdCall } from './fixtures.mjs';
import { readRecording, replay, skipUnlessRecorded } from './recorded.mjs';

const EQ_FILE = 'editor-eq.json';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

// Centre of a point and the chart's pixels of the axis ends, in the chart box's coordinates.
function geometry(page, n) {
  return page.evaluate((id) => {
    const point = document.getElementById(id);
    const chart = document.freqChart;
    return {
      cx: point.offsetLeft + point.offsetWidth / 2,
      cy: point.offsetTop + point.offsetHeight / 2,
      x20: chart.scales['x-axis-0'].getPixelForValue(20),
      x20k: chart.scales['x-axis-0'].getPixelForValue(20000),
      yMinus18: chart.scales.B.getPixelForValue(-18),
      yPlus18: chart.scales.B.getPixelForValue(18),
      bypass: point.classList.contains('bypass'),
    };
  }, `ctrleq${n}`);
}

async function dragBy(page, from, dx, dy) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx / 2, from.y + dy / 2);
  await page.mouse.move(from.x + dx, from.y + dy);
  await page.mouse.up();
}

test('placement, drag clamping, wheel and bypass', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence();

  // Gain 0 dB: the centre lies halfway between the -18 and +18 dB pixels, on the band's frequency.
  for (const n of [1, 2, 3, 4]) {
    const g = await geometry(page, n);
    close(g.cy, (g.yMinus18 + g.yPlus18) / 2, 0.5, `point ${n} height`);
    const freq = PARAMS[10 + 4 * (n - 1)];
    close(g.cx, g.x20 + normalise(freq, freq.default) * (g.x20k - g.x20), 0.5, `point ${n} frequency`);
  }

  // Drags past the range ends stop there; the point stays on the edge and the inputs follow.
  const cases = [
    { dx: 0, dy: -400, gain: 1, freq: null, text: { '#b3gain': '18' }, edge: (g) => [g.cy, g.yPlus18] },
    { dx: 0, dy: 800, gain: 0, freq: null, text: { '#b3gain': '-18' }, edge: (g) => [g.cy, g.yMinus18] },
    { dx: 2000, dy: 0, gain: null, freq: 1, text: { '#b3freq': '20000' }, edge: (g) => [g.cx, g.x20k] },
    { dx: -2000, dy: 0, gain: null, freq: 0, text: { '#b3freq': '20' }, edge: (g) => [g.cx, g.x20] },
  ];
  for (const c of cases) {
    const from = await editor.centre('#ctrleq3');
    await dragBy(page, from, c.dx, c.dy);
    const sent = await editor.takeSent();
    const last = (idx) => sent.filter((m) => m.paramIdx === idx).at(-1);
    if (c.gain !== null) {
      assert.equal(last(17).value, c.gain, `gain after ${c.dy}`);
    }
    if (c.freq !== null) {
      assert.equal(last(18).value, c.freq, `freq after ${c.dx}`);
    }
    for (const [selector, text] of Object.entries(c.text)) {
      assert.equal(await page.inputValue(selector), text);
    }
    const [at, edge] = c.edge(await geometry(page, 3));
    close(at, edge, 0.5, `edge after ${c.dx},${c.dy}`);
  }

  // The wheel changes Q (positive delta raises it) and the band's Q input follows.
  const point2 = await editor.centre('#ctrleq2');
  await page.mouse.move(point2.x, point2.y);
  // Entering a point shows its band's settings tab.
  await page.waitForSelector('#tab-lowmid.show.active');
  await editor.takeSent();
  await page.mouse.wheel(0, 100);
  await page.waitForFunction(() => window.__sent.length >= 2);
  const q = PARAMS[15];
  const qValue = Number(normalise(q, 1).toFixed(6)) + 100 / 100 / 4;
  assert.deepEqual(await editor.takeSent(), [
    { msg: 'SPVFUI', paramIdx: 15, value: qValue }, { msg: 'SPVFUI', paramIdx: 15, value: qValue }]);
  assert.equal(await page.inputValue('#b2q'), '2.1');

  // A double-click bypasses: outlined, switch on, the bypass index sent twice; again restores.
  for (const on of [1, 0]) {
    await page.mouse.dblclick(point2.x, point2.y);
    assert.deepEqual(await editor.takeSent(), [
      { msg: 'SPVFUI', paramIdx: 12, value: on }, { msg: 'SPVFUI', paramIdx: 12, value: on }]);
    assert.equal((await geometry(page, 2)).bypass, on === 1);
    assert.equal(await page.isChecked('#b2byp'), on === 1);
  }
  // The plug-in's value sets the look too.
  await editor.plugin(spvfdCall(16, 1));
  assert.equal((await geometry(page, 3)).bypass, true);

  assert.deepEqual(editor.errors, []);
  await editor.close();
});

// The chart's axis labels keep their pixel sizes, so its plot area does not scale with the
// window: every size is checked against the chart's own layout, after live resizes.
const SIZES = [[540, 360], [800, 600], [1080, 720], [1620, 1080], [2160, 1440]];

// Waits until the chart has taken the new size and the points' size transitions are over.
function settled(page) {
  return page.waitForFunction(() => {
    const chart = document.freqChart;
    const box = chart.canvas.parentNode;
    return chart.width === box.clientWidth && chart.height === box.clientHeight &&
      [1, 2, 3, 4].every((n) => {
        const point = document.getElementById(`ctrleq${n}`);
        return point.getAnimations().length === 0 && Math.abs(point.offsetWidth - 0.028 * innerWidth) <= 1;
      });
  });
}

// Each point's drawn centre, and its band's centre on the drawn pre-EQ curve (dataset 3): the
// frame point nearest the band's frequency, which the recording puts on the frame's grid.
function bandGeometry(page) {
  return page.evaluate(() => {
    const chart = document.freqChart;
    const canvas = chart.canvas.getBoundingClientRect();
    const curve = chart.getDatasetMeta(3).data;
    const eq = chart.data.datasets[3].data;
    return [1, 2, 3, 4].map((n) => {
      const point = controls.find((c) => c instanceof ieqcontrol && c.getDomElement().id === `ctrleq${n}`);
      const box = point.getDomElement().getBoundingClientRect();
      const freq = point._controls.freq.fromNormalized(point._controls.freq.getValue());
      const gain = point._controls.gain.fromNormalized(point._controls.gain.getValue());
      let k = 0;
      eq.forEach((p, i) => { if (Math.abs(Math.log(p.x / freq)) < Math.abs(Math.log(eq[k].x / freq))) k = i; });
      const extreme = eq.slice(k - 3, k + 4).every((p) => Math.abs(p.y) <= Math.abs(eq[k].y));
      return {
        cx: box.x + box.width / 2 - canvas.x,
        cy: box.y + box.height / 2 - canvas.y,
        freq, gain, gridFreq: eq[k].x, extreme,
        curveX: curve[k]._model.x,
        gainY: chart.scales.B.getPixelForValue(gain),
        freqX: chart.scales['x-axis-0'].getPixelForValue(freq),
      };
    });
  });
}

test('points sit on their band\'s centre at every size, also after drags', { skip: skipUnlessRecorded(EQ_FILE) },
  async () => {
    const editor = await browser.open();
    const { page } = editor;
    const recording = readRecording(EQ_FILE);
    await replay(page, recording);
    // The recorded values of a parameter, to put a dragged band back on the drawn curve.
    const recordedValue = (idx) => recording.find((script) => script.startsWith(`SPVFD(${idx}, `));
    await page.waitForFunction(() => !chartMustRedraw);
    for (const [width, height] of SIZES) {
      await page.setViewportSize({ width, height });
      await settled(page);
      const at = `${width}x${height}`;
      for (const [i, band] of (await bandGeometry(page)).entries()) {
        const what = `${at} point ${i + 1}`;
        close(band.gridFreq / band.freq, 1, 1e-5, `${what}: the band lies on the frame's grid`);
        assert.ok(band.extreme, `${what}: the curve's band centre is its extreme`);
        close(band.cx, band.curveX, 1, `${what} against the curve's band centre`);
        close(band.cy, band.gainY, 1, `${what} against the gain on the level axis`);
      }

      // A drag: the point then sits where the axes put the values it sent.
      const n = 1 + SIZES.findIndex(([w]) => w === width) % 4;
      await dragBy(page, await editor.centre(`#ctrleq${n}`), 40, 25);
      const sent = await editor.takeSent();
      const last = (idx) => sent.filter((m) => m.paramIdx === idx).at(-1).value;
      const freq = denormalise(PARAMS[10 + 4 * (n - 1)], last(10 + 4 * (n - 1)));
      const gain = denormalise(PARAMS[9 + 4 * (n - 1)], last(9 + 4 * (n - 1)));
      const dragged = (await bandGeometry(page))[n - 1];
      close(dragged.freq, freq, 1e-6 * freq, `${at}: the point holds the frequency it sent`);
      close(dragged.gain, gain, 1e-9, `${at}: the point holds the gain it sent`);
      close(dragged.cx, dragged.freqX, 1, `${at}: dragged point ${n} against the frequency axis`);
      close(dragged.cy, dragged.gainY, 1, `${at}: dragged point ${n} against the level axis`);
      await editor.plugin(recordedValue(10 + 4 * (n - 1)), recordedValue(9 + 4 * (n - 1)));
    }
    assert.deepEqual(editor.errors, []);
    await editor.close();
  });
