// A player's session on the page, with the mouse and the keyboard only: the
// settings window opened, the goal list's text box copied, typed over and
// pasted into,
// Notification chosen in the method combo, a goal fired, the toast seen; the
// console lines copied out, and tallowmere-sim started from them has the
// same settings.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./helpers.cjs');

const REMINDER = 'Stretch your wrists!';

// The centre of a box of the canvas's pixels, in the browser window's.
async function onScreen(page, box) {
  return page.evaluate(([x0, y0, x1, y1]) => {
    const canvas = document.getElementById('screen');
    const frame = canvas.getBoundingClientRect();
    const scale = frame.width / canvas.width;
    return { x: frame.left + ((x0 + x1) / 2) * scale, y: frame.top + ((y0 + y1) / 2) * scale };
  }, box);
}

// Where a control is, once it has stayed in one place for a few frames:
// Dear ImGui lays a new popup out on the frames after it first appears.
async function control(page, label, entryOf = '') {
  const handle = await page.waitForFunction((wanted, of) => {
    const found = window.tallowmere.settingsControls().find((c) => c.label === wanted && c.entryOf === of);
    const seen = window.tallowmereSeenControl || (window.tallowmereSeenControl = {});
    const key = of + '/' + wanted;
    const now = { box: found ? JSON.stringify(found.box) : '', frames: window.tallowmere.frameTimes.length };
    const before = seen[key];
    if (!found || !before || before.box !== now.box) {
      seen[key] = now;
      return null;
    }
    return now.frames - before.frames >= 3 ? found.box : null;
  }, { timeout: 20000, polling: 50 }, label, entryOf);
  return onScreen(page, await handle.jsonValue());
}

async function timelineHas(page, pattern, timeout = 90000) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('timeline').textContent),
    { timeout }, pattern.source);
}

test('a player changes their settings with mouse and keys, sees the toast, and takes the lines to the program', async () => {
  const server = await web.serve();
  const browser = await web.launch();
  try {
    await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const { page, errors } = await web.openPage(browser, server.url);

    // The goal list's box: all of it selected and copied, then typed over
    // and the rest pasted from the browser's clipboard.
    await page.click('#settings');
    const box = await control(page, 'Goal reminders');
    await page.mouse.click(box.x, box.y);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.press('KeyC', { commands: ['Copy'] });
    await page.keyboard.up('Control');
    await page.waitForFunction(() => navigator.clipboard.readText()
      .then((text) => text === 'Drink some water!,Check your posture!'), { timeout: 30000 });
    await page.evaluate(() => navigator.clipboard.writeText('wrists!'));
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type('Stretch your ', { delay: 20 });
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV', { commands: ['Paste'] });
    await page.keyboard.up('Control');
    await page.keyboard.press('Enter');

    const combo = await control(page, 'Show reminders as');
    await page.mouse.click(combo.x, combo.y);
    const entry = await control(page, 'A notification', 'Show reminders as');
    await page.mouse.click(entry.x, entry.y);
    // The combo shows the choice once the console has the value.
    await page.waitForFunction(() => window.tallowmere.settingsControls().every((c) => c.entryOf === ''),
      { timeout: 30000 });
    await page.click('#settings');

    await web.afterThePluginsFirstSecond(page);
    await page.click('[data-step="event countdown"]');
    await page.click('[data-step="event goal"]');
    await timelineHas(page, /event goal/);
    // The toast is on the screen at once: its box is lit on the canvas.
    await new Promise((resolve) => setTimeout(resolve, 500));
    const toastPixels = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      // The game's toasts stand in the top right corner.
      const data = context.getImageData(canvas.width - 320, 20, 300, 70).data;
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] > 200 && data[i + 1] > 200) lit++;
      return lit;
    });
    assert.ok(toastPixels > 200, `the toast's text shows (${toastPixels} bright pixels)`);
    if (process.env.TALLOWMERE_EVIDENCE_DIR) {
      await page.screenshot({ path: path.join(process.env.TALLOWMERE_EVIDENCE_DIR, 'page-toast.png') });
    }
    await timelineHas(page, new RegExp(`sees "${REMINDER}" by Notification`));

    await page.click('#copy-lines');
    const lines = await page.$eval('#console-lines', (element) => element.value);
    assert.match(lines, new RegExp(`^goal_messages "${REMINDER}"$`, 'm'));
    assert.match(lines, /^display_message_method "Notification"$/m);

    // The program, started from those lines, saves the same settings.
    const folder = web.tempFolder('tallowmere-session-');
    fs.writeFileSync(path.join(folder, 'lines.cfg'), lines);
    const program = web.runProgram('wait 2\n', ['--config', path.join(folder, 'lines.cfg')]);
    const saved = fs.readFileSync(path.join(program.folder, 'out', 'config.cfg'), 'utf8');
    const plugins = (text) => text.split('\n').filter((line) => line && lines.includes(line.split(' ')[0] + ' '));
    assert.deepStrictEqual(plugins(saved).sort(), lines.split('\n').filter((l) => l).sort());

    // "Share" gives an address that opens the page with the same settings.
    await page.click('#share');
    const address = await page.$eval('#share-link', (element) => element.href);
    assert.match(address, /#scenario=[A-Za-z0-9_-]+$/);
    const shared = await web.openPage(browser, address);
    await shared.page.click('#copy-lines');
    assert.strictEqual(await shared.page.$eval('#console-lines', (element) => element.value), lines);
    assert.deepStrictEqual(shared.errors, []);

    assert.deepStrictEqual(errors, []);
  } finally {
    await web.closeBrowser(browser);
    server.stop();
  }
});

test('a CJK reminder pasted after the page started is drawn in the CJK font, fetched for it', async () => {
  const server = await web.serve();
  const browser = await web.launch();
  try {
    await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const { page, errors } = await web.openPage(browser, server.url);
    const fetchedBefore = await page.evaluate(() => performance.getEntriesByType('resource')
      .some((entry) => entry.name.endsWith('wqy-microhei.ttc')));
    assert.strictEqual(fetchedBefore, false, 'the CJK font waits for a text that needs it');
    await page.evaluate(() => navigator.clipboard.writeText('休息一下'));
    await page.click('#settings');
    const box = await control(page, 'Goal reminders');
    await page.mouse.click(box.x, box.y);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.press('KeyV', { commands: ['Paste'] });
    await page.keyboard.up('Control');
    await page.keyboard.press('Enter');
    // The paste waits for the CJK font's fetch: the window stays open, and
    // the goal waits, until the plugin's variable holds the reminder.
    await page.waitForFunction(() => {
      document.getElementById('copy-lines').click();
      return /^goal_messages "休息一下"$/m.test(document.getElementById('console-lines').value);
    }, { timeout: 60000, polling: 250 });
    await page.click('#settings');
    await web.afterThePluginsFirstSecond(page);
    await page.click('[data-step="event countdown"]');
    await page.click('[data-step="event goal"]');
    await timelineHas(page, /sees "休息一下" by Default/);
    const line = await page.$eval('#timeline', (element) => element.textContent.split('\n')
      .find((text) => text.includes('sees "休息一下"')));
    assert.doesNotMatch(line, /shows? as \?/, 'every character has its glyph');
    assert.deepStrictEqual(errors, []);
  } finally {
    await web.closeBrowser(browser);
    server.stop();
  }
});
