// Layout facts, the two colour modes (screenshots kept as artefacts) and a drawn chart.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, artifactPath } from './harness.mjs';
import { frameText, plugInfoText, samfdCall } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

// A plausible spectrum: a resonance at about 600 Hz over a falling floor, one cut under it.
const bump = (i, centre, width) => Math.exp(-(((i - centre) / width) ** 2));
const FRAME = frameText({
  raw: (i) => -30 - i / 10 + 18 * bump(i, 127, 4) + 4 * Math.sin(i / 3),
  smooth: (i) => -34 - i / 10,
  filters: (i) => -9 * bump(i, 127, 3),
  eq: (i) => 4 * bump(i, 100, 25) - 3 * bump(i, 200, 20),
});

function layout(page) {
  return page.evaluate(() => {
    const box = document.getElementById('spectrum-view').parentElement.getBoundingClientRect();
    const point = document.getElementById('ctrleq1').getBoundingClientRect();
    return {
      rootFont: parseFloat(getComputedStyle(document.documentElement).fontSize),
      chartHeight: box.height,
      point: [point.width, point.height],
      quirks: document.compatMode,
    };
  });
}

// Pixels of a colour on the chart canvas.
function countColour(page, [r, g, b]) {
  return page.evaluate(([cr, cg, cb]) => {
    const canvas = document.getElementById('spectrum-view');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - cr) < 8 && Math.abs(data[i + 1] - cg) < 8 && Math.abs(data[i + 2] - cb) < 8 && data[i + 3] > 200) {
        count++;
      }
    }
    return count;
  }, [r, g, b]);
}

test('layout scales with the width; the chart is drawn in light and dark mode', async () => {
  const editor = await browser.open({ pausedTimers: true });
  const { page } = editor;

  const start = await layout(page);
  assert.equal(start.quirks, 'BackCompat', 'the HTML 4.0 Transitional doctype renders in quirks mode');
  close(start.rootFont, 16.2, 1e-6, 'root font size');
  close(start.chartHeight, 410.4, 0.01, 'chart box height');
  close(start.point[0], 30.24, 0.01, 'EQ point width');
  close(start.point[1], 30.24, 0.01, 'EQ point height');

  // Both inline fonts load and are the ones in use: Oxanium for headings, Titillium Web for text.
  const fonts = await page.evaluate(async () => {
    // load() rejects when a font's data is not a usable font.
    await Promise.all([...document.fonts].map((f) => f.load()));
    return {
      faces: [...document.fonts].map((f) => [f.family, f.weight, f.status]),
      heading: getComputedStyle(document.querySelector('h3')).fontFamily,
      body: getComputedStyle(document.querySelector('label')).fontFamily,
    };
  });
  assert.deepEqual(fonts, {
    faces: [['Oxanium', '400', 'loaded'], ['Titillium Web', '400', 'loaded']],
    heading: 'Oxanium, sans-serif', body: '"Titillium Web", sans-serif',
  });

  assert.equal(await countColour(page, [255, 67, 205]), 0, 'no spectrum before a frame');
  await editor.openingSequence();
  await editor.plugin(samfdCall(90, FRAME));
  await page.clock.runFor(42);
  const rawPixels = await countColour(page, [255, 67, 205]);
  const cutPixels = await countColour(page, [255, 205, 67]);
  assert.ok(rawPixels > 2000, `raw spectrum drawn (${rawPixels} pixels)`);
  assert.ok(cutPixels > 200, `cut curve drawn (${cutPixels} pixels)`);
  await page.waitForFunction(() => document.getAnimations().length === 0);
  await page.screenshot({ path: artifactPath('editor-light-1080x720.png') });

  await editor.plugin(samfdCall(-2, plugInfoText({ dark: 2 })));
  await editor.plugin(samfdCall(90, FRAME));
  await page.clock.runFor(42);
  const dark = await page.evaluate(() => ({
    theme: document.documentElement.getAttribute('data-bs-theme'),
    smooth: document.freqChart.data.datasets[1].backgroundColor,
    eq: document.freqChart.data.datasets[3].borderColor,
    makerLogo: getComputedStyle(document.querySelector('footer .tavrik-logo')).filter,
    makerOpacity: getComputedStyle(document.querySelector('#aboutModal .tavrik-logo')).opacity,
    productLogo: getComputedStyle(document.querySelector('footer .plug-logo')).filter,
  }));
  assert.deepEqual(dark, {
    theme: 'dark', smooth: 'rgba(255,67,205,0.3)', eq: 'rgb(200,200,200)',
    makerLogo: 'invert(1)', makerOpacity: '0.5', productLogo: 'none',
  });
  // Colours change through short transitions: let them finish first.
  await page.waitForFunction(() => document.getAnimations().length === 0);
  await page.screenshot({ path: artifactPath('editor-dark-1080x720.png') });

  // At half the width every size halves.
  await page.setViewportSize({ width: 540, height: 360 });
  await page.waitForFunction(() => document.getElementById('ctrleq1').getAnimations().length === 0);
  const half = await layout(page);
  close(half.rootFont, 8.1, 1e-6, 'root font size at 540');
  close(half.chartHeight, 205.2, 1 / 32, 'chart box height at 540');
  close(half.point[0], 15.12, 1 / 32, 'EQ point width at 540');

  assert.deepEqual(editor.errors, []);
  assert.deepEqual(editor.foreignRequests, []);
  await editor.close();
});

test('an EQ point in bypass is an outlined square', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence({ values: { 8: 1 } });
  await page.waitForFunction(() => document.getElementById('ctrleq1').getAnimations().length === 0);
  const look = await page.$eval('#ctrleq1', (el) => {
    const s = getComputedStyle(el);
    return { background: s.backgroundColor, border: s.borderTopWidth + ' ' + s.borderTopStyle + ' ' + s.borderTopColor, color: s.color };
  });
  assert.deepEqual(look, {
    background: 'rgba(0, 0, 0, 0)', border: '2px solid rgb(255, 205, 67)', color: 'rgb(255, 205, 67)',
  });
  await editor.close();
});
