// The preset dialogs as a user meets them: every entry of the load list can be chosen each time
// the dialog opens, and typing after SAVE goes into the name field.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, openDialog, dialogClosed } from './harness.mjs';
import { base64, compactJson, samfdCall } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const samfui = (msgTag, text) => ({ msg: 'SAMFUI', msgTag, ctrlTag: -1, data: base64(text) });
const chosenIndex = (page) => page.evaluate(() => document.getElementById('presets').selectedIndex);

test('the load list shows no entry as chosen whenever the dialog opens', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence({ userPresets: ['Mine'] });

  // First thing, the first preset: one key press on the list loads it.
  await openDialog(page, '#loadPreset', 'loadPresetModal');
  assert.equal(await chosenIndex(page), -1, 'first opening');
  await page.focus('#presets');
  await page.keyboard.press('ArrowDown');
  await dialogClosed(page, 'loadPresetModal');
  assert.deepEqual(await editor.takeSent(), [samfui(100, 'Empty')]);

  // After a load, and after the list is rebuilt, the dialog again shows nothing chosen, so the
  // preset just loaded can be loaded again.
  const steps = [
    { label: 'Better bass', message: samfui(100, 'Better bass') },
    { label: 'Better bass', message: samfui(100, 'Better bass') },
    { rebuild: ['Mine', 'Other'] },
    { label: 'Mine', message: samfui(101, 'Mine') },
    { label: 'Mine', message: samfui(101, 'Mine') },
  ];
  for (const s of steps) {
    if (s.rebuild) {
      await editor.plugin(samfdCall(200, compactJson(s.rebuild)));
      assert.equal(await chosenIndex(page), -1, 'rebuilt');
      continue;
    }
    await openDialog(page, '#loadPreset', 'loadPresetModal');
    assert.equal(await chosenIndex(page), -1, `opened to load ${s.label}`);
    await page.selectOption('#presets', { label: s.label });
    await dialogClosed(page, 'loadPresetModal');
    assert.deepEqual(await editor.takeSent(), [s.message], s.label);
  }
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('typing after SAVE goes into the name field', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence();
  for (const name of ['Kick fix', 'Second']) {
    await openDialog(page, '#savePreset', 'savePresetModal');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'presetName');
    // The field keeps the last name; the user selects it and types over it.
    await page.keyboard.press('Control+A');
    await page.keyboard.type(name);
    await page.click('#savePresetModalOk');
    await dialogClosed(page, 'savePresetModal');
    assert.deepEqual(await editor.takeSent(), [samfui(102, name)]);
  }
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
