// No address, paste or file stops the page: a screen larger than the
// browser's GL draws, a backdrop step, many shots, a paste of megabytes, a
// picture file of hundreds of megabytes and a screen size typed wrong are
// each refused or cut with a message, and the game screen goes on; should
// the module stop all the same, the page says so and starts afresh. The
// page's own policy allows all it does and no script of anyone else's.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./helpers.cjs');

const CARD = path.join(__dirname, '..', '..', 'assets', 'backdrop-test-card.png');

let server;
let browser;
web.serveAndLaunchAroundTheTests(async (made) => {
  ({ server, browser } = made);
  await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
});

const message = (page) => page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
const timeline = (page) => page.$eval('#timeline', (element) => element.textContent);

// The game screen draws frame after frame.
async function stillDrawing(page) {
  const before = await page.evaluate(() => window.tallowmere.frameTimes.length);
  await page.waitForFunction((count) => window.tallowmere.frameTimes.length > count + 5, { timeout: 30000 }, before);
}

const PAGE_SCREEN = /is larger than the page draws: at most \d+ pixels a side in this browser, and 33177600 pixels \(7680x4320\) in all\. The page has started fresh instead\.$/;
const ADDRESSES = [
  // Scaled to 1 GiB and copied again for WebGL, this aborted the module.
  { name: 'a 16384x16384 screen with the test card behind it',
    text: 'screen 16384x16384\nbackdrop /tallowmere/backdrop-test-card.png\nwait 1\n',
    says: /^#scenario:1: a 16384x16384 screen / },
  { name: 'a screen of more pixels than 8K', text: 'wait 1\nscreen 7681x4320\n', says: /^#scenario:2: a 7681x4320 screen / },
  { name: "a backdrop step naming the module's own file",
    text: 'backdrop /tallowmere/backdrop-test-card.png\nwait 1\n',
    says: /^#scenario:1: the page plays no backdrop step, as an address brings no files/ },
];

for (const { name, text, says } of ADDRESSES) {
  test(`an address with ${name} is refused with a message`, async () => {
    const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text));
    const said = await message(page);
    assert.match(said, says);
    if (/screen/.test(name)) assert.match(said, PAGE_SCREEN);
    // ... and a fresh page runs under it.
    assert.match(said, /The page has started fresh instead\.$/);
    assert.strictEqual(await page.evaluate(() => window.tallowmere.started), true);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test("an address's shots stop at 20 pictures of 1080p in all, and the timeline is the program's up to there", async () => {
  // 3840x2160 is four 1080p screens: five shots fit, the sixth does not.
  const text = 'screen 3840x2160\nstate mode online\nevent countdown\nevent goal\n' +
    Array.from({ length: 7 }, (_, i) => `shot s${i}.png\n`).join('');
  const program = web.runProgram(text);
  const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text));
  await page.waitForFunction(() => /takes no more pictures/.test(document.getElementById('timeline').textContent),
    { timeout: 120000 });
  const pageText = await timeline(page);
  const pageLines = web.bodyLines(pageText, web.PAGE_HEADER_LINES);
  assert.match(pageLines[pageLines.length - 1], /the page takes no more pictures from line 10 on \(41472000 pixels in all\), and plays no further$/);
  const programLines = web.bodyLines(program.timeline, web.PROGRAM_HEADER_LINES);
  assert.deepStrictEqual(pageLines.slice(0, -1), programLines.slice(0, pageLines.length - 1));
  assert.match(await message(page), /^The page took no more pictures from line 10 on: /);
  await stillDrawing(page);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a paste of 3,000,000 characters reaches the text box, and one over 4 MiB is cut and said', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  await page.click('#settings');
  const box = await page.waitForFunction(() => {
    const found = window.tallowmere.settingsControls().find((c) => c.label === 'Goal reminders');
    return found ? found.box : null;
  }, { timeout: 30000 });
  const [x0, y0, x1, y1] = await box.jsonValue();
  const point = await page.$eval('#screen', (canvas, b) => {
    const rect = canvas.getBoundingClientRect();
    const scale = rect.width / canvas.width;
    return [rect.left + ((b[0] + b[2]) / 2) * scale, rect.top + ((b[1] + b[3]) / 2) * scale];
  }, [x0, y0, x1, y1]);
  const paste = async (length) => {
    await page.evaluate((n) => navigator.clipboard.writeText('x'.repeat(n)), length);
    await page.mouse.click(point[0], point[1]);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.press('KeyV', { commands: ['Paste'] });
    await page.keyboard.up('Control');
  };
  await paste(3000000);
  await stillDrawing(page);
  assert.strictEqual(await message(page), '');
  await paste(5 * 1024 * 1024);
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
  assert.strictEqual(await message(page), 'The paste was cut to its first 4194304 bytes of 5242880: ' +
    "the game's console takes a line of at most 4194304 bytes (4 MiB).");
  await stillDrawing(page);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a backdrop behind a 10000x2000 screen is never claimed drawn, and the game goes on', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  const input = await page.$('#backdrop-file');
  await input.uploadFile(CARD);
  await page.waitForFunction(() => /backdrop: 'backdrop-test-card\.png'/.test(document.getElementById('timeline').textContent),
    { timeout: 60000 });
  await page.select('#screen-size', 'custom');
  await page.$eval('#custom-width', (element) => { element.value = '10000'; });
  await page.$eval('#custom-height', (element) => { element.value = '2000'; });
  await page.click('#apply-size');
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
  assert.match(await message(page), /^a 10000x2000 screen is larger than the page draws/);
  await stillDrawing(page);
  assert.doesNotMatch(await timeline(page), /10000x2000/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a picture file over 256 MiB is refused from its size, unread, and one that is no picture from its first bytes', async () => {
  const folder = web.tempFolder('tallowmere-upload-');
  const big = path.join(folder, 'huge.png');
  // Sparse: the size a file claims costs the disk nothing.
  fs.writeFileSync(big, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  fs.truncateSync(big, 300 * 1024 * 1024);
  const text = path.join(folder, 'notes.jpg');
  fs.writeFileSync(text, 'not a picture\n');
  const { page, errors } = await web.openPage(browser, server.url);
  const input = await page.$('#backdrop-file');
  await input.uploadFile(big);
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
  assert.strictEqual(await message(page), "cannot use 'huge.png' as the backdrop: it is 314572800 bytes, " +
    'and the page opens a picture of at most 268435456 bytes (256 MiB)');
  await input.uploadFile(text);
  await page.waitForFunction(() => /notes\.jpg/.test(document.getElementById('message').textContent), { timeout: 30000 });
  assert.strictEqual(await message(page), "cannot use 'notes.jpg' as the backdrop: it is not a PNG or JPEG picture");
  await stillDrawing(page);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test("a custom width of -5 is refused with the scenario reader's words before a run starts", async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  await page.select('#screen-size', 'custom');
  await page.$eval('#custom-width', (element) => { element.value = '-5'; });
  await page.$eval('#config-text', (element) => { element.value = 'goal_messages "Blink!"\n'; });
  await page.click('#load-config');
  await page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: 30000 });
  assert.strictEqual(await message(page), "'-5x900' is not a screen size such as 1920x1080 (sides 1 to 16384)");
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('the download is tallowmere.cfg, said how to apply, and the policy refuses a script the page did not bring', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  await page.evaluate(() => {
    window.downloaded = [];
    HTMLAnchorElement.prototype.click = function () { window.downloaded.push(this.download); };
  });
  await page.click('#download-config');
  assert.deepStrictEqual(await page.evaluate(() => window.downloaded), ['tallowmere.cfg']);
  assert.match(await page.$eval('#apply-lines', (element) => element.textContent.replace(/\s+/g, ' ')),
    /type the lines in the host's console, or add them to the game's config\.cfg while the game is closed/);

  const refused = await page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (event) => resolve(event.violatedDirective), { once: true });
    const script = document.createElement('script');
    script.textContent = 'window.strangerRan = true;';
    document.body.appendChild(script);
    setTimeout(() => resolve(window.strangerRan ? 'ran' : 'nothing said'), 2000);
  }));
  assert.match(refused, /^script-src/);
  // That violation is the only error, and the tests' listener reported it.
  assert.ok(errors.some((error) => /^Content-Security-Policy: script-src/.test(error)), errors.join('\n'));
  assert.ok(errors.every((error) => /Content[- ]Security[- ]Policy/i.test(error)), errors.join('\n'));
  await page.close();
});

