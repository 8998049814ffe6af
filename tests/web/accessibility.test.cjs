// axe-core (npm, pinned beside puppeteer-core) finds nothing "serious" or
// "critical" on the page: on its first screen, after a preview, and with
// the host's settings window open.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const web = require('./helpers.cjs');

const AXE_SOURCE = fs.readFileSync(process.env.TALLOWMERE_AXE, 'utf8');

let server;
let browser;
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));

// The violations of impact "serious" or "critical", each as its rule and
// the elements it found, so a failure names what to fix. axe-core goes in
// through the debugging protocol, which the page's own script rules do not
// stop.
async function seriousViolations(page) {
  await page.evaluate(AXE_SOURCE);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((violation) => ({ id: violation.id, impact: violation.impact,
      nodes: violation.nodes.map((node) => node.target.join(' ')) }));
  });
  return violations.filter((violation) => ['serious', 'critical'].includes(violation.impact));
}

test('the first screen, the page after a preview and the settings window have no serious violation', async () => {
  const { page, errors } = await web.openPage(browser, server.url);
  const found = {};
  found['first screen'] = await seriousViolations(page);

  await page.click('#preview');
  await page.waitForFunction(() => !document.getElementById('gallery-section').hidden, { timeout: 120000 });
  found['after a preview'] = await seriousViolations(page);

  await page.click('#settings');
  await page.waitForFunction(() => window.tallowmere.settingsControls().length > 0, { timeout: 30000 });
  found['settings window open'] = await seriousViolations(page);

  assert.deepStrictEqual(found, { 'first screen': [], 'after a preview': [], 'settings window open': [] });
  assert.deepStrictEqual(errors, []);
  await page.close();
});
