// Bad input is refused with the program's own words and never hangs the
// page: config files that are binary, over a line's or the file's limit,
// 20 MB; addresses whose #scenario= is not base64url, is over 1 MiB
// decoded, or holds a bad line, under which the page starts fresh. The
// console shows no error throughout.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./helpers.cjs');

const MiB = 1024 * 1024;

// What the program says of a config file named config.cfg with `bytes`.
function programSaysOfConfig(bytes) {
  const folder = web.tempFolder('tallowmere-bad-');
  fs.writeFileSync(path.join(folder, 'config.cfg'), bytes);
  fs.writeFileSync(path.join(folder, 'run.scenario'), 'wait 1\n');
  const run = spawnSync(web.simProgram, ['--config', 'config.cfg', 'run.scenario'], { cwd: folder, encoding: 'utf8' });
  assert.notStrictEqual(run.status, 0, 'the program refuses it too');
  return run.stderr.trim().replace(/^tallowmere-sim: /, '');
}

let server;
let browser;
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));

// The page answers and its game screen still runs.
async function stillAlive(page) {
  const before = await page.evaluate(() => window.tallowmere.frameTimes.length);
  await page.waitForFunction((count) => window.tallowmere.frameTimes.length > count + 5, { timeout: 10000 }, before);
}

const CONFIGS = [
  { name: 'binary', bytes: () => Buffer.from([0, 1, 2, 3, 0xff, 0xfe, 0, 7, 8, 0, 0, 0x80, 0x81, 0]) },
  { name: 'a line over its limit', bytes: () => Buffer.from('goal_messages "' + 'a'.repeat(4 * MiB + 10) + '"\n') },
  { name: '20 MB', bytes: () => Buffer.alloc(20 * 1000 * 1000, 'goal_messages "Drink!"\n') },
];

for (const { name, bytes } of CONFIGS) {
  test(`a config file that is ${name} is refused with the program's message`, async () => {
    const content = bytes();
    const expected = programSaysOfConfig(content);
    const { page, errors } = await web.openPage(browser, server.url);
    const file = path.join(web.tempFolder('tallowmere-open-'), 'config.cfg');
    fs.writeFileSync(file, content);
    const input = await page.$('#config-file');
    await input.uploadFile(file);
    await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 60000 });
    assert.strictEqual(await page.$eval('#message', (element) => element.textContent), expected);
    await stillAlive(page);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test('a pasted config that is not text is refused, and one that is loads', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  await page.click('#config-text');
  // What a paste of a binary file's text leaves in the box.
  await page.$eval('#config-text', (element) => { element.value = '\u0000\u0001\u0002\u0000\u0003'; });
  await page.click('#load-config');
  await page.waitForFunction(() => !document.getElementById('message').hidden);
  assert.strictEqual(await page.$eval('#message', (element) => element.textContent),
    programSaysOfConfig(Buffer.from('\u0000\u0001\u0002\u0000\u0003')));
  await page.$eval('#config-text', (element) => { element.value = ''; });
  await page.click('#config-text');
  await page.keyboard.type('goal_messages "Blink!"\ndisplay_message_method Chat\n');
  await page.click('#load-config');
  await page.waitForFunction(() => document.getElementById('message').hidden &&
    /^config\.cfg: /.test(document.getElementById('timeline').textContent));
  await page.click('#copy-lines');
  const lines = await page.$eval('#console-lines', (element) => element.value);
  assert.match(lines, /^goal_messages "Blink!"$/m);
  assert.match(lines, /^display_message_method "Chat"$/m);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

const ADDRESSES = [
  { name: 'not base64url', hash: '#scenario=ev%21nt+goal', says: /refused: it is not base64url/ },
  { name: 'padded', hash: '#scenario=' + Buffer.from('event goal\n').toString('base64url') + '==', says: /without "=" padding/ },
  { name: 'a length no text has', hash: '#scenario=A', says: /its length cannot be that of any text/ },
  { name: 'over 1 MiB decoded', hash: '#scenario=' + Buffer.alloc(MiB + 1, '#').toString('base64url'), says: /1048577 bytes decoded.*at most 1 MiB/ },
];

for (const { name, hash, says } of ADDRESSES) {
  test(`an address whose scenario is ${name} is refused clearly`, async () => {
    const { page, errors } = await web.openPage(browser, server.url + hash);
    const message = await page.$eval('#message', (element) => element.textContent);
    assert.match(message, says);
    // ... and a fresh page runs under it.
    assert.match(message, /The page has started fresh instead\.$/);
    assert.strictEqual(await page.evaluate(() => window.tallowmere.started), true);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test('a scenario of exactly 1 MiB is taken', async () => {
  let text = 'event countdown\nevent goal\n';
  const filler = '#'.repeat(1023) + '\n';
  while (text.length + filler.length <= MiB) text += filler;
  text += '#'.repeat(MiB - text.length - 1) + '\n';
  assert.strictEqual(Buffer.byteLength(text), MiB);
  const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text));
  // No refusal: the page says what the link holds, once it has played.
  await page.waitForFunction(() => /^This link holds/.test(document.getElementById('message').textContent));
  assert.match(await page.$eval('#timeline', (element) => element.textContent), /event goal/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('an hour of waits plays without holding the page, and says the same as the program', async () => {
  const text = 'state mode online\nevent countdown\nwait 3600\nevent goal\nwait 1\n';
  const program = web.runProgram(text);
  const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text), { paused: true });
  // An hour of the game's time: 216,000 frames, played in slices, the page
  // drawing its frames between them.
  const slices = await page.evaluate(() => window.tallowmere.playSlices || 0);
  assert.ok(slices >= 10, `the page drew ${slices} frames while the scenario played`);
  const pageText = await page.$eval('#timeline', (element) => element.textContent);
  assert.ok(web.pageTimelineMatches(program.timeline, pageText).matches, pageText);
  assert.match(pageText, /3600\.000  event goal/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test("a scenario with a bad line is refused with the program's reason", async () => {
  const text = 'wait 1\nevent nonsense\n';
  const folder = web.tempFolder('tallowmere-bad-');
  fs.writeFileSync(path.join(folder, 'run.scenario'), text);
  const run = spawnSync(web.simProgram, ['run.scenario'], { cwd: folder, encoding: 'utf8' });
  assert.strictEqual(run.status, 2);
  const reason = run.stderr.trim().replace(/^run\.scenario/, '#scenario');
  const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text));
  const said = await page.$eval('#message', (element) => element.textContent);
  assert.ok(said.startsWith(reason), said);
  assert.match(said.slice(reason.length), /^\.? The page has started fresh instead\.$/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
