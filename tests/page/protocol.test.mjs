// The page's end of the channel (the functions the plug-in calls and the senders) and the
// control registry with its value mappings.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './harness.mjs';
import { PARAMS, base64, descriptionText } from './fixtures.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const close = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

// Runs call texts in the page and returns, per call, the console lines it wrote, the message
// texts it posted (as JSON text, so key order counts), the "ControlChange" events it fired and
// the error it threw.
function run(page, calls, { host = true } = {}) {
  return page.evaluate(({ calls, host }) => {
    const out = [];
    const log = console.log;
    const saved = window.IPlugSendMsg;
    let current;
    console.log = (...args) => current.logs.push(args.map(String).join(' '));
    window.IPlugSendMsg = host ? (m) => current.posted.push(JSON.stringify(m)) : undefined;
    const onEvent = (e) => current.events.push(e.detail);
    window.addEventListener('ControlChange', onEvent);
    try {
      for (const text of calls) {
        current = { logs: [], posted: [], events: [], error: null };
        try {
          (0, eval)(text);
        } catch (e) {
          current.error = e.name;
        }
        out.push(current);
      }
    } finally {
      console.log = log;
      window.IPlugSendMsg = saved;
      window.removeEventListener('ControlChange', onEvent);
    }
    return out;
  }, { calls, host });
}

