// Controls bound to parameters: what the user's gestures send and what the plug-in's values show.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { PARAMS, normalise, spvfdCall, scmfdCall } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

async function inputValues(editor) {
  return editor.page.evaluate(() =>
    Object.fromEntries([...document.querySelectorAll('input[type=number]')].map((e) => [e.id, e.value])));
}

// Messages of one parameter must come as pairs of equal values (the EQ point's child and the
// band's input each send the change once).
function assertSentInPairs(sent, paramIdx) {
  assert.ok(sent.length > 0 && sent.length % 2 === 0, `expected pairs, got ${JSON.stringify(sent)}`);
  for (let i = 0; i < sent.length; i += 2) {
    assert.deepEqual(sent[i], { msg: 'SPVFUI', paramIdx, value: sent[i].value });
    assert.deepEqual(sent[i + 1], sent[i]);
  }
}

async function drag(page, from, dy, { button = 'left' } = {}) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down({ button });
  await page.mouse.move(from.x, from.y - dy);
  await page.mouse.up({ button });
}

async function showTab(editor, tabId, paneId) {
  await editor.page.click(`#${tabId}`);
  await editor.page.waitForSelector(`#${paneId}.show.active`);
}

test('opening fills every input, then drags, gearing, capture, switches and double-clicks act as specified', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence();
  assert.deepEqual(await inputValues(editor), {
    b1freq: '400', b1gain: '0', b1q: '1', b2freq: '1000', b2gain: '0', b2q: '1',
    b3freq: '3000', b3gain: '0', b3q: '1', b4freq: '6000', b4gain: '0', b4q: '1',
    lowerfreq: '50', upperfreq: '10000', thresholdsmoothing: '10', numfilters: '20',
    filtersq: '8', attack: '100', release: '1000', gainreduction: '50',
  });
  assert.deepEqual(await editor.sent(), [], 'values from the plug-in are not sent back');

  // A drag on band 2's gain input: every move sends index 13 twice with the same value.
  await showTab(editor, 'pills-lowmid-tab', 'tab-lowmid');
  const gain = await editor.centre('#b2gain');
  await drag(page, gain, 10);
  const plain = await editor.takeSent();
  assertSentInPairs(plain, 13);
  const height = await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('b2gain')).height));
  close(plain[0].value, 0.5 + (10 / height) * 0.5 / 4, 1e-12, 'first move');
  const pointTop = await page.evaluate(() => document.getElementById('ctrleq2').offsetTop);

  // Shift makes the same drag four times finer; releasing it restores the gearing.
  await editor.plugin(spvfdCall(13, 0.5));
  await page.keyboard.down('Shift');
  await drag(page, gain, 10);
  await page.keyboard.up('Shift');
  const fine = await editor.takeSent();
  assertSentInPairs(fine, 13);
  close(fine[0].value - 0.5, (plain[0].value - 0.5) / 4, 1e-9, 'shift move');
  await editor.plugin(spvfdCall(13, 0.5));
  await drag(page, gain, 10);
  close((await editor.takeSent())[0].value, plain[0].value, 1e-9, 'gearing after shift');

  // A value from the plug-in moves the input and the point and sends nothing.
  await editor.plugin(spvfdCall(13, 0.75));
  assert.equal(await page.inputValue('#b2gain'), '9');
  const newTop = await page.evaluate(() => document.getElementById('ctrleq2').offsetTop);
  assert.ok(newTop < pointTop, `point moves up: ${newTop} < ${pointTop}`);
  assert.deepEqual(await editor.takeSent(), []);

  // A right-button press captures: plug-in values pass the control by, moves change nothing.
  const attack = await editor.centre('#attack');
  await page.mouse.move(attack.x, attack.y);
  await page.mouse.down({ button: 'right' });
  await editor.plugin(spvfdCall(5, 0.5));
  await page.mouse.move(attack.x, attack.y - 40);
  assert.equal(await page.inputValue('#attack'), '100');
  assert.deepEqual(await editor.takeSent(), []);
  // The release takes the focus away; the text is untouched, so that applies nothing.
  await page.mouse.up({ button: 'right' });
  assert.deepEqual(await editor.takeSent(), []);
  await editor.plugin(spvfdCall(5, 0.5));
  assert.equal(await page.inputValue('#attack'), '505');

  // Double-click returns to the default, sent like any change.
  await page.dblclick('#attack');
  assert.deepEqual(await editor.takeSent(), [{ msg: 'SPVFUI', paramIdx: 5, value: 90 / 990 }]);
  assert.equal(await page.inputValue('#attack'), '100');

  // Switches: a click sets 1 from 0 and 0 from anything else; only exactly 1 shows checked.
  await editor.plugin(spvfdCall(24, 0.5));
  assert.equal(await page.isChecked('#bypass'), false);
  await page.click('#bypass');
  assert.deepEqual(await editor.takeSent(), [{ msg: 'SPVFUI', paramIdx: 24, value: 0 }]);
  await page.click('#bypass');
  assert.deepEqual(await editor.takeSent(), [{ msg: 'SPVFUI', paramIdx: 24, value: 1 }]);
  assert.equal(await page.isChecked('#bypass'), true);
  // A double-click is two clicks and then the default (off, already in force).
  await page.dblclick('#delta');
  assert.deepEqual(await editor.takeSent(), [
    { msg: 'SPVFUI', paramIdx: 25, value: 1 }, { msg: 'SPVFUI', paramIdx: 25, value: 0 }]);
  assert.equal(await page.isChecked('#delta'), false);

  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('shown text, limit links and typed values', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence();
  const p = (id) => PARAMS[id];

  // Shown text goes to the nearest step, halves upward.
  const shown = [
    { id: 9, value: normalise(p(9), -2.25), input: '#b1gain', text: '-2' },
    { id: 9, value: normalise(p(9), 2.25), input: '#b1gain', text: '2.5' },
    { id: 10, value: normalise(p(10), 1234.56), input: '#b1freq', text: '1234.6' },
    { id: 10, value: 0.5, input: '#b1freq', text: '632.5' },
    { id: 11, value: 1, input: '#b1q', text: '5' },
    { id: 4, value: normalise(p(4), 3.14), input: '#filtersq', text: '3.1' },
  ];
  for (const c of shown) {
    await editor.plugin(spvfdCall(c.id, c.value));
    assert.equal(await page.inputValue(c.input), c.text, `${c.input} for ${c.value}`);
  }
  assert.deepEqual(await editor.takeSent(), []);

  // The two limits cannot cross, whether typed or sent by the plug-in.
  await page.fill('#lowerfreq', '2000');
  await page.press('#lowerfreq', 'Enter');
  const lowerSent = await editor.takeSent();
  assert.equal(lowerSent.length, 1);
  close(lowerSent[0].value, normalise(p(1), 2000), 1e-12, 'typed lower limit');
  close(Number(await page.getAttribute('#upperfreq', 'min')), 2000, 1e-9, 'upper limit minimum');
  await editor.plugin(spvfdCall(2, normalise(p(2), 1000)));
  assert.equal(await page.inputValue('#upperfreq'), '2000');
  await editor.plugin(spvfdCall(2, normalise(p(2), 10000)));
  await editor.plugin(spvfdCall(1, normalise(p(1), 15000)));
  assert.equal(await page.inputValue('#lowerfreq'), '10000');
  await editor.takeSent();

  // Typed values: one with no normalised value is never sent and the text returns to the value
  // in force; an empty text counts as 0 in the unit, clamped into the range (the upper limit
  // stops at the lower limit in force). An edit sends one value per control of its parameter.
  await editor.plugin(spvfdCall(1, normalise(p(1), 50)));
  const typed = [
    { input: '#lowerfreq', id: 1, text: '-5', shows: '50', value: normalise(p(1), 50), controls: 0 },
    { input: '#b1freq', id: 10, text: '-100', shows: '632.5', value: normalise(p(10), 632.5), controls: 0 },
    // The lower limit in force is the plug-in's value, as it came: six decimals.
    { input: '#upperfreq', id: 2, text: '', shows: '50', value: Number(normalise(p(1), 50).toFixed(6)), controls: 1 },
    { input: '#lowerfreq', id: 1, text: '', shows: '20', value: 0, controls: 1 },
    { input: '#attack', id: 5, text: '', shows: '10', value: 0, controls: 1 },
    { input: '#b1gain', id: 9, text: '', shows: '0', value: 0.5, controls: 2 },
  ];
  for (const c of typed) {
    await page.fill(c.input, c.text);
    await page.press(c.input, 'Enter');
    assert.equal(await page.inputValue(c.input), c.shows, `${c.input} after "${c.text}"`);
    const sent = await editor.takeSent();
    assert.equal(sent.length, c.controls, `${c.input} after "${c.text}": ${JSON.stringify(sent)}`);
    for (const m of sent) {
      assert.equal(m.paramIdx, c.id);
      close(m.value, c.value, 1e-9, `value sent for "${c.text}" in ${c.input}`);
    }
  }

  // A negative gain is an ordinary value.
  await page.fill('#b1gain', '-6');
  await page.press('#b1gain', 'Enter');
  const gainSent = await editor.takeSent();
  assertSentInPairs(gainSent, 9);
  close(gainSent[0].value, normalise(p(9), -6), 1e-12, 'typed gain');

  assert.deepEqual(editor.errors, []);
  await editor.close();
});

