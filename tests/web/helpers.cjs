// What the browser tests share: the page served on 127.0.0.1 by Python's
// http.server, Debian's Chromium driven headless by puppeteer-core, the
// program run on the same scenarios, and pictures compared in the browser.
//
// Environment (set by tests/CMakeLists.txt): TALLOWMERE_PAGE_DIR (the built
// page), TALLOWMERE_SIM (the program), TALLOWMERE_PUPPETEER (the package),
// TALLOWMERE_SOURCE_DIR (the repository).
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { before, after } = require('node:test');

const puppeteer = require(process.env.TALLOWMERE_PUPPETEER);

const sourceDir = process.env.TALLOWMERE_SOURCE_DIR;
const simProgram = process.env.TALLOWMERE_SIM;
const pageDir = process.env.TALLOWMERE_PAGE_DIR;

// The program's header names its files; the page's names what it has. The
// lines after them are the run's.
const PROGRAM_HEADER_LINES = 6;
const PAGE_HEADER_LINES = 2;

// Every folder a test makes is removed when its file's process ends, and
// Chromium's profile with its browser.
const madeFolders = [];
function tempFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  madeFolders.push(folder);
  return folder;
}
function removeFolder(folder) {
  fs.rmSync(folder, { recursive: true, force: true, maxRetries: 3 });
}
process.on('exit', () => madeFolders.forEach(removeFolder));

// The page served by shared_browser.cjs when it runs the test files, else
// a server of this file's own.
function serve() {
  if (process.env.TALLOWMERE_PAGE_URL) {
    return Promise.resolve({ url: process.env.TALLOWMERE_PAGE_URL, stop: () => {} });
  }
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', pageDir], { stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
    server.stderr.resume();
    server.on('exit', (code) => reject(new Error(`http.server exited with ${code}: ${said}`)));
  });
}

// The Chromium shared_browser.cjs started for all the test files, or one
// with a profile of its own, which closeBrowser removes.
async function launch() {
  if (process.env.TALLOWMERE_BROWSER_WS) {
    const browser = await puppeteer.connect({ browserWSEndpoint: process.env.TALLOWMERE_BROWSER_WS });
    browser.tallowmereShared = true;
    return browser;
  }
  const profile = tempFolder('tallowmere-chromium-');
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-gpu-sandbox', '--no-first-run', '--disable-extensions'],
  });
  browser.tallowmereProfile = profile;
  return browser;
}
async function closeBrowser(browser) {
  if (browser.tallowmereShared) {
    // The files run one at a time: what is open now is this file's.
    for (const page of await browser.pages()) {
      if (page.url() !== 'about:blank') await page.close();
    }
    await browser.disconnect();
    return;
  }
  await browser.close();
  removeFolder(browser.tallowmereProfile);
}

// A page of the browser whose console errors are kept: a test ends by
// checking there were none.
// A page at `url`, its console errors gathered, its game started and drawn;
// with `start` false, as it is at its load, the game not asked for. `before`
// is given the page before it loads.
async function openPage(browser, url,
  { paused = false, viewport = { width: 1600, height: 1000 }, start = true, before = null } = {}) {
  const page = await browser.newPage();
  const errors = [];
  // A Content-Security-Policy violation is an error too: the page's policy
  // allows all that the page itself does.
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error(`Content-Security-Policy: ${event.violatedDirective} refused ${event.blockedURI || 'inline code'}`);
    });
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport(viewport);
  if (paused) await page.evaluateOnNewDocument(() => { window.tallowmereStartPaused = true; });
  if (before) await before(page);
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  if (!start) return { page, errors };
  // The game starts when a visitor asks for it, or at once for a link.
  await page.waitForFunction(() => window.tallowmere && window.tallowmere.startGame, { timeout: 120000 });
  await page.evaluate(() => { window.tallowmere.startGame(); });
  // Started, its scenario played and drawn; or refused with a message (a
  // note says how far a scenario has played).
  await page.waitForFunction(() => (window.tallowmere && window.tallowmere.firstFrameAt > 0) ||
    (!document.getElementById('message').hidden && document.getElementById('message').className !== 'note'),
  { timeout: 120000 });
  return { page, errors };
}

// Once the game has played its first second since the page's run began:
// the plugin shows nothing in its first second after loading, and a test
// that scores a goal to see a reminder must not depend on how fast the
// page started.
async function afterThePluginsFirstSecond(page) {
  await page.waitForFunction(() => window.tallowmere.frameSplits.reduce((sum, split) => sum + split[0], 0) > 60,
    { timeout: 60000 });
}