test('functions the plug-in calls: log texts, descriptions and events', async () => {
  const editor = await browser.open();
  const b64 = base64(descriptionText(PARAMS[5]));
  const cases = [
    { call: 'SPVFD(5, 0.090909)', logs: ['paramIdx: 5 value:0.090909'] },
    { call: `SCMFD(5, -1, ${b64.length + 1}, "${b64}")`, logs: [`SCMFD ctrlTag: 5 msgTag:-1msg:${b64}`] },
    { call: 'SCMFD(5, 7, 1, "")', logs: ['SCMFD ctrlTag: 5 msgTag:7msg:'] },
    { call: 'SMMFD(144, 60, 127)', logs: ['Got MIDI Message144:60:127'] },
    { call: 'SSMFD(0, 3, "AAAA")', logs: ['Got Sysex Message'] },
    { call: 'SCVFD(7, 0.250000)', logs: [], events: [{ tag: 7, value: 0.25 }] },
    { call: 'SAMFD(91, 5, "e30=")', logs: [] },
  ];
  const results = await run(editor.page, cases.map((c) => c.call));
  cases.forEach((c, i) => {
    assert.deepEqual(results[i], { logs: c.logs, posted: [], events: c.events ?? [], error: null }, c.call);
  });
  // Only the description (tag -1) reaches the registry and the attack input.
  const state = await editor.page.evaluate(() => ({
    parameters: parameters.map((d) => d.id),
    attack: GetControlByParamId(5).map((c) => [c._minVal, c._maxVal, c._step, c.getValue()]),
  }));
  assert.deepEqual(state, { parameters: [5], attack: [[10, 1000, 1, 0.090909]] });
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

test('senders: message objects in key order, SAMFUI defaults, nothing without a host', async () => {
  const editor = await browser.open();
  const cases = [
    { call: 'SPVFUI(13, 0.25)', posted: ['{"msg":"SPVFUI","paramIdx":13,"value":0.25}'] },
    { call: 'BPCFUI(13)', posted: ['{"msg":"BPCFUI","paramIdx":13}'] },
    { call: 'EPCFUI(13)', posted: ['{"msg":"EPCFUI","paramIdx":13}'] },
    { call: 'SAMFUI(100)', logs: ['0'], posted: ['{"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"MA=="}'] },
    { call: 'SAMFUI(101, -1, "Empty")', logs: ['Empty'],
      posted: ['{"msg":"SAMFUI","msgTag":101,"ctrlTag":-1,"data":"RW1wdHk="}'] },
    { call: 'SAMFUI(102, 4, "")', logs: [''], posted: ['{"msg":"SAMFUI","msgTag":102,"ctrlTag":4,"data":""}'] },
    // Text goes out as its UTF-8 bytes, whatever its characters.
    { call: 'SAMFUI(102, -1, "Caf\\u00e9")', logs: ['Caf\u00e9'],
      posted: ['{"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":"Q2Fmw6k="}'] },
    { call: 'SAMFUI(102, -1, "\\u65e5\\u{1F3B8}")', logs: ['\u65e5\u{1F3B8}'],
      posted: ['{"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":"5pel8J+OuA=="}'] },
    { call: 'SMMFUI(144, 60, 127)', posted: ['{"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":127}'] },
    { call: 'SSMFUI()', posted: ['{"msg":"SSMFUI","data":0}'] },
    { call: 'SSMFUI("abc")', posted: ['{"msg":"SSMFUI","data":"abc"}'] },
  ];
  const calls = cases.map((c) => c.call);
  const withHost = await run(editor.page, calls);
  cases.forEach((c, i) => {
    assert.deepEqual(withHost[i], { logs: c.logs ?? [], posted: c.posted, events: [], error: c.error ?? null }, c.call);
  });
  // In a plain browser the senders send nothing and raise nothing (SAMFUI still logs).
  const withoutHost = await run(editor.page, calls, { host: false });
  cases.forEach((c, i) => {
    assert.deepEqual(withoutHost[i], { logs: c.logs ?? [], posted: [], events: [], error: null }, `${c.call} without host`);
  });
  assert.deepEqual(editor.errors, []);
  await editor.close();
});

// The 46 controls in set-up order: each EQ point's four children (frequency, gain, Q, bypass)
// before the point itself, then the band switches and inputs, then the processing panel.
function expectedRegistry() {
  const list = [];
  for (let n = 1; n <= 4; n++) {
    const base = 8 + 4 * (n - 1);
    for (const idx of [base + 2, base + 1, base + 3, base]) {
      list.push(['iControl', idx, `ctrleq${n}`]);
    }
    list.push(['ieqcontrol', null, `ctrleq${n}`]);
  }
  for (let n = 1; n <= 4; n++) {
    const base = 8 + 4 * (n - 1);
    list.push(['iSwitch', base, `b${n}byp`], ['iDraggableInput', base + 2, `b${n}freq`],
      ['iDraggableInput', base + 1, `b${n}gain`], ['iDraggableInput', base + 3, `b${n}q`]);
  }
  list.push(['iSwitch', 25, 'delta'], ['iSwitch', 24, 'bypass']);
  const inputs = [['lowerfreq', 1], ['upperfreq', 2], ['thresholdsmoothing', 0], ['numfilters', 3],
    ['filtersq', 4], ['attack', 5], ['release', 6], ['gainreduction', 7]];
  for (const [id, idx] of inputs) {
    list.push(['iDraggableInput', idx, id]);
  }
  return list;
}

test('the registry: 46 controls in set-up order, built once, with their start values', async () => {
  const editor = await browser.open();
  const state = await editor.page.evaluate(() => {
    SetupControls();
    const describe = (c) => [c._minVal, c._maxVal, c._defaultVal, c._value, c._step, c._displayType];
    return {
      registry: controls.map((c) => [c.constructor.name, Number.isNaN(c.getParamIdx()) ? null : c.getParamIdx(),
        c.getDomElement().id]),
      linked13: GetControlByParamId('13').map((c) => c.constructor.name),
      byMessage: GetControlByMessageId(-1).length,
      switchStart: describe(controls.find((c) => c.getDomElement().id === 'delta')),
      childStart: describe(controls[0]),
      gearing: controls.find((c) => c.getDomElement().id === 'attack')._gearing,
    };
  });
  assert.deepEqual(state.registry, expectedRegistry());
  assert.deepEqual(state.linked13, ['iControl', 'iDraggableInput']);
  assert.equal(state.byMessage, 46);
  // Attributes absent: range 0..0, default 0, value 0, linear, an infinite step reciprocal.
  assert.deepEqual(state.switchStart, [0, 0, 0, 0, Infinity, 0]);
  // An EQ point's child knows only its index until its description and value arrive.
  assert.ok(state.childStart.every(Number.isNaN), JSON.stringify(state.childStart));
  assert.equal(state.gearing, 4);
  await editor.close();
});

test('mappings between normalised values and the parameter unit', async () => {
  const editor = await browser.open();
  const cases = [
    { type: 0, min: 10, max: 1000, v: 0.5, x: 505 },
    { type: 1, min: 20, max: 20000, v: 0.5, x: 20 * Math.sqrt(1000) },
    { type: 1, min: 20, max: 20000, v: Math.log(50) / Math.log(1000), x: 1000 },
    { type: 1, min: 0, max: 1, v: 0.5, x: Math.sqrt(0.000001) },
    { type: 3, min: 0, max: 100, v: 0.25, x: 50 },
    { type: 4, min: 0, max: 100, v: 0.5, x: 25 },
    { type: 5, min: 0, max: 100, v: 0.5, x: 100 * Math.pow(0.5, 0.3) },
    { type: 6, min: -10, max: 10, v: 0.5, x: -10 + 20 / 8 },
    { type: 2, min: 0, max: 1, v: 0.5, x: undefined },
    { type: 7, min: 0, max: 1, v: 0.5, x: undefined },
  ];
  const results = await editor.page.evaluate((cases) => cases.map((c) => {
    const control = new iControl({ id: 'attack', paramData: { id: 5 } });
    control.setParamData({ id: 5, min: c.min, max: c.max, default: c.min, step: 1, displayType: c.type, label: '' });
    return { from: control.fromNormalized(c.v), to: control.toNormalized(c.x) };
  }), cases);
  cases.forEach((c, i) => {
    const what = `type ${c.type} on ${c.min}..${c.max}`;
    if (c.x === undefined) {
      assert.deepEqual(results[i], { from: undefined, to: undefined }, what);  // no mapping either way
      return;
    }
    close(results[i].from, c.x, 1e-9 * Math.max(1, Math.abs(c.x)), `${what} from ${c.v}`);
    close(results[i].to, c.v, 1e-12, `${what} to ${c.x}`);
  });
  // The worked figure: 1000 Hz on the 20..20000 Hz axis.
  close(Math.log(50) / Math.log(1000), 0.56632, 1e-5, '1000 Hz normalised');
  await editor.close();
});
