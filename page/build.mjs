// Builds the editor page into one self-contained, ASCII-only HTML document: the markup of
// src/page.html with Bootstrap's style sheet and script bundle, Chart.js, the page's own style
// sheet and scripts, both fonts and both logos inline.
//
//   node build.mjs [OUT]     (default OUT: dist/tavriklumeq.html)
//
// The output depends only on the inputs (no dates, no absolute paths), so the same sources
// always give the same bytes.

import { readFileSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const src = (name) => path.join(here, 'src', name);
const modules = (...parts) => path.join(here, 'node_modules', ...parts);

const LATIN_RANGE = 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, ' +
  'U+0308, U+0329, U+2000-206F, U+2074, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';

const FONTS = [
  { family: 'Oxanium', format: 'woff', file: modules('@fontsource', 'oxanium', 'files', 'oxanium-latin-400-normal.woff') },
  { family: 'Titillium Web', format: 'woff2',
    file: modules('@fontsource', 'titillium-web', 'files', 'titillium-web-latin-400-normal.woff2') },
];

// Script blocks in the order they run.
const SCRIPTS = {
  'bootstrap-bundle': modules('bootstrap', 'dist', 'js', 'bootstrap.bundle.min.js'),
  'chart-js': modules('chart.js', 'dist', 'Chart.min.js'),
  'parameters-handling': src('parameters-handling.js'),
  'controls': src('controls.js'),
  'eq-control': src('eq-control.js'),
  'main': src('main.js'),
  'chart-setup': src('chart-setup.js'),
};

const read = (file) => readFileSync(file, 'utf8');

function dataUrl(mime, file) {
  return `data:${mime};base64,${readFileSync(file).toString('base64')}`;
}

// Libraries ship source-map comments; the document must not point anywhere.
function stripSourceMap(text) {
  return text.replace(/\n?\/[*/]# sourceMappingURL=[^\n]*(\*\/)?\s*$/, '');
}

function hex(code) {
  return code.toString(16).toUpperCase().padStart(4, '0');
}

// Every character outside ASCII becomes an escape that means the same character: \uXXXX per
// UTF-16 unit in script (valid in strings, templates, regular expressions, identifiers and
// comments), \XXXX followed by a space in CSS.
function asciiScript(text) {
  return text.replace(/[^\x00-\x7F]/g, (c) => '\\u' + hex(c.charCodeAt(0)));
}

function asciiCss(text) {
  return text.replace(/[^\x00-\x7F]/gu, (c) => '\\' + hex(c.codePointAt(0)) + ' ');
}

// Text inside a script or style element must not end it early.
function checkRawText(name, text, tag) {
  const end = new RegExp('</' + tag, 'i');
  if (end.test(text)) {
    throw new Error(`${name}: contains "</${tag}"`);
  }
  if (tag === 'script' && /<!--/.test(text)) {
    throw new Error(`${name}: contains "<!--"`);
  }
}

function fontFaces() {
  return FONTS.map((font) => [
    '@font-face {',
    `  font-family: '${font.family}';`,
    '  font-style: normal;',
    '  font-display: swap;',
    '  font-weight: 400;',
    `  src: url(${dataUrl('font/' + font.format, font.file)}) format('${font.format}');`,
    `  unicode-range: ${LATIN_RANGE};`,
    '}',
  ].join('\n')).join('\n') + '\n';
}

function fill(template, pieces, where) {
  const used = new Set();
  const out = template.replace(/\{\{([a-z0-9-]+)\}\}/g, (token, name) => {
    if (!(name in pieces)) {
      throw new Error(`${where}: unknown piece ${token}`);
    }
    used.add(name);
    return pieces[name];
  });
  for (const name of Object.keys(pieces)) {
    if (!used.has(name)) {
      throw new Error(`${where}: piece {{${name}}} is not used`);
    }
  }
  return out;
}

export function buildDocument() {
  const pieces = {};

  const bootstrapCss = asciiCss(stripSourceMap(read(modules('bootstrap-css', 'dist', 'css', 'bootstrap.min.css'))));
  checkRawText('bootstrap-css', bootstrapCss, 'style');
  pieces['bootstrap-css'] = bootstrapCss;

  const pageCss = asciiCss(fill(read(src('page.css')), { 'font-faces': fontFaces() }, 'page.css'));
  checkRawText('page-css', pageCss, 'style');
  pieces['page-css'] = pageCss;

  for (const [name, file] of Object.entries(SCRIPTS)) {
    const text = asciiScript(stripSourceMap(read(file))).trim();
    checkRawText(name, text, 'script');
    pieces[name] = '\n' + text + '\n';
  }

  pieces['plug-logo'] = dataUrl('image/png', path.join(here, 'assets', 'plug-logo.png'));
  pieces['tavrik-logo'] = dataUrl('image/png', path.join(here, 'assets', 'tavrik-logo.png'));

  let html = fill(read(src('page.html')), pieces, 'page.html');
  html = html.replace(/\r\n/g, '\n').trimEnd() + '\n';

  const nonAscii = html.search(/[^\x00-\x7F]/);
  if (nonAscii >= 0) {
    throw new Error(`document has a non-ASCII character at offset ${nonAscii}`);
  }
  if (!html.startsWith('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN"')) {
    throw new Error('document does not start with the HTML 4.0 Transitional doctype');
  }
  if (!html.endsWith('</html>\n')) {
    throw new Error('document does not end with "</html>\\n"');
  }
  return html;
}

function main() {
  const out = path.resolve(process.argv[2] || path.join(here, 'dist', 'tavriklumeq.html'));
  const html = buildDocument();
  mkdirSync(path.dirname(out), { recursive: true });
  // Write then rename, so a reader never sees half a document.
  const partial = `${out}.${process.pid}.partial`;
  writeFileSync(partial, html, 'ascii');
  renameSync(partial, out);
  console.log(`page: wrote ${out} (${html.length} bytes)`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main();
}
