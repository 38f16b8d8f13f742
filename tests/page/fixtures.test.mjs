// The plug-in side that the browser tests play must match the plug-in's own texts.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PARAMS, FREQS, descriptionText, normalise, scmfdCall, spvfdCall, samfdCall } from './fixtures.mjs';

test('descriptions, values and envelopes are written as the plug-in writes them', () => {
  assert.equal(PARAMS.length, 26);
  assert.deepEqual(PARAMS.map((p) => p.id), [...Array(26).keys()]);
  assert.equal(descriptionText(PARAMS[1]),
    '{"id":1, "name":"Lower limit", "type":"float", "min":20.000000, "max":20000.000000, ' +
    '"default":50.000000, "step":1.000000, "rate":"control","displayType":1,"label":"Hz"}');
  assert.equal(descriptionText(PARAMS[0]).length, 165);
  assert.match(scmfdCall(PARAMS[0]), /^SCMFD\(0, -1, 221, "[A-Za-z0-9+/]+={0,2}"\)$/);
  assert.match(descriptionText(PARAMS[13]), /"min":-18\.000000, .*"step":0\.500000, /);
  assert.deepEqual(PARAMS.filter((p) => p.displayType === 1).map((p) => p.id), [1, 2, 10, 14, 18, 22]);
  assert.ok(PARAMS.filter((p) => p.type === 'bool').every((p) => p.label === ''));
  assert.equal(spvfdCall(5, normalise(PARAMS[5], 100)), 'SPVFD(5, 0.090909)');
  assert.equal(spvfdCall(1, normalise(PARAMS[1], 50)), 'SPVFD(1, 0.132647)');
  assert.equal(spvfdCall(24, 1), 'SPVFD(24, 1.000000)');
  assert.equal(samfdCall(200, ''), 'SAMFD(200, 1, "")');
  assert.equal(FREQS.length, 256);
  for (const [i, f] of [[0, 20], [85, 200], [170, 2000], [255, 20000]]) {
    assert.ok(Math.abs(FREQS[i] - f) < f * 1e-12, `frequency ${i}`);
  }
});
