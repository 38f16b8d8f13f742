// Draws the two logos of the editor page with ImageMagick and writes them to assets/.
// Run by hand after a design change (node make-logos.mjs); the build reads the committed PNGs,
// so neither the build nor CI needs ImageMagick.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const fonts = path.join(here, 'node_modules', '@fontsource');
const oxanium = path.join(fonts, 'oxanium', 'files', 'oxanium-latin-400-normal.woff');
const titillium = path.join(fonts, 'titillium-web', 'files', 'titillium-web-latin-400-normal.woff');
const assets = path.join(here, 'assets');
mkdirSync(assets, { recursive: true });

const primary = 'rgb(255,205,67)';
// No time stamps or other text chunks, so a rerun gives the same bytes.
const pngOut = ['-strip', '-define', 'png:exclude-chunks=date,time,tEXt,zTXt,iTXt', '-define', 'png:color-type=6', '-depth', '8'];

function convert(args) {
  execFileSync('convert', args, { stdio: ['ignore', 'inherit', 'inherit'] });
}

// Product logo, 771 x 104: a primary-coloured tile with a notched spectrum line, then the name,
// both with the same hard black shadow as the page's controls, so it reads on light and dark.
convert([
  '-size', '771x104', 'xc:none',
  // tile shadow, tile, and the curve inside it
  '-fill', 'black', '-draw', 'roundrectangle 10,10 98,98 8,8',
  '-fill', primary, '-draw', 'roundrectangle 4,4 92,92 8,8',
  '-fill', 'none', '-stroke', 'black', '-strokewidth', '5',
  '-draw', 'path "M 14,66 C 26,66 30,60 38,60 C 44,60 44,78 48,78 C 52,78 52,24 56,24 C 60,24 62,56 68,56 C 74,56 76,50 82,50"',
  '-stroke', 'none',
  // name: shadow first, then the face
  '-font', oxanium, '-pointsize', '84', '-kerning', '9',
  '-fill', 'black', '-annotate', '+124+80', 'TavrikLumeq',
  '-fill', primary, '-annotate', '+118+74', 'TavrikLumeq',
  ...pngOut, path.join(assets, 'plug-logo.png'),
]);

// Maker logo, 526 x 135: the maker's name in black with a slanted bar; the dark colour mode
// inverts it.
convert([
  '-size', '526x135', 'xc:none',
  '-fill', 'black', '-draw', 'polygon 18,118 46,18 70,18 42,118',
  '-draw', 'polygon 58,118 86,18 98,18 70,118',
  '-font', titillium, '-pointsize', '124', '-kerning', '4',
  '-annotate', '+118+112', 'Tavrik',
  ...pngOut, path.join(assets, 'tavrik-logo.png'),
]);
