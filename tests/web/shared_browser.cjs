// Runs browser test files with one Chromium and one file server between
// them: each Chromium start costs a second or more of CPU, and a page
// loaded again in the same browser has its module compiled and cached
// already. The test files reach them through TALLOWMERE_BROWSER_WS and
// TALLOWMERE_PAGE_URL (helpers.cjs); each file still opens its own pages,
// and closes only those.
//
// usage: node shared_browser.cjs FILE.test.cjs...
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const puppeteer = require(process.env.TALLOWMERE_PUPPETEER);

// Chromium as the tests have always started it (helpers.cjs says why).
const CHROMIUM_ARGUMENTS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-gpu-sandbox', '--no-first-run', '--disable-extensions'];

function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', folder], { stdio: ['ignore', 'pipe', 'pipe'] });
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

function runTests(files, environment) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, ['--test', '--test-reporter=spec', ...files],
      { stdio: 'inherit', env: environment });
    child.on('exit', (code, signal) => resolve(signal ? 1 : code));
  });
}

(async () => {
  const files = process.argv.slice(2);
  if (files.length === 0) {
    console.error('usage: node shared_browser.cjs FILE.test.cjs...');
    process.exit(2);
  }
  const server = await serve(process.env.TALLOWMERE_PAGE_DIR);
  let browser = null;
  let status = 1;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tallowmere-chromium-'));
  try {
    browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
      userDataDir: profile, args: CHROMIUM_ARGUMENTS });
    status = await runTests(files, { ...process.env, TALLOWMERE_BROWSER_WS: browser.wsEndpoint(),
      TALLOWMERE_PAGE_URL: server.url });
  } finally {
    if (browser) await browser.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 3 });
    server.stop();
  }
  process.exit(status);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