// A test file's page server and browser: made before its tests, each given
// to `started` (which may set them up further), and closed after them.
function serveAndLaunchAroundTheTests(started) {
  let made = null;
  before(async () => {
    made = { server: await serve(), browser: await launch() };
    await started(made);
  });
  after(async () => {
    await closeBrowser(made.browser);
    made.server.stop();
  });
}

function scenarioAddress(base, text) {
  return base + '#scenario=' + Buffer.from(text, 'utf8').toString('base64url');
}

// The program on `scenarioText`, in a folder of its own: its timeline and
// the folder its pictures are in.
function runProgram(scenarioText, extraArguments = []) {
  const folder = tempFolder('tallowmere-web-');
  const scenario = path.join(folder, 'run.scenario');
  fs.writeFileSync(scenario, scenarioText);
  const timeline = execFileSync(simProgram, [...extraArguments, scenario], { cwd: folder, encoding: 'utf8' });
  return { timeline, folder };
}

function bodyLines(text, headerLines) {
  return text.split('\n').filter((line) => line !== '').slice(headerLines);
}

// The page holds back what is still on the screen, as the program does
// until its run ends; the program's end then writes those lines and "end".
// So the page's lines are the program's up to the first of them.
function pageTimelineMatches(programText, pageText) {
  const program = bodyLines(programText, PROGRAM_HEADER_LINES);
  const page = bodyLines(pageText, PAGE_HEADER_LINES);
  const shared = program.slice(0, page.length);
  const rest = program.slice(page.length);
  const restIsTheEnd = rest.length > 0 && rest[rest.length - 1].trim().endsWith('end') &&
    (rest.length === 1 || /still showing at the end|config written/.test(rest[0]));
  return { matches: JSON.stringify(shared) === JSON.stringify(page) && restIsTheEnd, program, page };
}

// Compares the page's canvas (or another image of the page, by selector)
// with a PNG, in the browser: how many pixels differ, and by how much at
// most in any channel.
async function compareCanvasWith(page, pngFile, selector = '#screen') {
  const png = fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (data, slack, ourSelector) => {
    const picture = new Image();
    picture.src = 'data:image/png;base64,' + data;
    await picture.decode();
    const screen = document.querySelector(ourSelector);
    if (screen.decode) await screen.decode();
    const width = screen.naturalWidth || screen.width;
    const height = screen.naturalHeight || screen.height;
    if (width !== picture.width || height !== picture.height) {
      return { sizeMatches: false, size: [width, height, picture.width, picture.height] };
    }
    const pixels = (source) => {
      const canvas = document.createElement('canvas');
      canvas.width = picture.width;
      canvas.height = picture.height;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(source, 0, 0);
      return context.getImageData(0, 0, canvas.width, canvas.height).data;
    };
    const theirs = pixels(picture);
    const ours = pixels(screen);
    let differing = 0;
    let beyondSlack = 0;
    let largest = 0;
    let lit = 0;
    for (let i = 0; i < ours.length; i += 4) {
      let pixelLargest = 0;
      for (let c = 0; c < 3; c++) pixelLargest = Math.max(pixelLargest, Math.abs(ours[i + c] - theirs[i + c]));
      if (pixelLargest > 0) differing++;
      if (pixelLargest > slack) beyondSlack++;
      largest = Math.max(largest, pixelLargest);
      // Pixels of the page's that are not the flat blue: what it shows.
      if (Math.abs(ours[i] - 26) + Math.abs(ours[i + 1] - 33) + Math.abs(ours[i + 2] - 46) > 6) lit++;
    }
    return { sizeMatches: true, pixels: ours.length / 4, differing, beyondSlack, largest, lit };
  }, png, CHANNEL_SLACK, selector);
}
// How far a channel may be off and still count as the same: SwiftShader and
// llvmpipe round blending and texture filtering each their own way
// (same_as_program.test.cjs says how much).
const CHANNEL_SLACK = 8;

module.exports = {
  sourceDir, simProgram, pageDir, tempFolder, serve, launch, closeBrowser, serveAndLaunchAroundTheTests, openPage,
  afterThePluginsFirstSecond, scenarioAddress, runProgram,
  pageTimelineMatches, compareCanvasWith, bodyLines, CHANNEL_SLACK, PROGRAM_HEADER_LINES,
  PAGE_HEADER_LINES,
};
