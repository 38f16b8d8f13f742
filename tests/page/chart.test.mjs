// The analyser chart: merging frames, peak hold and decay, the grey limit areas, drawing.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { FREQS, PARAMS, frameText, samfdCall, spvfdCall, normalise } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

// Curves as functions of the point index; the two frames cross each other in every way.
const FIRST = {
  raw: (i) => -50 + (i % 7),
  smooth: (i) => -47 + (i % 5),
  filters: (i) => -((i % 11) / 2),
  eq: (i) => Math.sin(i / 20),
};
const SECOND = {
  raw: (i) => -52 + (i % 9),
  smooth: (i) => -48 + (i % 4),
  filters: (i) => -((i % 6) / 2),
  eq: (i) => Math.cos(i / 20),
};

function chartPoints(page) {
  return page.evaluate(() => ({
    sets: document.freqChart.data.datasets.map((d) => d.data.map((p) => [p.x, p.y])),
    mustRedraw: chartMustRedraw,
  }));
}

function expectSet(actual, ys, what) {
  assert.equal(actual.length, FREQS.length, `${what}: point count`);
  actual.forEach(([x, y], i) => {
    close(x, FREQS[i], 1e-9 * FREQS[i], `${what} x[${i}]`);
    close(y, ys[i], 1e-9, `${what} y[${i}]`);
  });
}

