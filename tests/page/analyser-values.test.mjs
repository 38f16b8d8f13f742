// Analyser frames with values that are not finite numbers (the plug-in writes null for NaN and
// infinities; anything else that is not a finite number is treated alike): the bin keeps what it
// shows, and the chart goes on drawing.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { FREQS, samfdCall } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Tokens as they stand in the frame's JSON text; 1e999 parses as Infinity.
const NOT_FINITE = ['null', '1e999', '-1e999', '"NaN"', '"-20"', '{}'];

// A frame of four curves: each a function of the point index giving a number or a raw token.
function frame(curves) {
  const list = (f) => '[' + FREQS.map((_, i) => {
    const v = f(i);
    return typeof v === 'string' ? v : JSON.stringify(v);
  }).join(',') + ']';
  return `{"eq":${list(curves.eq)},"filters":${list(curves.filters)},"freqs":${list((i) => FREQS[i])},` +
    `"raw":${list(curves.raw)},"smooth":${list(curves.smooth)}}`;
}

const steady = { raw: () => -40, smooth: () => -45, filters: () => -3, eq: () => 2 };
// The first bins get one non-finite token each in every curve; the others a quieter frame.
const damaged = (quiet) => {
  const token = (i) => (i < NOT_FINITE.length ? NOT_FINITE[i] : undefined);
  return {
    raw: (i) => token(i) ?? quiet.raw(i),
    smooth: (i) => token(i) ?? quiet.smooth(i),
    filters: (i) => token(i) ?? quiet.filters(i),
    eq: (i) => token(i) ?? quiet.eq(i),
  };
};

const points = (page) => page.evaluate(() => document.freqChart.data.datasets.slice(0, 4)
  .map((d) => d.data.map((p) => p.y)));

test('a bin without a finite value keeps what it shows and the chart goes on', async () => {
  const editor = await browser.open({ pausedTimers: true });
  const { page } = editor;
  await editor.openingSequence();
  const bins = NOT_FINITE.map((_, i) => i);

  await editor.plugin(samfdCall(90, frame(steady)));
  const quiet = { raw: () => -50, smooth: () => -55, filters: () => -1, eq: () => 1 };
  await editor.plugin(samfdCall(90, frame(damaged(quiet))));
  let [raw, smooth, filters, eq] = await points(page);
  for (const i of bins) {
    const what = `bin ${i} (${NOT_FINITE[i]})`;
    assert.deepEqual([raw[i], smooth[i], filters[i], eq[i]], [-40, -45, -3, 2], what);
  }
  // The bins with numbers merged as ever.
  assert.deepEqual([raw[10], smooth[10], filters[10], eq[10]], [-40, -45, -3, 1]);

  // Drawn: held peaks fall as ever, nothing climbs to the top.
  await page.clock.runFor(42);
  assert.equal(await page.evaluate(() => chartMustRedraw), false);
  [raw, smooth, filters] = await points(page);
  for (const i of bins) {
    assert.deepEqual([raw[i], smooth[i], filters[i]], [-41, -46, 0], `bin ${i} after drawing`);
  }
  // And the next frame with numbers everywhere is taken and drawn.
  await editor.plugin(samfdCall(90, frame({ raw: () => -30, smooth: () => -35, filters: () => -6, eq: () => 3 })));
  [raw, smooth, filters, eq] = await points(page);
  assert.deepEqual([raw[0], smooth[0], filters[0], eq[0]], [-30, -35, -6, 3]);
  await page.clock.runFor(42);
  assert.equal(await page.evaluate(() => chartMustRedraw), false);
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('a first frame without a finite value shows nothing there until a number comes', async () => {
  const editor = await browser.open({ pausedTimers: true });
  const { page } = editor;
  await editor.openingSequence();
  const bins = NOT_FINITE.map((_, i) => i);

  await editor.plugin(samfdCall(90, frame(damaged(steady))));
  await page.clock.runFor(42);
  await page.clock.runFor(42);
  let [raw, smooth, , eq] = await points(page);
  for (const i of bins) {
    // Not drawn (a point without a number), and no fall from nothing to -1 dB.
    assert.ok([raw[i], smooth[i], eq[i]].every(Number.isNaN), `bin ${i}: ${[raw[i], smooth[i], eq[i]]}`);
  }
  assert.equal(raw[10], -41);

  await editor.plugin(samfdCall(90, frame({ raw: () => -70, smooth: () => -60, filters: () => -2, eq: () => -1 })));
  let filters;
  [raw, smooth, filters, eq] = await points(page);
  for (const i of bins) {
    // The raw curve is raised to the smoothed one as ever.
    assert.deepEqual([raw[i], smooth[i], filters[i], eq[i]], [-60, -60, -2, -1], `bin ${i} with numbers`);
  }
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
