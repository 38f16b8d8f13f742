import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

test('descriptions and values fill every input and send nothing back', async () => {
  const editor = await browser.open();
  await editor.openingSequence();
  const shown = await editor.page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll('input[type=number]')].map((e) => [e.id, e.value])));
  assert.deepEqual(shown, {
    b1freq: '400', b1gain: '0', b1q: '1', b2freq: '1000', b2gain: '0', b2q: '1',
    b3freq: '3000', b3gain: '0', b3q: '1', b4freq: '6000', b4gain: '0', b4q: '1',
    lowerfreq: '50', upperfreq: '10000', thresholdsmoothing: '10', numfilters: '20',
    filtersq: '8', attack: '100', release: '1000', gainreduction: '50',
  });
  assert.deepEqual(await editor.sent(), []);
  assert.deepEqual(editor.errors, []);
  assert.deepEqual(editor.foreignRequests, []);
  await editor.close();
});