test('frames merge with peak hold, fall by 1 dB per drawing and are drawn by the timer', async () => {
  const editor = await browser.open({ pausedTimers: true });
  const { page } = editor;
  await editor.openingSequence();
  const n = FREQS.map((_, i) => i);

  // The first frame is taken as it is, the raw curve not yet raised to the smoothed one.
  await editor.plugin(samfdCall(90, frameText(FIRST)));
  let state = await chartPoints(page);
  assert.equal(state.mustRedraw, true);
  expectSet(state.sets[0], n.map(FIRST.raw), 'first raw');
  expectSet(state.sets[1], n.map(FIRST.smooth), 'first smooth');
  expectSet(state.sets[2], n.map(FIRST.filters), 'first filters');
  expectSet(state.sets[3], n.map(FIRST.eq), 'first eq');
  assert.ok(n.some((i) => FIRST.raw(i) < FIRST.smooth(i)), 'the fixture has raw below smooth');

  // A second frame before any drawing: larger raw and smooth, smaller filters, newest eq, and
  // the raw curve never below the smoothed one.
  await editor.plugin(samfdCall(90, frameText(SECOND)));
  state = await chartPoints(page);
  const smooth = n.map((i) => Math.max(FIRST.smooth(i), SECOND.smooth(i)));
  const raw = n.map((i) => Math.max(FIRST.raw(i), SECOND.raw(i), smooth[i]));
  const filters = n.map((i) => Math.min(FIRST.filters(i), SECOND.filters(i)));
  expectSet(state.sets[0], raw, 'merged raw');
  expectSet(state.sets[1], smooth, 'merged smooth');
  expectSet(state.sets[2], filters, 'merged filters');
  expectSet(state.sets[3], n.map(SECOND.eq), 'merged eq');

  // A drawing by the 42 ms timer: peaks fall by 1 dB, the cut curve starts again from 0.
  await page.clock.runFor(42);
  state = await chartPoints(page);
  assert.equal(state.mustRedraw, false);
  expectSet(state.sets[0], raw.map((y) => y - 1), 'raw after drawing');
  expectSet(state.sets[1], smooth.map((y) => y - 1), 'smooth after drawing');
  expectSet(state.sets[2], n.map(() => 0), 'filters after drawing');
  // No frame since: the next tick draws nothing and nothing falls.
  await page.clock.runFor(42);
  expectSet((await chartPoints(page)).sets[0], raw.map((y) => y - 1), 'raw without a frame');

  // A steady quieter input: the held peaks keep falling 1 dB per drawn frame.
  const quiet = { raw: () => -100, smooth: () => -100, filters: () => 0, eq: () => 0 };
  for (let k = 2; k <= 4; k++) {
    await editor.plugin(samfdCall(90, frameText(quiet)));
    await page.clock.runFor(42);
  }
  expectSet((await chartPoints(page)).sets[1], smooth.map((y) => y - 4), 'smooth after four drawings');

  // A tag the page does not handle changes nothing.
  await editor.plugin(samfdCall(91, frameText(SECOND)));
  assert.equal(await page.evaluate(() => chartMustRedraw), false);

  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('the grey areas follow the limit inputs', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence();
  const areas = () => page.evaluate(() =>
    [4, 5].map((k) => document.freqChart.data.datasets[k].data.map((p) => [p.x, p.y])));

  let [low, high] = await areas();
  // (The plug-in's values carry six decimals, so the edges sit within 1e-5 of the limits.)
  close(low[2][0], 50, 50e-5, 'lower limit edge');
  assert.deepEqual(low.map((p) => p[1]), [-120, 0, 0, -120]);
  assert.deepEqual([low[0][0], low[1][0]], [20, 20]);
  close(high[0][0], 10000, 10000e-5, 'upper limit edge');
  assert.deepEqual([high[2][0], high[3][0]], [20000, 20000]);

  await page.fill('#lowerfreq', '2000');
  await page.press('#lowerfreq', 'Enter');
  await editor.plugin(spvfdCall(2, normalise(PARAMS[2], 5000)));
  [low, high] = await areas();
  for (const [point, value] of [[low[2], 2000], [low[3], 2000], [high[0], 5000], [high[1], 5000]]) {
    close(point[0], value, value * 1e-5, 'edge after a change');
  }
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('the chart: six datasets in drawing order and the analyser options', async () => {
  const editor = await browser.open();
  const config = await editor.page.evaluate(() => {
    const chart = document.freqChart;
    const o = chart.options;
    const x = o.scales.xAxes[0];
    const [a, b] = o.scales.yAxes;
    return {
      type: chart.config.type,
      datasets: chart.data.datasets.map((d) => [d.order, d.fill, d.borderWidth, d.lineTension, d.yAxisID,
        d.pointRadius, d.spanGaps, d.borderJoinStyle]),
      colours: chart.data.datasets.map((d) => [d.borderColor, d.backgroundColor]),
      areas: [4, 5].map((k) => chart.data.datasets[k].data.map((p) => [p.x, p.y])),
      options: [o.animation.duration, o.animation.easing, o.responsive, o.maintainAspectRatio, o.legend.display,
        o.plugins.filler.propagate],
      xAxis: [chart.scales['x-axis-0'] === chart.scales[x.id], x.type, x.ticks.min, x.ticks.max, x.ticks.minRotation,
        x.ticks.maxRotation, x.ticks.display, x.ticks.stepSize, x.ticks.autoSkip],
      xLabels: [20, 30, 50, 70, 100, 200, 1000, 5000, 20000].map((v, i, all) => x.ticks.callback(v, i, all)),
      localeLabels: [1000, 5000, 20000].map((v) => v.toLocaleString()),
      levelA: [a.id, a.position, a.ticks.min, a.ticks.max, a.ticks.stepSize],
      levelB: [b.id, b.position, b.ticks.min, b.ticks.max, b.ticks.stepSize],
      grids: [x.gridLines.color, x.gridLines.zeroLineColor, a.gridLines.color, a.gridLines.zeroLineColor],
      secondaryBg: getComputedStyle(document.body).getPropertyValue('--bs-secondary-bg').trim(),
    };
  });
  assert.equal(config.type, 'line');
  assert.deepEqual(config.datasets, [
    [0, 1, 0, 0.5, 'A', 0, true, 'round'],
    [-1, false, 0, 0.5, 'A', 0, true, 'round'],
    [-3, 'end', 0, 0.5, 'A', 0, true, 'round'],
    [-4, false, 3, 0.5, 'B', 0, true, 'round'],
    [-5, 'start', 0, 0, 'A', 0, true, 'round'],
    [-5, 'start', 0, 0, 'A', 0, true, 'round'],
  ]);
  const clear = 'rgba(0, 0, 0, 0.0)';
  const grey = 'rgba(128,128,128,0.5)';
  assert.deepEqual(config.colours.map((c, i) => (i === 3 ? c[0] : c)), [
    [clear, 'rgb(255,67,205)'], [clear, 'rgba(255,205,67,0.3)'], [clear, 'rgb(255,205,67)'], 'rgb(55,55,55)',
    ['rgba(0,0,0,0)', grey], ['rgba(0,0,0,0)', grey],
  ]);
  assert.deepEqual(config.areas, [
    [[20, -120], [20, 0], [20, 0], [20, -120]], [[20000, -120], [20000, 0], [20000, 0], [20000, -120]]]);
  assert.deepEqual(config.options, [0, 'linear', true, false, false, false]);
  assert.deepEqual(config.xAxis, [true, 'logarithmic', 20, 20000, 45, 45, true, 1000, false]);
  // Labels only at 1, 2 and 5 times a power of ten and at both ends, in the locale's format.
  assert.deepEqual(config.xLabels, ['20', '', '50', '', '100', '200', ...config.localeLabels]);
  assert.deepEqual(config.levelA, ['A', 'left', -60, 0, 1]);
  assert.deepEqual(config.levelB, ['B', 'right', -30, 30, 1]);
  assert.deepEqual(config.grids, Array(4).fill(config.secondaryBg));
  await editor.close();
});
