// The built document: one self-contained, ASCII-only file, the same bytes on every build.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

test('the command line build writes one deterministic, self-contained ASCII document', () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'tl-page-build-'));
  try {
    const outputs = ['a.html', 'b.html'].map((name) => {
      const out = path.join(dir, name);
      execFileSync(process.execPath, [path.join(repo, 'page', 'build.mjs'), out], { stdio: 'pipe' });
      return readFileSync(out);
    });
    assert.ok(outputs[0].equals(outputs[1]), 'two builds give the same bytes');
    const bytes = outputs[0];
    assert.equal(bytes.findIndex((b) => b > 0x7f), -1, 'every byte is ASCII');
    const html = bytes.toString('ascii');
    assert.equal(html.split('\n')[0],
      '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN" "http://www.w3.org/TR/REC-html40/loose.dtd">');
    assert.ok(html.endsWith('</html>\n'));
    // Nothing refers to another file: every picture, font and style source is inline.
    assert.deepEqual(html.match(/\b(src|href)\s*=\s*(?!["']?(data:|#))["']?[^"'\s>]+/gi) ?? [], []);
    assert.deepEqual(html.match(/url\(\s*(?!["']?data:)[^)]*\)/gi) ?? [], []);
    assert.deepEqual(html.match(/<link\b|@import|sourceMappingURL/gi) ?? [], []);
    assert.equal((html.match(/<script>/g) ?? []).length, 7);
    assert.equal((html.match(/src="data:image\/png;base64,/g) ?? []).length, 4);
    assert.equal((html.match(/url\(data:font\/(woff|woff2);base64,/g) ?? []).length, 2);

    // The two fonts: Latin subsets, weight 400, shown at once with a fallback while loading.
    const latin = 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, ' +
      'U+0329, U+2000-206F, U+2074, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';
    const faces = [...html.matchAll(/@font-face\s*\{([^}]*)\}/g)].map(([, body]) => Object.fromEntries(
      body.replace(/;base64,[^)]*/g, ' base64').split(';').map((d) => d.trim()).filter(Boolean).map((d) => {
        const at = d.indexOf(':');
        return [d.slice(0, at).trim(), d.slice(at + 1).trim()];
      })));
    const face = (family, format) => ({
      'font-family': `'${family}'`, 'font-style': 'normal', 'font-display': 'swap', 'font-weight': '400',
      src: `url(data:font/${format} base64) format('${format}')`, 'unicode-range': latin,
    });
    assert.deepEqual(faces, [face('Oxanium', 'woff'), face('Titillium Web', 'woff2')]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
