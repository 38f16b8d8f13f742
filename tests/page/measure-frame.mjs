// Measures, in Chromium at 1080 x 720, the time to draw one analyser frame (merge + chart
// update and decay) and prints it with the document's size. Run by hand:
//   node tests/page/measure-frame.mjs
// Not a test: figures depend on the machine.

import { launchBrowser } from './harness.mjs';
import { frameText } from './fixtures.mjs';

const FRAMES = 400;
const browser = await launchBrowser();
try {
  // Real timers: the page's own 42 ms timer cannot run inside the synchronous loop below.
  const editor = await browser.open();
  await editor.openingSequence();
  // Frames that change every time, as the plug-in's do.
  const frames = [];
  for (let k = 0; k < 8; k++) {
    frames.push(JSON.parse(frameText({
      raw: (i) => -40 - i / 10 + 10 * Math.sin((i + 7 * k) / 5),
      smooth: (i) => -45 - i / 10 + 2 * Math.sin((i + k) / 30),
      filters: (i) => -6 * Math.exp(-(((i - 120 - k) / 4) ** 2)),
      eq: (i) => 3 * Math.sin((i + k) / 40),
    })));
  }
  const measure = (rasterise) => editor.page.evaluate(({ frames, count, rasterise }) => {
    const canvas = document.getElementById('spectrum-view').getContext('2d');
    const draw = (frame) => {
      mergeAnalyserFrame(frame);
      redrawChart();
      if (rasterise) {
        // Reading a pixel makes the canvas execute its recorded drawing now.
        canvas.getImageData(0, 0, 1, 1);
      }
    };
    for (let i = 0; i < 40; i++) {
      draw(frames[i % frames.length]);
    }
    const times = [];
    for (let i = 0; i < count; i++) {
      const t0 = performance.now();
      draw(frames[i % frames.length]);
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    return { median: at(0.5), p90: at(0.9), p99: at(0.99), mean: times.reduce((a, b) => a + b, 0) / times.length };
  }, { frames, count: FRAMES, rasterise });
  const result = await measure(false);
  const rastered = await measure(true);
  const size = await editor.page.evaluate(() => document.documentElement.outerHTML.length);
  const { buildDocument } = await import('../../page/build.mjs');
  const fmt = (x) => x.toFixed(3);
  console.log(`frame draw (merge + chart update), ${FRAMES} frames at 1080x720: ` +
    `median ${fmt(result.median)} ms, mean ${fmt(result.mean)} ms, p90 ${fmt(result.p90)} ms, p99 ${fmt(result.p99)} ms`);
  console.log(`  with the canvas rasterised in each frame: median ${fmt(rastered.median)} ms, ` +
    `mean ${fmt(rastered.mean)} ms, p90 ${fmt(rastered.p90)} ms, p99 ${fmt(rastered.p99)} ms`);
  console.log(`document: ${buildDocument().length} bytes (rendered DOM ${size} characters)`);
  await editor.close();
} finally {
  await browser.close();
}
