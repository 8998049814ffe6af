// The page with the keyboard only: from its load to a verdict, every stop
// showing where focus is; and the game screen, which takes the keys, gives
// Tab, Shift+Tab and Esc back unless a text box of its settings window is
// being edited, where Esc ends the edit as in the game.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const web = require('./helpers.cjs');

let server;
let browser;
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));

// What has focus: its id (or tag), and whether a focus ring shows on it.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const ring = (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none';
    return { id: element.id || element.tagName.toLowerCase(), ring };
  });
}

// Once the game screen has drawn `count` more frames.
async function afterFrames(page, count) {
  const from = await page.evaluate(() => window.tallowmere.frameTimes.length);
  await page.waitForFunction((start, more) => window.tallowmere.frameTimes.length >= start + more, {}, from, count);
}

// Presses Tab (or Shift+Tab) until `id` has focus, at most `limit` times;
// every stop on the way, in order.
async function tabTo(page, id, { limit = 40, shift = false } = {}) {
  const stops = [];
  for (let i = 0; i < limit; i++) {
    if (shift) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (shift) await page.keyboard.up('Shift');
    const now = await focused(page);
    stops.push(now);
    if (now.id === id) return stops;
  }
  assert.fail(`no ${id} after ${limit} presses of Tab: ${stops.map((stop) => stop.id).join(', ')}`);
}

test('a keyboard-only visitor goes from the page\'s load to a verdict', async () => {
  // The module is held back until the visitor has pressed "Load these
  // settings": one quicker than the download is not lost.
  let releaseModule;
  const moduleHeld = new Promise((resolve) => { releaseModule = resolve; });
  const { page, errors } = await web.openPage(browser, server.url, {
    viewport: { width: 1366, height: 768 },
    start: false,
    before: async (opening) => {
      await opening.setRequestInterception(true);
      opening.on('request', (request) => {
        if (request.url().endsWith('.wasm')) moduleHeld.then(() => request.continue());
        else request.continue();
      });
    },
  });
  await page.bringToFront();
  const stops = await tabTo(page, 'config-text', { limit: 3 });
  await page.keyboard.type('goal_messages "Stand up!"\n');
  stops.push(...await tabTo(page, 'load-config'));
  await page.keyboard.press('Enter');
  assert.strictEqual(await page.evaluate(() => window.tallowmere.started), false, 'the module has not loaded yet');
  releaseModule();
  await page.waitForFunction(() => /^Loaded config\.cfg: 1 setting restored/.test(document.getElementById('status').textContent),
    { timeout: 60000 });
  stops.push(...await tabTo(page, 'preview'));
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('#cards .card').length > 0, { timeout: 120000 });
  assert.match(await page.$eval('#cards .card .headline', (element) => element.textContent), /^Shows whole$/);
  assert.match(await page.$eval('#cards .card', (element) => element.textContent), /Stand up!/);
  assert.deepStrictEqual(stops.filter((stop) => !stop.ring), [], 'every stop shows where focus is');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('Tab and Shift+Tab leave the game screen; Esc ends an edit, then gives the keys back', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  // The keys go to the page in front.
  await page.bringToFront();
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  assert.notStrictEqual((await focused(page)).id, 'screen', 'Tab leaves');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.notStrictEqual((await focused(page)).id, 'screen', 'Shift+Tab leaves');

  // The goal list's text box in the settings window, opened with F2.
  await page.focus('#screen');
  await page.keyboard.press('F2');
  // Where the text box is once it has stayed in one place for a few frames:
  // Dear ImGui lays a new window out on the frames after it first appears.
  const box = await page.waitForFunction(() => {
    const control = window.tallowmere.settingsControls().find((c) => c.label === 'Goal reminders');
    const now = { box: control ? JSON.stringify(control.box) : '', frames: window.tallowmere.frameTimes.length };
    const before = window.tallowmereSeenBox;
    if (!control || !before || before.box !== now.box) {
      window.tallowmereSeenBox = now;
      return null;
    }
    return now.frames - before.frames >= 3 ? control.box : null;
  }, { timeout: 30000, polling: 50 });
  const [x0, y0, x1, y1] = await box.jsonValue();
  const at = await page.evaluate(([cx, cy]) => {
    const canvas = document.getElementById('screen');
    const frame = canvas.getBoundingClientRect();
    const scale = frame.width / canvas.width;
    return { x: frame.left + cx * scale, y: frame.top + cy * scale };
  }, [(x0 + x1) / 2, (y0 + y1) / 2]);
  await page.mouse.click(at.x, at.y);
  const editing = () => page.evaluate(() => window.tallowmere.editingText());
  await page.waitForFunction(() => window.tallowmere.editingText(), { timeout: 10000 });
  await page.keyboard.press('Tab');
  assert.strictEqual((await focused(page)).id, 'screen', 'while editing, Tab is the game\'s');
  // Tab took Dear ImGui to the next text box, which it edits from the
  // frames after.
  await afterFrames(page, 5);
  assert.strictEqual(await editing(), true);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !window.tallowmere.editingText());
  assert.strictEqual((await focused(page)).id, 'screen', 'the first Esc ends the edit');
  assert.strictEqual(await editing(), false);
  await page.keyboard.press('Escape');
  assert.notStrictEqual((await focused(page)).id, 'screen', 'the next gives the keys back');
  assert.match(await page.$eval('#status', (element) => element.textContent), /gave the keys back/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
