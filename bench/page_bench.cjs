// The page's figures (bench/page.sh). Each is measured as the issue of
// players' machines has it: what a first visit transfers, how soon the game
// screen is drawn, and what one frame of the page costs the main thread.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { spawn, execFileSync } = require('node:child_process');
const puppeteer = require(process.env.TALLOWMERE_PUPPETEER);

const pageDir = process.env.TALLOWMERE_PAGE_DIR;
const LOADS = 5;
const FRAMES = 600;

// Served gzip-compressed, as the published page is, by a process of its own.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, 'gzip_server.cjs'), pageDir],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const address = / at (http:\/\/\S+)/.exec(said);
      if (address) resolve({ url: address[1], stop: () => server.kill() });
    });
    server.on('exit', (code) => reject(new Error(`the file server exited with ${code}`)));
  });
}

// Lighthouse's report of a cold load of the page, by its desktop or mobile
// preset, in Debian's Chromium; its JSON is kept beside the benchmark's.
function lighthouse(cli, url, preset, output) {
  const args = [cli, url, '--quiet', '--output=json', `--output-path=${output}`,
    '--only-categories=performance,accessibility,best-practices',
    '--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader'];
  // Lighthouse's own default is the mobile preset; desktop is named.
  if (preset === 'desktop') args.push('--preset=desktop');
  execFileSync(process.execPath, args, { stdio: 'inherit', env: { ...process.env, CHROME_PATH: '/usr/bin/chromium' } });
  const report = JSON.parse(fs.readFileSync(output, 'utf8'));
  const score = (name) => Math.round(report.categories[name].score * 100);
  const failing = report.categories.accessibility.auditRefs
    .filter((ref) => ref.weight > 0 && report.audits[ref.id].score !== null && report.audits[ref.id].score < 1)
    .map((ref) => ref.id);
  return { performance: score('performance'), accessibility: score('accessibility'),
    bestPractices: score('best-practices'), accessibilityFailing: failing,
    largestContentfulPaintMs: report.audits['largest-contentful-paint'].numericValue,
    totalBlockingTimeMs: report.audits['total-blocking-time'].numericValue };
}

// The game starts when a visitor asks for it: at once, as one would.
async function startGame(page) {
  await page.waitForFunction(() => window.tallowmere && window.tallowmere.startGame, { timeout: 60000 });
  await page.evaluate(() => { window.tallowmere.startGame(); });
}

