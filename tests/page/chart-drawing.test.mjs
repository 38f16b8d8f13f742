// The chart's drawing after a frame: the same picture as Chart.js's full update, drawn once per
// frame as soon as 42 ms have passed since the drawing before, and no canvas work while hidden.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { PARAMS, frameText, normalise, plugInfoText, samfdCall, spvfdCall } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const bump = (i, centre, width) => Math.exp(-(((i - centre) / width) ** 2));

// Frames that move every curve in its own way: a noisy spectrum, cuts that come and go (all 0 in
// the third), an EQ curve that stays put for two frames and then changes, and one silent point.
const FRAMES = [0, 1, 2, 3, 4].map((k) => frameText({
  raw: (i) => (i === 30 && k === 1 ? -1000 : -28 - i / 9 + 9 * Math.sin((i * (k + 3)) / 4) + 5 * bump(i, 60 + 30 * k, 3)),
  smooth: (i) => -36 - i / 9 + 2 * Math.sin((i + 9 * k) / 25),
  filters: (i) => (k === 2 ? 0 : -7 * bump(i, 120 + 7 * k, 3) - 2 * bump(i, 40, 2)),
  eq: (i) => (k < 2 ? 4 * bump(i, 90, 20) : 3 * bump(i, 150, 15) - 5 * bump(i, 220, 10)),
}));

// Counts the chart's drawings (each begins by clearing the canvas) and reads its pixels.
const WATCH = () => {
  window.__clears = 0;
  const clearRect = CanvasRenderingContext2D.prototype.clearRect;
  CanvasRenderingContext2D.prototype.clearRect = function (...args) {
    if (this.canvas.id === 'spectrum-view') {
      window.__clears++;
    }
    return clearRect.apply(this, args);
  };
};
const pixels = (page) => page.evaluate(() => {
  const canvas = document.getElementById('spectrum-view');
  return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
});
const drawings = (page) => page.evaluate(() => window.__clears);

async function openWatched(options) {
  const editor = await browser.open({ pausedTimers: true, ...options });
  await editor.page.evaluate(WATCH);
  await editor.openingSequence();
  return editor;
}

function differingPixels(a, b) {
  assert.equal(a.length, b.length, 'canvas sizes');
  let count = 0;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
      count++;
    }
  }
  return count;
}

// Makes the page hidden or shown, as the web view does when its window is unmapped or mapped.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

test('every drawing shows the picture of Chart.js\'s full update of the same data', async () => {
  // Two editors see the same frames and changes; the reference makes every drawing a full update.
  const fast = await openWatched();
  const full = await openWatched();
  await full.page.evaluate(() => {
    const draw = redrawChart;
    window.redrawChart = () => {
      chartNeedsUpdate = true;
      draw();
    };
  });
  const frame = (k) => ({ calls: [samfdCall(90, FRAMES[k])], compare: true });
  const steps = [
    frame(0), frame(1), frame(2),
    { calls: [spvfdCall(1, normalise(PARAMS[1], 300)), spvfdCall(2, normalise(PARAMS[2], 3000))] },
    frame(3),
    { calls: [samfdCall(-2, plugInfoText({ dark: 2 }))] },
    frame(4),
    { hidden: true }, frame(3), frame(1),
    { hidden: false, compare: true },
    frame(0),
  ];
  for (const [index, step] of steps.entries()) {
    for (const editor of [fast, full]) {
      if (step.hidden !== undefined) {
        await setHidden(editor.page, step.hidden);
      }
      await editor.plugin(step.calls || []);
      await editor.page.clock.runFor(50);
    }
    if (step.compare) {
      const [a, b] = [await pixels(fast.page), await pixels(full.page)];
      assert.equal(differingPixels(a, b), 0, `differing pixels after step ${index}`);
    }
  }
  assert.equal(await drawings(fast.page), 7, 'one drawing per frame shown, one on showing again');
  assert.deepEqual([...fast.errors, ...full.errors], []);
  await fast.close();
  await full.close();
});

test('a frame is drawn once 42 ms have passed since the drawing before, and never sooner', async () => {
  const editor = await openWatched();
  const { page } = editor;
  const state = async () => [await drawings(page), await page.evaluate(() => chartMustRedraw)];

  await editor.plugin(samfdCall(90, FRAMES[0]));
  await page.clock.runFor(1);
  assert.deepEqual(await state(), [1, false], 'the first frame is drawn at once');

  // A frame 10 ms after that drawing waits until 42 ms have passed; one that comes meanwhile joins it.
  await page.clock.runFor(9);
  await editor.plugin(samfdCall(90, FRAMES[1]));
  await page.clock.runFor(20);
  await editor.plugin(samfdCall(90, FRAMES[2]));
  await page.clock.runFor(11);
  assert.deepEqual(await state(), [1, true], 'no drawing 41 ms after the one before');
  await page.clock.runFor(2);
  assert.deepEqual(await state(), [2, false], 'drawn 42 ms after the one before');

  // Long after the last drawing a frame is drawn without waiting for a timer's tick.
  await page.clock.runFor(500);
  assert.equal(await drawings(page), 2, 'nothing is drawn without a frame');
  await editor.plugin(samfdCall(90, FRAMES[3]));
  await page.clock.runFor(1);
  assert.deepEqual(await state(), [3, false]);
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('a hidden editor skips the canvas work, the peaks still fall, and it draws again when shown', async () => {
  const editor = await openWatched();
  const { page } = editor;
  const rawAt = (i) => page.evaluate((k) => document.freqChart.data.datasets[0].data[k].y, i);

  await editor.plugin(samfdCall(90, FRAMES[0]));
  await page.clock.runFor(50);
  const shown = await pixels(page);
  const peak = await rawAt(100);

  await setHidden(page, true);
  const quiet = frameText({ raw: () => -200, smooth: () => -200, filters: () => 0, eq: () => 0 });
  for (let k = 0; k < 3; k++) {
    await editor.plugin(samfdCall(90, quiet));
    await page.clock.runFor(50);
  }
  assert.equal(await drawings(page), 1, 'no drawing while hidden');
  assert.equal(differingPixels(await pixels(page), shown), 0, 'the canvas is untouched while hidden');
  assert.equal(await rawAt(100), peak - 3, 'held peaks fall by 1 dB per frame while hidden');

  await setHidden(page, false);
  await page.clock.runFor(50);
  assert.equal(await drawings(page), 2, 'shown again, the chart is drawn without waiting for a frame');
  assert.notEqual(differingPixels(await pixels(page), shown), 0, 'the picture shows the fallen peaks');
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
