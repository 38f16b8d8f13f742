// The pre-EQ points over the chart: placement, drags, wheel, bypass and window resizes.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { PARAMS, normalise, spvfdCall } from './fixtures.mjs';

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

test('a window resize from 1080 to 1620 pixels rescales the limits and places the points again', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence({ values: { 13: 9, 14: 2000 } });  // 0.75 and 0.666667
  const limits = () => page.evaluate(() => {
    const point = controls.find((c) => c instanceof ieqcontrol && c.getDomElement().id === 'ctrleq2');
    const el = point.getDomElement();
    return {
      x: [point._lowerXPxLimit, point._upperXPxLimit],
      y: [point._lowerYPxLimit, point._upperYPxLimit],
      width: point._currentWindowWidth,
      left: el.offsetLeft,
      top: el.offsetTop,
      size: [el.offsetWidth, el.offsetHeight],
    };
  });
  const before1080 = await limits();
  assert.equal(before1080.width, 1080);
  await page.setViewportSize({ width: 1620, height: 1080 });
  // The resize event comes with the next rendering step after the viewport has changed.
  await page.waitForFunction(() => controls.filter((c) => c instanceof ieqcontrol)
    .every((c) => c._currentWindowWidth === 1620));
  const after1620 = await limits();
  assert.equal(after1620.width, 1620);
  for (const axis of ['x', 'y']) {
    for (let i = 0; i < 2; i++) {
      close(after1620[axis][i], before1080[axis][i] * 1.5, 1e-9, `${axis} limit ${i}`);
    }
  }
  // The point's size settles after its transition; then its centre is placed with the rescaled
  // limits.
  const settled = await page.waitForFunction(() => {
    const el = document.getElementById('ctrleq2');
    return el.getAnimations().length === 0 && el.offsetWidth === Math.round(0.028 * 1620) &&
      { left: el.offsetLeft, top: el.offsetTop, size: [el.offsetWidth, el.offsetHeight] };
  }).then((h) => h.jsonValue());
  const freq = 0.666667;
  const gain = 0.75;
  const [lowX, highX] = after1620.x;
  const [lowY, highY] = after1620.y;
  assert.equal(settled.left, Math.round(lowX - settled.size[0] / 2 + freq * (highX - lowX)));
  assert.equal(settled.top, Math.round(highY - settled.size[1] / 2 + (1 - gain) * (lowY - highY)));
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
