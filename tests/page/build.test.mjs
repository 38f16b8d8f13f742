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
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
