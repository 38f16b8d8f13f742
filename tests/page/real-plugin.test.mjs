// The page against the real plug-in: replays the scripts one real editor opening evaluates, and one
// analyser frame, as recorded by the build (target tl_page_fixtures), and checks what the page shows.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openDialog, dialogClosed } from './harness.mjs';
import { FACTORY_PRESETS } from './fixtures.mjs';
import { readRecording, replay, samfdPayload, skipUnlessRecorded } from './recorded.mjs';

const OPEN_FILE = 'editor-open.json';
const FRAME_FILE = 'editor-frame.json';
const NAMES_FILE = 'editor-names.json';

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

test('a real editor opening and analyser frame show the defaults, the presets, the information and the curves',
  { skip: skipUnlessRecorded(OPEN_FILE, FRAME_FILE) }, async () => {
    const opening = readRecording(OPEN_FILE);
    const frames = readRecording(FRAME_FILE);
    assert.deepEqual(opening.map((s) => s.replace(/^(SCMFD|SPVFD|SAMFD\(-?\d+).*$/s, '$1')),
      [...Array(26).fill('SCMFD'), ...Array(26).fill('SPVFD'), 'SAMFD(-2', 'SAMFD(200'],
      'the opening is descriptions, values, information and user presets');
    assert.equal(frames.length, 1);
    const frame = JSON.parse(samfdPayload(frames[0]).text);

    const browser = await launchBrowser();
    try {
      const editor = await browser.open();
      const { page } = editor;
      await replay(page, opening);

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

// Names beyond ASCII travel as UTF-8 both ways: typed in the save dialog they reach the plug-in
// as their UTF-8 bytes and become files of exactly that name; listed back they show as typed;
// chosen in the list they load their file, as does a file the user named by hand.
const TYPED_NAMES = ['Caf\u00e9', 'Gr\u00fcn', 'Stra\u00dfe', '\u65e5\u672c\u8a9e'];
const USER_FILE_NAME = 'Se\u00f1al \u266a \u{1F3B8}';

test('preset names beyond ASCII are saved, listed and loaded exactly', { skip: skipUnlessRecorded(NAMES_FILE) },
  async () => {
    const conversation = readRecording(NAMES_FILE);
    assert.deepEqual(conversation.saves.map((s) => s.name), TYPED_NAMES);
    assert.deepEqual(conversation.loads.map((l) => l.name), [USER_FILE_NAME, ...TYPED_NAMES]);
    // What the plug-in made of the saves: one file per name, byte for byte.
    assert.deepEqual(conversation.files, [USER_FILE_NAME, ...TYPED_NAMES].map((n) => `${n}.fxp`).sort());

    const browser = await launchBrowser();
    try {
      const editor = await browser.open();
      const { page } = editor;
      const userOptions = () => page.$$eval('#presets option.user-preset', (list) =>
        list.map((o) => ({ text: o.textContent, value: o.value })));
      const asOptions = (names) => names.map((name) => ({ text: name, value: name }));

      await replay(page, conversation.opening);
      assert.deepEqual(await userOptions(), asOptions([USER_FILE_NAME]));

      for (const save of conversation.saves) {
        await openDialog(page, '#savePreset', 'savePresetModal');
        await page.fill('#presetName', save.name);
        await page.click('#savePresetModalOk');
        await dialogClosed(page, 'savePresetModal');
        assert.deepEqual(await editor.takeSent(), [save.request], `saving ${save.name}`);
        await replay(page, save.answer);
      }
      const sortedByText = (options) => options.slice().sort((a, b) => (a.text < b.text ? -1 : 1));
      assert.deepEqual(sortedByText(await userOptions()), sortedByText(asOptions([USER_FILE_NAME, ...TYPED_NAMES])));

      for (const load of conversation.loads) {
        await openDialog(page, '#loadPreset', 'loadPresetModal');
        await page.selectOption('#presets', { label: load.name });
        await dialogClosed(page, 'loadPresetModal');
        assert.deepEqual(await editor.takeSent(), [load.request], `loading ${load.name}`);
        await replay(page, load.answer);
        assert.equal(await page.inputValue('#attack'), String(load.attack), `the attack time ${load.name} holds`);
      }
      assert.deepEqual(editor.errors, []);
      await editor.close();
    } finally {
      await browser.close();
    }
  });
