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

// The server and the Chromium a test file alone would start: helpers.cjs
// starts its own when no shared one is named in its environment, as here.
const web = require('./helpers.cjs');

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
  const server = await web.serve();
  let browser = null;
  let status = 1;
  try {
    browser = await web.launch();
    status = await runTests(files, { ...process.env, TALLOWMERE_BROWSER_WS: browser.wsEndpoint(),
      TALLOWMERE_PAGE_URL: server.url });
  } finally {
    if (browser) await web.closeBrowser(browser);
    server.stop();
  }
  process.exit(status);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
