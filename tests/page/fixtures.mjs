// What the plug-in sends to the editor page: the 26 parameter descriptions in the framework's
// printf form, the values, the plug-in information, user preset lists and analyser frames,
// each wrapped as the script call the plug-in evaluates.

const BAND_FREQ_DEFAULTS = [400, 1000, 3000, 6000];

function param(id, name, type, min, max, def, step, displayType, label) {
  return { id, name, type, min, max, default: def, step, displayType, label };
}

export const PARAMS = (() => {
  const list = [
    param(0, 'Average num bins', 'int', 2, 50, 10, 1, 0, ''),
    param(1, 'Lower limit', 'float', 20, 20000, 50, 1, 1, 'Hz'),
    param(2, 'Upper limit', 'float', 20, 20000, 10000, 1, 1, 'Hz'),
    param(3, 'Number of filters', 'int', 5, 50, 20, 1, 0, ''),
    param(4, 'Filters Q', 'float', 1, 12, 8, 0.1, 0, ''),
    param(5, 'Attack', 'float', 10, 1000, 100, 1, 0, 'ms'),
    param(6, 'Release', 'float', 100, 5000, 1000, 1, 0, 'ms'),
    param(7, 'Gain Reduction', 'float', 0, 100, 50, 1, 0, '%'),
  ];
  for (let band = 1; band <= 4; band++) {
    const base = 8 + 4 * (band - 1);
    list.push(param(base, `Pre Eq Band ${band} Bypass`, 'bool', 0, 1, 0, 1, 0, ''));
    list.push(param(base + 1, `Pre Eq Band ${band} Gain`, 'float', -18, 18, 0, 0.5, 0, 'dB'));
    list.push(param(base + 2, `Pre Eq Band ${band} Freq`, 'float', 20, 20000, BAND_FREQ_DEFAULTS[band - 1], 0.1, 1, 'Hz'));
    list.push(param(base + 3, `Pre Eq Band ${band} Q`, 'float', 0.5, 5, 1, 0.1, 0, ''));
  }
  list.push(param(24, 'Bypass', 'bool', 0, 1, 0, 1, 0, ''));
  list.push(param(25, 'Delta', 'bool', 0, 1, 0, 1, 0, ''));
  return list;
})();

// C's "%f": six digits after the point, no exponent.
export const printfF = (x) => x.toFixed(6);

export function descriptionText(p) {
  return '{' +
    `"id":${p.id}, ` +
    `"name":"${p.name}", ` +
    `"type":"${p.type}", ` +
    `"min":${printfF(p.min)}, ` +
    `"max":${printfF(p.max)}, ` +
    `"default":${printfF(p.default)}, ` +
    `"step":${printfF(p.step)}, ` +
    '"rate":"control",' +
    `"displayType":${p.displayType},` +
    `"label":"${p.label}"` +
    '}';
}

export const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');

// The parameter's shape: frequencies are logarithmic, everything else linear.
export function normalise(p, value) {
  if (p.displayType === 1) {
    return Math.log(value / p.min) / Math.log(p.max / p.min);
  }
  return (value - p.min) / (p.max - p.min);
}

export function denormalise(p, v) {
  if (p.displayType === 1) {
    return p.min * Math.pow(p.max / p.min, v);
  }
  return p.min + v * (p.max - p.min);
}

export const scmfdCall = (p) => {
  const b64 = base64(descriptionText(p));
  return `SCMFD(${p.id}, -1, ${b64.length + 1}, "${b64}")`;
};

export const spvfdCall = (id, normalised) => `SPVFD(${id}, ${printfF(normalised)})`;

export function samfdCall(tag, text) {
  const b64 = base64(text);
  return `SAMFD(${tag}, ${b64.length + 1}, "${b64}")`;
}

export const FACTORY_PRESETS = [
  'Empty', 'Fix the kick', 'Better bass', 'Snare opener', 'Vocals focus', 'Tom de-boxer',
  'Piano sweetener', 'Wideband fixer', 'Floor tom cleanup', 'Overhead improve',
  'Room for improvement', 'Acoustic guitar lovers', 'Heavy guitar in the mix', 'Master sweetener',
];

// The JSON library's compact form: keys sorted, whole doubles keep ".0".
export function compactJson(value) {
  if (Array.isArray(value)) {
    return '[' + value.map(compactJson).join(',') + ']';
  }
  if (value && typeof value === 'object') {
    return '{' + Object.keys(value).sort().map((k) => JSON.stringify(k) + ':' + compactJson(value[k])).join(',') + '}';
  }
  return JSON.stringify(value);
}

// Numbers marked "__d:" are written as doubles.
function compactDoubles(obj) {
  return compactJson(obj).replace(/"__d:([^"]+)"/g, (_, n) => (Number.isInteger(Number(n)) ? `${n}.0` : n));
}

export function plugInfoText(overrides = {}) {
  return compactJson({
    buildDate: 'Apr 16 2024',
    copyright: 'Copyright 2024 Tavrik',
    dark: 0,
    factoryPresets: FACTORY_PRESETS,
    height: 720,
    manufacturer: 'Tavrik',
    name: 'TavrikLumeq',
    trackname: '',
    version: '1.1.0',
    width: 1080,
    ...overrides,
  });
}

export function makeLogFrequencies(count, lo, hi) {
  const s = (Math.log10(hi) - Math.log10(lo)) / (count - 1);
  const out = [];
  for (let i = 0; i < count; i++) {
    out.push(Math.pow(10, i * s + Math.log10(lo)));
  }
  return out;
}

export const FREQS = makeLogFrequencies(256, 20, 20000);

// A frame whose four curves come from functions of the point index; numbers are written as
// the plug-in writes doubles.
export function frameText({ raw, smooth, filters, eq }) {
  const d = (f) => FREQS.map((_, i) => `__d:${f(i)}`);
  return compactDoubles({ eq: d(eq), filters: d(filters), freqs: d((i) => FREQS[i]), raw: d(raw), smooth: d(smooth) });
}

export const constant = (y) => () => y;

// The opening sequence: descriptions, values (index order), information, user presets.
export function openingCalls({ values = {}, userPresets = [], info = {} } = {}) {
  const calls = PARAMS.map(scmfdCall);
  for (const p of PARAMS) {
    const value = p.id in values ? values[p.id] : p.default;
    calls.push(spvfdCall(p.id, normalise(p, value)));
  }
  calls.push(samfdCall(-2, plugInfoText(info)));
  calls.push(samfdCall(200, compactJson(userPresets)));
  return calls;
}
