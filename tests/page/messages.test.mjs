// Tagged messages: preset lists and requests, the About dialog and colour mode, resizing.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openDialog, dialogClosed } from './harness.mjs';
import { FACTORY_PRESETS, base64, compactJson, plugInfoText, samfdCall } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// Texts travel as UTF-8 in base64.
const samfui = (msgTag, text) => ({ msg: 'SAMFUI', msgTag, ctrlTag: -1, data: base64(text) });

const XSS_NAME = '<img src=x onerror="window.__pwned=1">';

test('preset list, loading and saving', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence({ userPresets: ['Mine', XSS_NAME, 'Caf\u00e9'] });

  const options = () => page.$$eval('#presets option', (list) =>
    list.map((o) => ({ text: o.textContent, value: o.value, cls: o.className, disabled: o.disabled })));
  const expected = (users) => [
    { text: 'Factory Presets', value: 'Factory Presets', cls: '', disabled: true },
    ...FACTORY_PRESETS.map((name) => ({ text: name, value: name, cls: 'factory-preset', disabled: false })),
    { text: 'User Presets', value: 'User Presets', cls: '', disabled: true },
    ...users.map((name) => ({ text: name, value: name, cls: 'user-preset', disabled: false })),
  ];
  assert.deepEqual(await options(), expected(['Mine', XSS_NAME, 'Caf\u00e9']));
  assert.equal(await page.$$eval('#presets img, #presets b img', (l) => l.length), 0);

  const choices = [
    { label: 'Better bass', message: samfui(100, 'Better bass') },
    { label: 'Mine', message: samfui(101, 'Mine') },
    { label: XSS_NAME, message: samfui(101, XSS_NAME) },
    { label: 'Caf\u00e9', message: samfui(101, 'Caf\u00e9') },
  ];
  for (const c of choices) {
    await openDialog(page, '#loadPreset', 'loadPresetModal');
    await page.selectOption('#presets', { label: c.label });
    await dialogClosed(page, 'loadPresetModal');
    assert.deepEqual(await editor.takeSent(), [c.message], c.label);
  }

  // After a save the list is rebuilt and still sends one message per selection.
  await openDialog(page, '#savePreset', 'savePresetModal');
  await page.fill('#presetName', 'Kick fix 2');
  await page.click('#savePresetModalOk');
  await dialogClosed(page, 'savePresetModal');
  assert.deepEqual(await editor.takeSent(), [samfui(102, 'Kick fix 2')]);
  await editor.plugin(samfdCall(200, compactJson(['Kick fix 2', 'Mine'])));
  assert.deepEqual(await options(), expected(['Kick fix 2', 'Mine']));
  await openDialog(page, '#loadPreset', 'loadPresetModal');
  await page.selectOption('#presets', { label: 'Kick fix 2' });
  await dialogClosed(page, 'loadPresetModal');
  assert.deepEqual(await editor.takeSent(), [samfui(101, 'Kick fix 2')]);

  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('About dialog: information as text, colour mode sent once per change', async () => {
  const editor = await browser.open();
  const { page } = editor;
  const info = { copyright: XSS_NAME.replace('__pwned=1', '__pwned=2'), version: '<b>1.1.0</b>' };
  await editor.openingSequence({ info });
  const paragraph = () => page.$eval('#aboutModal .modal-body p', (p) => ({
    text: [...p.childNodes].map((n) => (n.nodeName === 'BR' ? '\n' : n.textContent)).join(''),
    tags: p.querySelectorAll('*').length,
  }));
  assert.deepEqual(await paragraph(), {
    text: `Version <b>1.1.0</b>\n${info.copyright}\nBuilt on Apr 16 2024`,
    tags: 2,  // the two line breaks
  });

  // Several openings, and the information sent again in between, then one change.
  for (let i = 0; i < 3; i++) {
    await openDialog(page, 'footer .plug-logo', 'aboutModal');
    assert.equal(await page.inputValue('#dark'), '0');
    await page.click('#aboutModalOk');
    await dialogClosed(page, 'aboutModal');
    await editor.plugin(samfdCall(-2, plugInfoText(info)));
  }
  await openDialog(page, 'footer .plug-logo', 'aboutModal');
  await page.selectOption('#dark', '2');
  assert.deepEqual(await editor.takeSent(), [samfui(999, '{"dark":"2"}')]);
  assert.equal(await page.getAttribute('html', 'data-bs-theme'), 'dark');
  await page.selectOption('#dark', '1');
  assert.deepEqual(await editor.takeSent(), [samfui(999, '{"dark":"1"}')]);
  assert.equal(await page.getAttribute('html', 'data-bs-theme'), 'light');
  await page.click('#aboutModalOk');
  await dialogClosed(page, 'aboutModal');
  // Reopening shows the mode last chosen.
  await openDialog(page, 'footer .plug-logo', 'aboutModal');
  assert.equal(await page.inputValue('#dark'), '1');

  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  assert.deepEqual(await paragraph(), {
    text: `Version <b>1.1.0</b>\n${info.copyright}\nBuilt on Apr 16 2024`, tags: 2 });
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

// Switches the emulated system scheme and waits until the page's own listener has run (change
// events go to the media query lists in the order they were made; the page's came first).
async function switchScheme(page, colorScheme) {
  await page.evaluate(() => {
    window.__schemeChanged = false;
    matchMedia('(prefers-color-scheme: dark)').addEventListener('change', () => { window.__schemeChanged = true; },
      { once: true });
  });
  await page.emulateMedia({ colorScheme });
  await page.waitForFunction(() => window.__schemeChanged);
}

test('colour modes; the system scheme counts only in the automatic mode', async () => {
  const editor = await browser.open({ colorScheme: 'dark' });
  const { page } = editor;
  const state = () => page.evaluate(() => {
    const scales = document.freqChart.options.scales;
    return {
      theme: document.documentElement.getAttribute('data-bs-theme'),
      grids: [scales.xAxes[0].gridLines.color, scales.yAxes[0].gridLines.color],
      secondaryBg: getComputedStyle(document.body).getPropertyValue('--bs-secondary-bg').trim(),
    };
  });
  assert.equal((await state()).theme, 'light', 'the markup starts light');
  await editor.openingSequence({ info: { dark: 0 } });
  const steps = [
    { scheme: 'light', theme: 'light' },
    { scheme: 'dark', theme: 'dark' },
    { dark: 2, theme: 'dark' },
    { scheme: 'light', theme: 'dark' },
    { dark: '1', theme: 'light' },
    { scheme: 'dark', theme: 'light' },
    { dark: 5, theme: 'light' },       // another mode leaves the theme as it is
    { dark: '0', theme: 'dark' },
  ];
  for (const s of steps) {
    if (s.scheme) {
      await switchScheme(page, s.scheme);
    } else {
      await editor.plugin(samfdCall(-2, plugInfoText({ dark: s.dark })));
    }
    const now = await state();
    const what = JSON.stringify(s);
    assert.equal(now.theme, s.theme, what);
    // The grid lines of the frequency axis and level axis "A" take the mode's colour.
    if (s.dark !== undefined) {
      assert.deepEqual(now.grids, [now.secondaryBg, now.secondaryBg], what);
    }
  }
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('the resize handle sends at most one request per 100 ms, clamped to half and twice the width', async () => {
  const t0 = Date.parse('2024-04-16T12:00:00Z');
  const editor = await browser.open({ fixedTime: t0 });
  const { page } = editor;
  await editor.openingSequence();
  const box = await page.evaluate(() => {
    const r = document.querySelector('body > div[style*="nwse"], body > div[style*="border-right:8px"]').getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  const steps = [
    { at: 0, x: 100, sends: null },                  // within 100 ms of set-up
    { at: 101, x: 100, sends: { x: 540, y: 360 } },
    { at: 101, x: 700, sends: null },
    { at: 201, x: 700, sends: null },                // exactly 100 ms later
    { at: 202, x: 700.5, sends: { x: 700.5, y: 467 } },
    { at: 400, x: 3000, sends: { x: 2160, y: 1440 } },
  ];
  for (const s of steps) {
    await page.clock.setFixedTime(t0 + s.at);
    await page.mouse.move(s.x, box.y);
    const expected = s.sends ? [samfui(-99, JSON.stringify(s.sends))] : [];
    assert.deepEqual(await editor.takeSent(), expected, `move to ${s.x} at +${s.at} ms`);
  }
  await page.mouse.up();
  await page.clock.setFixedTime(t0 + 600);
  await page.mouse.move(300, box.y);
  assert.deepEqual(await editor.takeSent(), [], 'released: nothing follows');
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('a screen below 900 pixels asks once for 800 x 600', async () => {
  for (const [screenHeight, expected] of [[899, [samfui(-99, '{"x":800,"y":600}')]], [900, []]]) {
    const editor = await browser.open({ screenHeight });
    await editor.openingSequence();
    assert.deepEqual(await editor.sent(), expected, `screen ${screenHeight}`);
    await editor.close();
  }
});
