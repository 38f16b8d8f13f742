// Opens the built editor page in Debian's Chromium from a file, with IPlugSendMsg recording what
// the page sends, and plays the plug-in's side by evaluating its script calls.

import { createRequire } from 'node:module';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { openingCalls } from './fixtures.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const pageDir = path.join(repo, 'page');
const { chromium } = createRequire(path.join(pageDir, 'package.json'))('playwright-core');
const { buildDocument } = await import(pathToFileURL(path.join(pageDir, 'build.mjs')).href);

export const artifactsDir = process.env.TL_PAGE_ARTIFACTS || path.join(here, 'artifacts');

const BROWSER_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// Records every message object exactly as the web view would serialise it. (Playwright runs
// init scripts inside a function, so the global is assigned rather than declared.)
const RECORDER = `
  window.__sent = [];
  window.IPlugSendMsg = function IPlugSendMsg(m) { window.__sent.push(JSON.parse(JSON.stringify(m))); };
`;

let documentUrl;
let workDir;

// One build per test process, into its own folder.
function documentFile() {
  if (!documentUrl) {
    workDir = mkdtempSync(path.join(os.tmpdir(), 'tl-page-test-'));
    const file = path.join(workDir, 'tavriklumeq.html');
    writeFileSync(file, buildDocument(), 'ascii');
    documentUrl = pathToFileURL(file).href;
  }
  return documentUrl;
}

export async function launchBrowser() {
  documentFile();
  // Playwright gives the browser a fresh profile folder of its own and removes it at close.
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: BROWSER_ARGS,
  });
  return {
    browser,
    open: (options) => openEditor(browser, options),
    close: async () => {
      await browser.close();
      if (workDir) {
        rmSync(workDir, { recursive: true, force: true });
        workDir = undefined;
        documentUrl = undefined;
      }
    },
  };
}

export class Editor {
  constructor(context, page) {
    this.context = context;
    this.page = page;
    this.errors = [];
    this.foreignRequests = [];
    page.on('pageerror', (e) => this.errors.push(String(e)));
    page.on('console', (m) => {
      if (m.type() === 'error') {
        this.errors.push(m.text());
      }
    });
    page.on('request', (r) => {
      const url = r.url();
      if (!url.startsWith('file:') && !url.startsWith('data:')) {
        this.foreignRequests.push(url);
      }
    });
  }

  // Plug-in to page: evaluates the call texts in order, as the web view would.
  async plugin(...calls) {
    await this.page.evaluate((texts) => {
      for (const text of texts) {
        (0, eval)(text);
      }
    }, calls.flat());
  }

  async openingSequence(options) {
    await this.plugin(openingCalls(options));
  }

  async sent() {
    return this.page.evaluate(() => window.__sent.slice());
  }

  async clearSent() {
    await this.page.evaluate(() => { window.__sent.length = 0; });
  }

  async takeSent() {
    return this.page.evaluate(() => window.__sent.splice(0));
  }

  async centre(selector) {
    const box = await this.page.locator(selector).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
  }

  async close() {
    await this.context.close();
  }
}

export async function openEditor(browser, {
  width = 1080, height = 720, screenHeight = 1080, colorScheme = 'light', fixedTime, pausedTimers = false,
} = {}) {
  const context = await browser.newContext({
    viewport: { width, height },
    screen: { width: 1920, height: screenHeight },
    colorScheme,
    deviceScaleFactor: 1,
  });
  // Nothing outside the document may be fetched.
  await context.route(/^(https?|wss?|ftp):/, (route) => route.abort());
  await context.addInitScript(RECORDER);
  const page = await context.newPage();
  if (fixedTime !== undefined) {
    await page.clock.setFixedTime(fixedTime);
  }
  if (pausedTimers) {
    // Timers run only when the test advances the clock (page.clock.runFor).
    await page.clock.install({ time: 0 });
  }
  const editor = new Editor(context, page);
  await page.goto(documentFile());
  await page.waitForFunction(() => typeof controls !== 'undefined' && controls.length === 46);
  if (pausedTimers) {
    // A little ahead of the page's time, however long loading took; no frame has come yet, so
    // the timer ticks passed on the way draw nothing.
    const now = await page.evaluate(() => Date.now());
    await page.clock.pauseAt(now + 1000);
  }
  return editor;
}

// Waits for Bootstrap's "shown" event: while a dialog still fades in it ignores a close.
export async function openDialog(page, opener, id) {
  const shown = page.evaluate((dialogId) => new Promise((resolve) => {
    document.getElementById(dialogId).addEventListener('shown.bs.modal', () => resolve(), { once: true });
  }), id);
  await page.click(opener);
  await shown;
}

export async function dialogClosed(page, id) {
  await page.waitForSelector(`#${id}`, { state: 'hidden' });
}

export function artifactPath(name) {
  mkdirSync(artifactsDir, { recursive: true });
  return path.join(artifactsDir, name);
}
