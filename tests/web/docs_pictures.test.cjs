// The pictures of the page in docs/page/, which docs/preview.md shows, are
// the page as it draws now: each scene is set up again and its screenshot
// compared with the file. The page's own text is in the browser's system
// font, which differs a little between machines, so a picture matches when
// its size is the same and few of its pixels differ by much. With
// TALLOWMERE_TAKE_DOCS_PICTURES=1 the pictures are taken again instead.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./helpers.cjs');

const FOLDER = path.join(web.sourceDir, 'docs', 'page');
const TAKE = process.env.TALLOWMERE_TAKE_DOCS_PICTURES === '1';
// A channel off by more than this counts, and at most this share of the
// pixels may: text in another system font moves a few glyphs' worth.
const FONT_SLACK = 48;
const MOST_PIXELS_OFF = 0.03;

const CONFIG = 'goal_messages "Stand up!,Roll your shoulders ten times slowly and calmly and then take a deep ' +
  'breath and look away from the screen for a while!,Drink some water!,Blink!"\n' +
  'game_finished_messages "Walk around!,Stretch!"\nshow_game_finished_messages 0\n';

let server;
let browser;
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));

// Compares a screenshot with the picture in docs/page/, in the
// browser: their sizes, and how many pixels differ by more than FONT_SLACK.
async function compareWithFile(page, shot, name) {
  const theirs = fs.readFileSync(path.join(FOLDER, name)).toString('base64');
  const checker = await browser.newPage();
  try {
    return await checker.evaluate(async (ours, file, slack) => {
      const load = async (data) => {
        const picture = new Image();
        picture.src = 'data:image/png;base64,' + data;
        await picture.decode();
        const canvas = document.createElement('canvas');
        canvas.width = picture.width;
        canvas.height = picture.height;
        const context = canvas.getContext('2d', { willReadFrequently: true });
        context.drawImage(picture, 0, 0);
        return { width: picture.width, height: picture.height,
          pixels: context.getImageData(0, 0, picture.width, picture.height).data };
      };
      const a = await load(ours);
      const b = await load(file);
      if (a.width !== b.width || a.height !== b.height) return { sizeMatches: false, sizes: [a.width, a.height, b.width, b.height] };
      let off = 0;
      for (let i = 0; i < a.pixels.length; i += 4) {
        for (let c = 0; c < 3; c++) {
          if (Math.abs(a.pixels[i + c] - b.pixels[i + c]) > slack) {
            off++;
            break;
          }
        }
      }
      return { sizeMatches: true, pixels: a.pixels.length / 4, off };
    }, shot.toString('base64'), theirs, FONT_SLACK);
  } finally {
    await checker.close();
  }
}

async function matchesOrTake(page, name) {
  // The game screen keeps still for the picture.
  await page.evaluate(() => { window.tallowmere.paused = true; });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const shot = await page.screenshot({ type: 'png' });
  if (TAKE) {
    fs.writeFileSync(path.join(FOLDER, name), shot);
    return;
  }
  const result = await compareWithFile(page, shot, name);
  assert.ok(result.sizeMatches, `${name}: ${JSON.stringify(result)}`);
  assert.ok(result.off <= result.pixels * MOST_PIXELS_OFF, `${name}: ${JSON.stringify(result)}`);
}

test("the documentation's pictures of the page are the page as it draws now", async () => {
  // The first screen as a visitor finds it: the module loaded, the game
  // not yet asked for.
  const { page, errors } = await web.openPage(browser, server.url, { viewport: { width: 1366, height: 768 }, start: false });
  await page.evaluate(() => window.tallowmere.ready);
  await page.$eval('#config-text', (element, text) => { element.value = text; }, CONFIG);
  await matchesOrTake(page, 'page-first-screen.png');
  await page.evaluate(() => { window.tallowmere.paused = false; });
  await page.click('#load-config');
  await page.waitForFunction(() => /^Loaded config\.cfg/.test(document.getElementById('status').textContent));
  await page.click('#preview');
  await page.waitForFunction(() => /^Previewed /.test(document.getElementById('status').textContent), { timeout: 120000 });
  await matchesOrTake(page, 'page-verdicts.png');

  // The game, with the settings window open, in view.
  await page.evaluate(() => { window.tallowmere.paused = false; });
  await page.click('#settings');
  await page.waitForFunction(() => window.tallowmere.settingsControls().length > 0, { timeout: 30000 });
  await page.evaluate(() => document.getElementById('try').scrollIntoView());
  await matchesOrTake(page, 'page-settings.png');
  assert.deepStrictEqual(errors, []);
  await page.close();
});
