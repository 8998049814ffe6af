// The page as a player first meets it: their settings in, a verdict for each
// reminder in view without scrolling, in the preview's words; what each
// action did said where they look; a gallery marked out of date when a
// setting changes; a link that cannot be played starting a fresh page; the
// page opened from the disk saying what to do; and the 5 MB CJK font fetched
// only for reminders a method draws with it.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const web = require('./helpers.cjs');

let server;
let browser;
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));

// Six reminders: one cut, two that a switch stops, three whole.
const SIX_REMINDERS = 'goal_messages "Stand up!,Roll your shoulders ten times slowly and calmly and then take a ' +
  'deep breath and look away from the screen for a while!,Drink some water!,Blink!"\n' +
  'game_finished_messages "Walk around!,Stretch!"\nshow_game_finished_messages 0\nbind F1 "toggle"\n';

// The game started again from the settings: its timeline begins anew.
async function loadSettings(page, text) {
  await page.$eval('#config-text', (element, value) => { element.value = value; }, text);
  await page.$eval('#timeline', (element) => { element.textContent = ''; });
  await page.click('#load-config');
  await page.waitForFunction(() => /^config\.cfg: /.test(document.getElementById('timeline').textContent));
}

async function previewed(page) {
  await page.$eval('#status', (element) => { element.textContent = ''; });
  await page.click('#preview');
  await page.waitForFunction(() => /^Previewed /.test(document.getElementById('status').textContent),
    { timeout: 120000 });
}

// Each card's box, and whether it lies inside the window as it is.
function cardsInView(page) {
  return page.$$eval('#cards .card', (cards) => cards.map((card) => {
    const box = card.getBoundingClientRect();
    return { headline: card.querySelector('.headline').textContent,
      inView: box.top >= 0 && box.left >= 0 && box.bottom <= window.innerHeight && box.right <= window.innerWidth };
  }));
}

test('a config of six reminders answers on the first screen, worst first, at 1366x768 and 1920x1080', async () => {
  const { page, errors } = await web.openPage(browser, server.url, { viewport: { width: 1366, height: 768 } });
  await loadSettings(page, SIX_REMINDERS);
  const loaded = await page.$eval('#status', (element) => element.textContent);
  assert.match(loaded, /^Loaded config\.cfg: 3 settings restored \(goal_messages, game_finished_messages, show_game_finished_messages\)\./);
  assert.match(loaded, /1 line name[s]? .*skipped: 'bind'/);
  assert.strictEqual(await page.evaluate(() => window.scrollY), 0);
  await previewed(page);
  assert.match(await page.$eval('#status', (element) => element.textContent), /^Previewed 6 reminders as “Text on the screen” draws them\.$/);

  for (const viewport of [{ width: 1366, height: 768 }, { width: 1920, height: 1080 }]) {
    await page.setViewport(viewport);
    await page.evaluate(() => window.scrollTo(0, 0));
    const cards = await cardsInView(page);
    assert.strictEqual(cards.length, 6);
    assert.deepStrictEqual(cards.filter((card) => !card.inView), [], `${viewport.width}x${viewport.height}`);
    assert.match(cards[0].headline, /^Shows whole$/);
    assert.match(cards[1].headline, /^Cut: only \u201c[^\u201d]+\u201d shows$/);
    assert.match(cards[4].headline, /^Never shows in the game: .*show_game_finished_messages/);
  }

  // A setting changed after the preview marks it out of date, until it is
  // made again.
  assert.strictEqual(await page.$eval('#stale', (element) => element.hidden), true);
  await page.$eval('#type-lists', (element) => { element.open = true; });
  await page.type('#goal-list', 'Sit up straight!');
  await page.click('#set-lists');
  await page.waitForFunction(() => !document.getElementById('stale').hidden);
  await page.click('#preview-again');
  await page.waitForFunction(() => document.getElementById('stale').hidden &&
    /Sit up straight!/.test(document.querySelector('#cards .card .text').textContent), { timeout: 120000 });

  // A picture opens at 1:1 pixels.
  await page.click('#cards .card button.picture');
  const enlarged = await page.$eval('#enlarged-picture', (image) => ({ open: document.getElementById('enlarged').open,
    cssWidth: image.getBoundingClientRect().width * window.devicePixelRatio, natural: image.naturalWidth }));
  assert.ok(enlarged.open);
  assert.ok(Math.abs(enlarged.cssWidth - enlarged.natural) < 1, JSON.stringify(enlarged));
  await page.keyboard.press('Escape');
  assert.strictEqual(await page.$eval('#enlarged', (element) => element.open), false);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Links that cannot be played, each with what the page says; the page
// under it plays a goal and makes a preview.
const BROKEN_LINKS = [
  { name: 'not base64url', hash: '#scenario=%%%', says: /refused.*started fresh/s },
  { name: 'a bad line', text: 'state mode online\nfly to the moon\n', says: /#scenario:2: .*started fresh/s },
];
for (const link of BROKEN_LINKS) {
  test(`a link that is ${link.name} says so, and the page starts fresh under it`, async () => {
    const address = link.hash ? server.url + link.hash : web.scenarioAddress(server.url, link.text);
    const { page, errors } = await web.openPage(browser, address);
    await page.waitForFunction(() => window.tallowmere.firstFrameAt > 0, { timeout: 60000 });
    assert.match(await page.$eval('#message', (element) => element.textContent), link.says);
    await page.click('[data-step="event countdown"]');
    await previewed(page);
    assert.ok(await page.$$eval('#cards .card', (cards) => cards.length) > 0);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test('a link cut inside an open quote is said to be cut short, and what it holds is said', async () => {
  const text = 'screen 1280x720\n> display_message_method NewDefault\n> goal_messages "Stand up!,Drin';
  const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text));
  await page.waitForFunction(() => /This link/.test(document.getElementById('message').textContent));
  const said = await page.$eval('#message', (element) => element.textContent);
  assert.match(said, /^This link was cut short/);
  assert.match(said, /1280x720 screen, reminders shown as \u201cLarge text on the screen\u201d, and 4 reminders/);
  assert.ok(await page.$('#message button'), 'it offers to play it again');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('opened from the disk, the page says to open the published page or serve the folder', async () => {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(web.pageDir, 'index.html')).href, { waitUntil: 'load' });
  const said = await page.$eval('#message', (element) => element.textContent);
  assert.match(said, /Open the published page, or serve this folder/);
  assert.match(said, /python3 -m http\.server 8000 --bind 127\.0\.0\.1/);
  await page.close();
});

// Whether the CJK font is fetched for a config, by the time its preview is
// made.
const FONT_CASES = [
  { name: 'Japanese by the overlay', method: 'NewDefault', reminder: '\u6c34\u3092\u98f2\u3093\u3067', fetched: false },
  { name: 'an emoji by the canvas', method: 'Default', reminder: 'Stretch \u2764\ufe0f', fetched: false },
  { name: 'Japanese by the canvas', method: 'Default', reminder: '\u6c34\u3092\u98f2\u3093\u3067', fetched: true },
];
test('the CJK font is fetched only for CJK reminders a method draws in the canvas font', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  const fetched = [];
  page.on('request', (request) => {
    if (request.url().includes('wqy')) fetched.push(request.url());
  });
  for (const font of FONT_CASES) {
    await loadSettings(page, `display_message_method ${font.method}\ngoal_messages "${font.reminder}"\n`);
    await previewed(page);
    assert.strictEqual(fetched.length > 0, font.fetched, font.name);
  }
  assert.match(await page.$eval('#cards .card .headline', (element) => element.textContent), /^Shows whole$/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
