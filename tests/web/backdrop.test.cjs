// A player's own screenshot behind the page's game: read by the program's
// reader with its words, drawn behind the game, measured against by the
// contrast lines, and behind the preview's pictures; a file that is no
// picture is refused as the program refuses it, and the one before stays.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./helpers.cjs');

const CARD = path.join(__dirname, '..', '..', 'assets', 'backdrop-test-card.png');

let server;
let browser;
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));

async function timelineHas(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('timeline').textContent),
    { timeout: 90000 }, pattern.source);
}

// The colour of the game screen's top-left pixel: the flat blue, or the
// backdrop's sky.
async function cornerPixel(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const canvas = document.createElement('canvas');
    canvas.width = 4;
    canvas.height = 4;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(screen, 0, 0, 4, 4, 0, 0, 4, 4);
    return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
  });
}

test("a player's screenshot is drawn behind the game and the preview, and measured against", async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  const flat = await cornerPixel(page);
  const input = await page.$('#backdrop-file');
  await input.uploadFile(CARD);
  await timelineHas(page, /backdrop: 'backdrop-test-card\.png', a 1920x1080 PNG/);
  assert.ok(await page.$eval('#message', (element) => element.hidden));
  await page.waitForFunction((before) => {
    const screen = document.getElementById('screen');
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext('2d');
    context.drawImage(screen, 0, 0, 1, 1, 0, 0, 1, 1);
    const now = context.getImageData(0, 0, 1, 1).data;
    return Math.abs(now[0] - before[0]) + Math.abs(now[1] - before[1]) + Math.abs(now[2] - before[2]) > 100;
  }, { timeout: 30000 }, flat);
  const card = await cornerPixel(page);
  assert.ok(card.every((channel) => channel > 200), `the card's pale sky at the corner, not ${card}`);

  await web.afterThePluginsFirstSecond(page);
  await page.click('[data-step="event countdown"]');
  await page.click('[data-step="event goal"]');
  await timelineHas(page, /over the backdrop: contrast [0-9.]+:1 at its worst/);

  await page.click('#preview');
  await page.waitForFunction(() => !document.getElementById('gallery-section').hidden, { timeout: 120000 });
  const table = await page.$eval('#preview-table', (element) => element.textContent);
  assert.match(table, /[0-9.]+:1 worst/);

  await page.click('#clear-backdrop');
  await page.waitForFunction((before) => {
    const screen = document.getElementById('screen');
    const canvas = document.createElement('canvas');
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext('2d');
    context.drawImage(screen, 0, 0, 1, 1, 0, 0, 1, 1);
    const now = context.getImageData(0, 0, 1, 1).data;
    return Math.abs(now[0] - before[0]) + Math.abs(now[1] - before[1]) + Math.abs(now[2] - before[2]) <= 6;
  }, { timeout: 30000 }, flat);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test("after a preview over the test card, the game screen is the game's again", async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  const flat = await cornerPixel(page);
  await page.click('#preview');
  await page.waitForFunction(() => !document.getElementById('gallery-section').hidden, { timeout: 120000 });
  await page.click('[data-step="event countdown"]');
  await page.waitForFunction(() => /event countdown/.test(document.getElementById('timeline').textContent));
  await new Promise((resolve) => setTimeout(resolve, 500));
  const after = await cornerPixel(page);
  assert.ok(after.every((channel, i) => Math.abs(channel - flat[i]) <= 6), `the flat blue, not ${after}`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a file that is no picture is refused with the program\'s words, and the picture before stays', async () => {
  const folder = web.tempFolder('tallowmere-backdrop-');
  fs.writeFileSync(path.join(folder, 'notes.png'), 'not a picture\n');
  fs.writeFileSync(path.join(folder, 'config.cfg'), '');
  const run = spawnSync(web.simProgram, ['--preview', '--config', 'config.cfg', '--backdrop', 'notes.png', '--out', 'out'],
    { cwd: folder, encoding: 'utf8' });
  assert.strictEqual(run.status, 2, run.stderr);
  const expected = run.stderr.trim().replace(/^tallowmere-sim: /, '');

  const { page, errors } = await web.openPage(browser, server.url);
  const input = await page.$('#backdrop-file');
  await input.uploadFile(CARD);
  await timelineHas(page, /backdrop: 'backdrop-test-card\.png'/);
  await input.uploadFile(path.join(folder, 'notes.png'));
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
  assert.strictEqual(await page.$eval('#message', (element) => element.textContent), expected);
  const card = await cornerPixel(page);
  assert.ok(card.every((channel) => channel > 200), `the card stays behind the game, not ${card}`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