// Values arrive rounded to six decimals and are shown brought to the step, so a field that
// re-applied its untouched text would send a slightly different value: an automation write and
// an undo point in the host from a mere click. Only the user's change of the text is an edit.
test('a click is not an edit: a field sends only text the user changed, once per control', async () => {
  const editor = await browser.open();
  const { page } = editor;
  await editor.openingSequence();
  const p = (id) => PARAMS[id];
  const clickElsewhere = () => page.click('h3');
  const spvfui = (paramIdx, value) => ({ msg: 'SPVFUI', paramIdx, value });

  const gestures = [
    { what: 'a click into a field and one elsewhere', sends: [],
      act: async () => { await page.click('#lowerfreq'); await clickElsewhere(); } },
    { what: 'focus and Tab away', sends: [],
      act: async () => { await page.focus('#attack'); await page.keyboard.press('Tab'); } },
    { what: 'Enter on the shown text', sends: [],
      act: () => page.press('#release', 'Enter') },
    { what: 'a typed value off the step, Enter, then a click elsewhere', sends: [spvfui(1, normalise(p(1), 2000.4))],
      act: async () => { await page.fill('#lowerfreq', '2000.4'); await page.press('#lowerfreq', 'Enter'); await clickElsewhere(); } },
    { what: 'a typed value on a linked field and Enter',
      sends: [spvfui(9, normalise(p(9), -6.2)), spvfui(9, normalise(p(9), -6.2))],
      act: async () => { await page.fill('#b1gain', '-6.2'); await page.press('#b1gain', 'Enter'); } },
    { what: 'a typed value and a click elsewhere', sends: [spvfui(6, normalise(p(6), 2500))],
      act: async () => { await page.fill('#release', '2500'); await clickElsewhere(); } },
    { what: 'the text taken back to what was shown', sends: [],
      act: async () => { await page.fill('#numfilters', '7'); await page.fill('#numfilters', '20'); await clickElsewhere(); } },
    { what: 'a value from the plug-in replacing the typed text', sends: [],
      act: async () => {
        await page.fill('#filtersq', '3');
        await editor.plugin(spvfdCall(4, normalise(p(4), 10)));
        await clickElsewhere();
      } },
  ];
  for (const g of gestures) {
    await g.act();
    assert.deepEqual(await editor.takeSent(), g.sends, g.what);
  }
  assert.equal(await page.inputValue('#filtersq'), '10');

  // A drag sends each move; its release takes the focus away without sending again.
  const attack = await editor.centre('#attack');
  await page.mouse.move(attack.x, attack.y);
  await page.mouse.down();
  await page.mouse.move(attack.x, attack.y - 7);
  assert.equal((await editor.takeSent()).length, 1);
  await page.mouse.up();
  assert.deepEqual(await editor.takeSent(), [], 'the release');

  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('gestures before descriptions and values send nothing that is not a number', async () => {
  const editor = await browser.open();
  const { page } = editor;
  const point = await editor.centre('#ctrleq1');
  await drag(page, point, 40);
  await page.mouse.move(point.x, point.y);
  await page.mouse.wheel(0, 100);
  await page.mouse.dblclick(point.x, point.y);
  await page.dblclick('#attack');
  await page.click('#lowerfreq');
  await page.press('#lowerfreq', 'Enter');
  // Descriptions only: the EQ point's children still have no value.
  await editor.plugin(PARAMS.map(scmfdCall));
  await drag(page, point, 40);
  await page.mouse.dblclick(point.x, point.y);
  await drag(page, await editor.centre('#attack'), 20);

  for (const m of await editor.sent()) {
    assert.ok(Number.isInteger(m.paramIdx) && Number.isFinite(m.value), `not a number: ${JSON.stringify(m)}`);
  }
  assert.deepEqual((await editor.sent()).filter((m) => [8, 9, 10, 11].includes(m.paramIdx)), [],
    'the EQ point has no value to change yet');
  assert.deepEqual(editor.errors, []);
  await editor.close();
});
