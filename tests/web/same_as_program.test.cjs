// The page shows and says what tallowmere-sim shows and says: for shipped
// scenarios that picture each display method and the settings page, the
// page's canvas, opened with the scenario up to its picture in the address,
// equals the program's picture of it; and the page's timeline is the
// program's.
'use strict';

const { test, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./helpers.cjs');

// Each scenario up to and including one of its pictures.
const PICTURES = [
  { scenario: 'display_default.scenario', shot: 'default_1080p.png' },
  { scenario: 'display_default.scenario', shot: 'default_720p.png' },
  { scenario: 'display_new_default.scenario', shot: 'new_default_example.png' },
  { scenario: 'display_new_default.scenario', shot: 'new_default_goal.png' },
  { scenario: 'display_notification.scenario', shot: 'notification_goal.png' },
  { scenario: 'display_chat.scenario', shot: 'chat.png' },
  { scenario: 'settings_page.scenario', shot: 'settings.png' },
  { scenario: 'settings_page.scenario', shot: 'settings-greyed.png' },
];
// Scenarios of the tests' own: text in the CJK font, which the page fetches
// only for such text, and a Cyrillic reminder cut at the screen's edge.
const OWN_PICTURES = [
  { name: 'a CJK reminder', shot: 'cjk.png',
    text: '> goal_messages "休息一下，喝杯水！"\n> pick_message_method Indexed\nstate mode online\nevent countdown\nwait 1.5\nevent goal\nwait 0.5\nshot cjk.png\n' },
  { name: 'a Cyrillic reminder cut at the edge', shot: 'cyrillic.png',
    text: 'screen 1280x720\n> message_scale 8\n> goal_messages "Сделай перерыв: встань и потянись и выпей стакан воды!"\nstate mode online\nevent countdown\nwait 1.5\nevent goal\nwait 0.5\nshot cyrillic.png\n' },
];
// Whole scenarios whose timelines are compared.
const TIMELINES = ['display_default.scenario', 'display_new_default.scenario',
  'display_notification.scenario', 'display_chat.scenario', 'settings_page.scenario',
  'online_match.scenario', 'silent_goals.scenario', 'restart.scenario', 'layout.scenario',
  'picking_indexed.scenario', 'picking_combined.scenario'];

// The tolerance. The two draw the same triangles with the same textures,
// but SwiftShader (WebGL 2, through ANGLE) and Mesa's llvmpipe (OpenGL 2)
// round texture filtering and blending each their own way: most differing
// pixels are the anti-aliased edges of glyphs, off by a few levels
// (measured: at most 11 on canvas text, the overlay and the settings
// window), and the toast's scaled icon and rounded box edges, off by up to
// 29. A wrong text, a missing toast or a window in another place differs by
// far more (a glyph's core is over 200 levels from the backdrop) and over
// thousands of pixels. So: at most 0.05% of the pixels may differ by more
// than CHANNEL_SLACK (8) levels in a channel, and none by more than 64.
const MOST_PIXELS_BEYOND_SLACK = 0.0005;
const LARGEST_DIFFERENCE = 64;

function upToShot(text, shot) {
  const lines = text.split('\n');
  const at = lines.findIndex((line) => /^(settings )?shot /.test(line) && line.trim().endsWith(shot));
  assert.ok(at >= 0, `no shot ${shot}`);
  return lines.slice(0, at + 1).join('\n') + '\n';
}

let server;
let browser;
const figures = [];
web.serveAndLaunchAroundTheTests((made) => ({ server, browser } = made));
after(() => console.log(JSON.stringify({ pictures: figures }, null, 1)));

for (const { scenario, shot } of PICTURES) {
  test(`the page's canvas is the program's ${shot} (${scenario})`, async () => {
    const text = upToShot(fs.readFileSync(path.join(web.sourceDir, 'scenarios', scenario), 'utf8'), shot);
    const program = web.runProgram(text);
    const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text), { paused: true });
    const result = await web.compareCanvasWith(page, path.join(program.folder, 'out', shot));
    figures.push({ shot, ...result });
    assert.ok(result.sizeMatches, `sizes differ: ${JSON.stringify(result.size)}`);
    assert.ok(result.lit > 500, 'the picture shows something');
    assert.ok(result.beyondSlack <= result.pixels * MOST_PIXELS_BEYOND_SLACK,
      `${result.beyondSlack} of ${result.pixels} pixels differ by more than ${web.CHANNEL_SLACK}`);
    assert.ok(result.largest <= LARGEST_DIFFERENCE, `a pixel differs by ${result.largest}`);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

for (const { name, shot, text } of OWN_PICTURES) {
  test(`the page's canvas is the program's for ${name}`, async () => {
    const program = web.runProgram(text);
    const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text), { paused: true });
    const result = await web.compareCanvasWith(page, path.join(program.folder, 'out', shot));
    figures.push({ shot, ...result });
    assert.ok(result.sizeMatches, `sizes differ: ${JSON.stringify(result.size)}`);
    assert.ok(result.lit > 500, 'the picture shows something');
    assert.ok(result.beyondSlack <= result.pixels * MOST_PIXELS_BEYOND_SLACK,
      `${result.beyondSlack} of ${result.pixels} pixels differ by more than ${web.CHANNEL_SLACK}`);
    assert.ok(result.largest <= LARGEST_DIFFERENCE, `a pixel differs by ${result.largest}`);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

// Unloading and reloading the plugin starts it afresh in both.
const OWN_TIMELINES = [
  { name: 'a plugin reloaded and unloaded',
    text: '> goal_messages Blink!\n> pick_message_method Indexed\nwait 1.5\n> plugin reload tallowmere\nwait 1.5\nstate mode online\nevent countdown\nevent goal\nwait 5\n> plugin unload\nevent goal\n> plugin load\nwait 1.5\nevent countdown\nevent goal\nwait 5\n' },
];

for (const { name, text } of OWN_TIMELINES) {
  test(`the page's timeline is the program's for ${name}`, async () => {
    const program = web.runProgram(text);
    const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text), { paused: true });
    const pageText = await page.$eval('#timeline', (element) => element.textContent);
    const { matches, program: programLines, page: pageLines } = web.pageTimelineMatches(program.timeline, pageText);
    assert.ok(matches, `program:\n${programLines.join('\n')}\n\npage:\n${pageLines.join('\n')}`);
    assert.ok(pageLines.some((line) => /plugin unloaded/.test(line)));
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}

test("'Preview my reminders' gives tallowmere-sim --preview's table and pictures", async () => {
  const config = 'goal_messages "Stand up!,Roll your shoulders ten times slowly and calmly and then take a deep breath!"\n' +
    'game_finished_messages "Walk around!"\ndisplay_message_method NewDefault\nshow_game_finished_messages 0\n';
  const folder = web.tempFolder('tallowmere-preview-');
  fs.writeFileSync(path.join(folder, 'my.cfg'), config);
  const program = require('node:child_process').execFileSync(web.simProgram,
    ['--preview', '--config', path.join(folder, 'my.cfg'), '--out', path.join(folder, 'out')], { encoding: 'utf8' });
  const programTable = program.slice(program.lastIndexOf('\nreminder ') + 1);

  const { page, errors } = await web.openPage(browser, server.url);
  await page.click('#config-text');
  await page.$eval('#config-text', (element, text) => { element.value = text; }, config);
  await page.click('#load-config');
  await page.waitForFunction(() => /^config\.cfg: /.test(document.getElementById('timeline').textContent));
  await page.click('#preview');
  await page.waitForFunction(() => !document.getElementById('gallery-section').hidden, { timeout: 120000 });
  assert.strictEqual(await page.$eval('#preview-table', (element) => element.textContent), programTable);
  const shown = await page.$$eval('#gallery [data-picture]', (pictures) => pictures.map((picture) => picture.dataset.picture));
  assert.deepStrictEqual(shown.slice(0, 5), ['preview-settings.png', 'preview-Default.png',
    'preview-NewDefault.png', 'preview-Notification.png', 'preview-Chat.png']);
  assert.deepStrictEqual(shown.slice(5), ['preview-goal-1.png', 'preview-goal-2.png', 'preview-match-end-1.png']);
  const notes = await page.$$eval('#gallery figure', (figures) => figures.map((figure) => figure.textContent));
  assert.match(notes[6], /cut/);
  assert.match(notes[7], /show_game_finished_messages/);
  for (const picture of ['preview-goal-2.png', 'preview-settings.png']) {
    const result = await web.compareCanvasWith(page, path.join(folder, 'out', picture), `#gallery [data-picture="${picture}"] img`);
    figures.push({ shot: picture, ...result });
    assert.ok(result.sizeMatches);
    assert.ok(result.beyondSlack <= result.pixels * MOST_PIXELS_BEYOND_SLACK, JSON.stringify(result));
    assert.ok(result.largest <= LARGEST_DIFFERENCE, JSON.stringify(result));
  }
  assert.deepStrictEqual(errors, []);
  await page.close();
});

for (const scenario of TIMELINES) {
  test(`the page's timeline is the program's (${scenario})`, async () => {
    const text = fs.readFileSync(path.join(web.sourceDir, 'scenarios', scenario), 'utf8');
    const program = web.runProgram(text);
    const { page, errors } = await web.openPage(browser, web.scenarioAddress(server.url, text), { paused: true });
    const pageText = await page.$eval('#timeline', (element) => element.textContent);
    const { matches, program: programLines, page: pageLines } = web.pageTimelineMatches(program.timeline, pageText);
    assert.ok(matches, `program:\n${programLines.join('\n')}\n\npage:\n${pageLines.join('\n')}`);
    assert.ok(pageLines.length > 3);
    assert.deepStrictEqual(errors, []);
    await page.close();
  });
}
