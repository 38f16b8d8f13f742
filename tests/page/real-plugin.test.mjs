// The page against the real plug-in: replays the scripts one real editor opening evaluates, and one
// analyser frame, as recorded by the build (target tl_page_fixtures), and checks what the page shows.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './harness.mjs';
import { FACTORY_PRESETS } from './fixtures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// ctest names the folder; by hand, the release build's is used when it is there.
const named = process.env.TL_PAGE_FIXTURES;
const fixtureDir = named || path.resolve(here, '..', '..', 'build', 'release', 'page-fixtures');
const OPEN_FILE = path.join(fixtureDir, 'editor-open.json');
const FRAME_FILE = path.join(fixtureDir, 'editor-frame.json');
const recorded = existsSync(OPEN_FILE) && existsSync(FRAME_FILE);
// Only a hand run without a build may skip; with the folder named, missing files are a failure.
const skip = !named && !recorded &&
  `no recorded plug-in scripts in ${fixtureDir}: build the tl_page_fixtures target or set TL_PAGE_FIXTURES`;

const readScripts = (file) => {
  assert.ok(existsSync(file), `recorded plug-in scripts missing: ${file}`);
  return JSON.parse(readFileSync(file, 'utf8'));
};

// The defaults as the inputs show them.
const DEFAULT_TEXTS = {
  thresholdsmoothing: '10', lowerfreq: '50', upperfreq: '10000', numfilters: '20', filtersq: '8',
  attack: '100', release: '1000', gainreduction: '50',
  b1gain: '0', b1freq: '400', b1q: '1', b2gain: '0', b2freq: '1000', b2q: '1',
  b3gain: '0', b3freq: '3000', b3q: '1', b4gain: '0', b4freq: '6000', b4q: '1',
};
const BAND_FREQS = [400, 1000, 3000, 6000];

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

// The payload of a SAMFD script: its base64 text, decoded.
function samfdPayload(script) {
  const match = /^SAMFD\(\s*(-?\d+),\s*\d+,\s*"([A-Za-z0-9+/=]*)"\)$/.exec(script);
  assert.ok(match, `not a SAMFD script: ${script.slice(0, 60)}`);
  return { tag: Number(match[1]), text: Buffer.from(match[2], 'base64').toString('utf8') };
}

test('a real editor opening and analyser frame show the defaults, the presets, the information and the curves',
  { skip }, async () => {
    const opening = readScripts(OPEN_FILE);
    const frames = readScripts(FRAME_FILE);
    assert.deepEqual(opening.map((s) => s.replace(/^(SCMFD|SPVFD|SAMFD\(-?\d+).*$/s, '$1')),
      [...Array(26).fill('SCMFD'), ...Array(26).fill('SPVFD'), 'SAMFD(-2', 'SAMFD(200'],
      'the opening is descriptions, values, information and user presets');
    assert.equal(frames.length, 1);
    const frame = JSON.parse(samfdPayload(frames[0]).text);

    const browser = await launchBrowser();
    try {
      const editor = await browser.open();
      const { page } = editor;
      // One script per evaluation, as the web view runs them.
      for (const script of opening) {
        await page.evaluate((text) => { (0, eval)(text); }, script);
      }

      assert.deepEqual(await page.evaluate(() =>
        Object.fromEntries([...document.querySelectorAll('input[type=number]')].map((e) => [e.id, e.value]))),
      DEFAULT_TEXTS);
      const switches = await page.$$eval('input[data-controltype=switch]', (list) =>
        list.map((e) => [e.id, e.checked]));
      assert.deepEqual(switches, ['b1byp', 'b2byp', 'b3byp', 'b4byp', 'delta', 'bypass'].map((id) => [id, false]));

      // Gain 0 dB puts each point halfway between the -18 and +18 dB pixels, on its band's frequency.
      const points = await page.evaluate((freqs) => {
        const chart = document.freqChart;
        return freqs.map((f, i) => {
          const point = document.getElementById(`ctrleq${i + 1}`);
          return {
            cx: point.offsetLeft + point.offsetWidth / 2,
            cy: point.offsetTop + point.offsetHeight / 2,
            x: chart.scales['x-axis-0'].getPixelForValue(f),
            y: (chart.scales.B.getPixelForValue(-18) + chart.scales.B.getPixelForValue(18)) / 2,
          };
        });
      }, BAND_FREQS);
      points.forEach((p, i) => {
        close(p.cx, p.x, 0.5, `point ${i + 1} frequency`);
        close(p.cy, p.y, 0.5, `point ${i + 1} gain`);
      });

      const options = await page.$$eval('#presets option', (list) =>
        list.map((o) => [o.textContent, o.disabled]));
      assert.deepEqual(options, [
        ['Factory Presets', true], ...FACTORY_PRESETS.map((name) => [name, false]), ['User Presets', true]]);

      const about = await page.$eval('#aboutModal .modal-body p', (p) =>
        [...p.childNodes].map((n) => (n.nodeName === 'BR' ? '\n' : n.textContent)).join('').split('\n'));
      assert.equal(about.length, 3, JSON.stringify(about));
      assert.equal(about[0], 'Version 1.1.0');
      assert.match(about[2], /^Built on [A-Z][a-z]{2} [ \d]\d \d{4}$/);

      assert.deepEqual(await editor.sent(), [], 'the page sends nothing back while the plug-in opens it');
      assert.deepEqual(editor.errors, []);

      // The frame, read back before the chart's timer draws it (a drawing resets the cuts).
      const sets = await page.evaluate((text) => {
        (0, eval)(text);
        return document.freqChart.data.datasets.slice(0, 4).map((d) => d.data.map((p) => [p.x, p.y]));
      }, frames[0]);
      ['raw', 'smooth', 'filters', 'eq'].forEach((name, i) => {
        assert.equal(sets[i].length, frame.freqs.length, `${name}: point count`);
        assert.ok(frame.freqs.length > 0, 'the frame has points');
        // The first frame is taken as it is.
        assert.deepEqual(sets[i], frame.freqs.map((x, k) => [x, frame[name][k]]), name);
      });
      assert.ok(sets[2].some(([, y]) => y < 0), 'some filters cut below 0 dB');
      await page.waitForFunction(() => !chartMustRedraw);
      assert.deepEqual(await editor.sent(), []);
      assert.deepEqual(editor.errors, []);
      await editor.close();
    } finally {
      await browser.close();
    }
  });
