// The real plug-in's scripts, recorded by the build (target tl_page_fixtures, program
// tests/plugin/editor_fixture_writer.cpp) for the tests to replay in the page.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
// ctest names the folder; by hand, the release build's is used when it is there.
const named = process.env.TL_PAGE_FIXTURES;
const fixtureDir = named || path.resolve(here, '..', '..', 'build', 'release', 'page-fixtures');

export const recordingPath = (name) => path.join(fixtureDir, name);

// The test option that skips a test without recordings: only a hand run without a build may
// skip; with the folder named, missing files are a failure.
export function skipUnlessRecorded(...names) {
  const recorded = names.every((name) => existsSync(recordingPath(name)));
  return !named && !recorded &&
    `no recorded plug-in scripts in ${fixtureDir}: build the tl_page_fixtures target or set TL_PAGE_FIXTURES`;
}

export function readRecording(name) {
  const file = recordingPath(name);
  assert.ok(existsSync(file), `recorded plug-in scripts missing: ${file}`);
  return JSON.parse(readFileSync(file, 'utf8'));
}

// The payload of a SAMFD script: its tag and its base64 text, decoded as UTF-8.
export function samfdPayload(script) {
  const match = /^SAMFD\(\s*(-?\d+),\s*\d+,\s*"([A-Za-z0-9+/=]*)"\)$/.exec(script);
  assert.ok(match, `not a SAMFD script: ${script.slice(0, 60)}`);
  return { tag: Number(match[1]), text: Buffer.from(match[2], 'base64').toString('utf8') };
}

// Evaluates the scripts one per evaluation, as the web view runs them.
export async function replay(page, scripts) {
  for (const script of scripts) {
    await page.evaluate((text) => { (0, eval)(text); }, script);
  }
}