test('a module that stops all the same is caught, said, and the page starts afresh without the address', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // A real fault in the real module: once asked, the page's next call for
  // the timeline reads a text at an address past the module's memory.
  await page.evaluateOnNewDocument(() => {
    let made;
    Object.defineProperty(window, 'createTallowmerePage', {
      configurable: true,
      set(factory) { made = factory; },
      get() {
        return (options) => made(options).then((module) => {
          const timeline = module._page_timeline;
          const check = module._page_check_config;
          module._page_timeline = (...values) => (window.faultNow ? check(0x7ffffff0) : timeline(...values));
          return module;
        });
      },
    });
  });
  await page.goto(web.scenarioAddress(server.url, 'event countdown\nwait 1\n'), { waitUntil: 'load' });
  await page.waitForFunction(() => window.tallowmere && window.tallowmere.firstFrameAt > 0, { timeout: 120000 });
  await Promise.all([page.waitForNavigation({ timeout: 60000 }), page.evaluate(() => { window.faultNow = true; })]);
  await page.waitForFunction(() => window.tallowmere && window.tallowmere.firstFrameAt > 0, { timeout: 120000 });
  assert.strictEqual(await page.evaluate(() => location.hash), '');
  assert.match(await message(page), /^The page stopped \(.*memory access out of bounds.*\) and has started afresh, without the scenario in its address\.$/);
  await stillDrawing(page);
  assert.deepStrictEqual(errors, []);
  await page.close();
});