function percentile(sorted, share) {
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

(async () => {
  const startLoad = os.loadavg();
  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  try {
    // What a first visit fetches, each file as gzip -9 would send it.
    const page = await browser.newPage();
    const fetched = new Set();
    page.on('requestfinished', (request) => fetched.add(new URL(request.url()).pathname));
    await page.setViewport({ width: 1600, height: 1000 });
    await page.goto(server.url, { waitUntil: 'load' });
    await startGame(page);
    await page.waitForFunction(() => window.tallowmere && window.tallowmere.firstFrameAt > 0, { timeout: 60000 });
    const files = [...fetched].map((name) => (name === '/' ? '/index.html' : name)).sort();
    const transfer = files.map((name) => {
      const bytes = fs.readFileSync(path.join(pageDir, name));
      return { file: name.slice(1), bytes: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
    });
    const transferTotal = transfer.reduce((sum, file) => sum + file.gzip, 0);
    await page.close();

    // Navigation to the first frame drawn on the canvas. Cold: each load in
    // a browser context of its own, whose HTTP and code caches start empty,
    // as a first visit's do. Warm: a fresh page in the one context, which by
    // then has the files and the compiled module cached, as a second visit.
    // The main thread's long tasks (over 50 ms, as the browser reports
    // them) until a second after the first frame: the longest, and the time
    // they blocked beyond 50 ms each, as Lighthouse's total blocking time
    // sums it.
    const firstFrameIn = async (context, tasks) => {
      const fresh = await context.newPage();
      await fresh.setViewport({ width: 1600, height: 1000 });
      await fresh.evaluateOnNewDocument(() => {
        window.tallowmereLongTasks = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.tallowmereLongTasks.push(entry.duration);
        }).observe({ type: 'longtask', buffered: true });
      });
      await fresh.goto(server.url, { waitUntil: 'load' });
      await startGame(fresh);
      await fresh.waitForFunction(() => window.tallowmere && window.tallowmere.firstFrameAt > 0, { timeout: 60000 });
      const at = await fresh.evaluate(() => window.tallowmere.firstFrameAt);
      if (tasks) {
        await new Promise((resolve) => setTimeout(resolve, 1000));
        tasks.push(await fresh.evaluate(() => window.tallowmereLongTasks));
      }
      await fresh.close();
      return at;
    };
    const coldFirstFrame = [];
    const coldLongTasks = [];
    for (let i = 0; i < LOADS; i++) {
      const context = await browser.createBrowserContext();
      coldFirstFrame.push(await firstFrameIn(context, coldLongTasks));
      await context.close();
    }
    const longest = coldLongTasks.map((tasks) => Math.max(0, ...tasks)).sort((a, b) => a - b);
    const blocking = coldLongTasks.map((tasks) => tasks.reduce((sum, task) => sum + task - 50, 0))
      .sort((a, b) => a - b);
    const firstFrame = [];
    for (let i = 0; i < LOADS; i++) firstFrame.push(await firstFrameIn(browser.defaultBrowserContext()));
    coldFirstFrame.sort((a, b) => a - b);
    firstFrame.sort((a, b) => a - b);

    // 600 frames at 1920x1080, a NewDefault reminder up throughout (a goal
    // every three seconds, outside the frames), the settings window open.
    const scenario = '> display_message_method NewDefault\nwait 1.5\nstate mode online\nevent countdown\nwait 1\nevent goal\nwait 0.1\n';
    const framed = await browser.newPage();
    await framed.setViewport({ width: 1600, height: 1000 });
    await framed.goto(server.url + '#scenario=' + Buffer.from(scenario).toString('base64url'), { waitUntil: 'load' });
    await framed.waitForFunction(() => window.tallowmere && window.tallowmere.firstFrameAt > 0, { timeout: 60000 });
    await framed.click('#settings');
    const goals = setInterval(() => framed.click('[data-step="event goal"]').catch(() => {}), 3000);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const start = await framed.evaluate(() => window.tallowmere.frameTimes.length);
    await framed.waitForFunction((from, count) => window.tallowmere.frameTimes.length >= from + count,
      { timeout: 120000 }, start, FRAMES);
    clearInterval(goals);
    const times = await framed.evaluate((from, count) => window.tallowmere.frameTimes.slice(from, from + count), start, FRAMES);
    const splits = await framed.evaluate((from, count) => window.tallowmere.frameSplits.slice(from, from + count), start, FRAMES);
    // Where the slowest 1% of the frames spent their time.
    const slowest = times.map((time, i) => [time, splits[i]]).sort((a, b) => b[0] - a[0])
      .slice(0, Math.ceil(times.length / 100));
    const mean = (pick) => slowest.reduce((sum, entry) => sum + pick(entry), 0) / slowest.length;
    const typical = splits.reduce((sum, split) => sum + split[0], 0) / splits.length;
    const settingsOpen = await framed.evaluate(() => window.tallowmere.settingsControls().length > 0);
    const reminders = await framed.$eval('#timeline', (element) => (element.textContent.match(/event goal/g) || []).length);
    const sorted = [...times].sort((a, b) => a - b);
    // The frames that drew the canvas: the others showed what it showed.
    const drew = times.filter((time, i) => splits[i][3]).sort((a, b) => a - b);

    const result = {
      transfer: { files: transfer, gzipBytes: transferTotal },
      loadAverage: startLoad,
      coldFirstFrameMs: { median: percentile(coldFirstFrame, 0.5), all: coldFirstFrame },
      coldLongTasksMs: { longestMedian: percentile(longest, 0.5), blockingMedian: percentile(blocking, 0.5),
        all: coldLongTasks },
      firstFrameMs: { median: percentile(firstFrame, 0.5), all: firstFrame },
      frameMs: { frames: times.length, median: percentile(sorted, 0.5), p99: percentile(sorted, 0.99),
        max: sorted[sorted.length - 1], settingsOpen, goals: reminders,
        gameFramesPerCallback: typical,
        slowestOnePercent: { gameFrames: mean((e) => e[1][0]), playingMs: mean((e) => e[1][1]),
          drawingMs: mean((e) => e[1][2]) },
        drew: { frames: drew.length, median: drew.length ? percentile(drew, 0.5) : 0,
          max: drew.length ? drew[drew.length - 1] : 0 } },
    };
    // Lighthouse last, once the browser above has nothing more to do.
    await browser.close();
    const lighthouseCli = process.env.TALLOWMERE_LIGHTHOUSE;
    if (lighthouseCli) {
      const prefix = process.argv[2].replace(/\.json$/, '');
      result.lighthouse = {};
      for (const preset of ['desktop', 'mobile']) {
        result.lighthouse[preset] = lighthouse(lighthouseCli, server.url, preset, `${prefix}-lighthouse-${preset}.json`);
      }
    }
    fs.mkdirSync(path.dirname(process.argv[2]), { recursive: true });
    fs.writeFileSync(process.argv[2], JSON.stringify(result, null, 1));
    console.log('| Figure | Value | Goal |');
    console.log('|---|---|---|');
    console.log(`| transfer, gzip, without the CJK font | ${(transferTotal / 1e6).toFixed(2)} MB (${files.length} files) | at most 1 MB |`);
    console.log(`| load average (1, 5, 15 min) at the start | ${startLoad.map((load) => load.toFixed(2)).join(', ')} | |`);
    console.log(`| navigation to first drawn frame, cold (a fresh browser context each load), median of ${LOADS} | ${result.coldFirstFrameMs.median.toFixed(0)} ms (${coldFirstFrame.map((ms) => ms.toFixed(0)).join(', ')}) | at most 1500 ms |`);
    console.log(`| same, warm (one context, files and module cached), median of ${LOADS} | ${result.firstFrameMs.median.toFixed(0)} ms | |`);
    console.log(`| cold load: longest main-thread task, median of ${LOADS} | ${result.coldLongTasksMs.longestMedian.toFixed(0)} ms | about 200 ms at most |`);
    console.log(`| cold load: time blocked beyond 50 ms a task, until a second after the first frame, median | ${result.coldLongTasksMs.blockingMedian.toFixed(0)} ms | |`);
    console.log(`| frame, 1920x1080, NewDefault + settings window, median of ${times.length} | ${result.frameMs.median.toFixed(2)} ms | |`);
    console.log(`| same, 99th percentile | ${result.frameMs.p99.toFixed(2)} ms | under 4.2 ms |`);
    const slow = result.frameMs.slowestOnePercent;
    console.log(`| slowest 1%: game frames played per callback (all: ${typical.toFixed(1)}) | ${slow.gameFrames.toFixed(1)} | |`);
    console.log(`| slowest 1%: playing them, drawing the canvas | ${slow.playingMs.toFixed(2)} ms, ${slow.drawingMs.toFixed(2)} ms | |`);
    console.log(`| frames that drew the canvas (the rest showed the same), of ${result.frameMs.frames}: median, slowest | ${result.frameMs.drew.frames}: ${result.frameMs.drew.median.toFixed(2)} ms, ${result.frameMs.drew.max.toFixed(2)} ms | |`);
    for (const file of transfer) console.log(`|   ${file.file} | ${file.bytes} bytes, ${file.gzip} gzip | |`);
    const lighthouseGoals = { desktop: 'performance at least 90, accessibility 100', mobile: 'largest contentful paint at most 2500 ms' };
    for (const [preset, figures] of Object.entries(result.lighthouse || {})) {
      console.log(`| Lighthouse ${preset}: performance, accessibility, best practices | ${figures.performance}, ` +
        `${figures.accessibility}, ${figures.bestPractices}${figures.accessibilityFailing.length ? ` (failing: ${figures.accessibilityFailing.join(', ')})` : ''} | ${lighthouseGoals[preset]} |`);
      console.log(`| Lighthouse ${preset}: largest contentful paint, total blocking time | ` +
        `${figures.largestContentfulPaintMs.toFixed(0)} ms, ${figures.totalBlockingTimeMs.toFixed(0)} ms | |`);
    }
  } finally {
    if (browser.connected) await browser.close();
    server.stop();
  }
})();
