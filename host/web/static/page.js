// The preview page's script: it loads the fonts and the WebAssembly module,
// hands the player's input to it, and shows what it answers. What a preview
// says is the module's; this file only moves text and pictures.
'use strict';

(function () {
  const SCENARIO_NAME = '#scenario';
  // The player's config file in the module's files, named as the program's
  // timeline names it.
  const CONFIG_NAME = 'config.cfg';
  // What "Download" saves: never the game's own config.cfg, which holds the
  // host's settings and other plugins' besides these lines.
  const DOWNLOAD_NAME = 'tallowmere.cfg';
  // After the module stopped, the page starts afresh and says why.
  const STOPPED_KEY = 'tallowmere-stopped';
  const FONTS = [
    ['fonts/DejaVuSans.ttf', '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'],
    ['fonts/Ubuntu-Bold.ttf', '/tallowmere/data/fonts/Ubuntu-Bold.ttf'],
  ];
  // Fetched only when the module says its reminders need it (a method that
  // draws in the canvas font, and Chinese, Japanese or Korean text).
  const CJK_FONT_URL = 'fonts/wqy-microhei.ttc';

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const timeline = $('timeline');
  let module = null;
  let api = null;
  let started = false;
  let cjkFont = null; // the promise of the CJK font, once asked for
  // Steps of the scenario still to play before time runs (0: none).
  let playing = 0;

  // Every frame's time inside the per-frame callback, for the benchmark.
  // `paused` stops time (a check sets window.tallowmereStartPaused before
  // the page loads to look at a scenario's last frame as it was).
  const state = { frameTimes: [], frameSplits: [], firstFrameAt: 0, ready: null, started: false,
    paused: Boolean(window.tallowmereStartPaused) };
  window.tallowmere = state;

  function showMessage(text, kind) {
    const box = $('message');
    box.textContent = text;
    box.className = kind || '';
    box.hidden = !text;
  }
  // What an action did, where the player is looking, and read out by
  // assistive technology (the line is aria-live).
  function say(text) {
    $('status').textContent = text;
  }

  // --- The CJK font -------------------------------------------------------
  // 5 MB: fetched the first time the module says the reminders, as the
  // settings stand, are drawn in the canvas font with Chinese, Japanese or
  // Korean in them (never for the overlay, which cannot draw them, nor for
  // an emoji), and put in place before anything more is played or
  // previewed. The page says how far it has come.
  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1) + ' MB';
  }
  function fetchCjkFont() {
    if (!cjkFont) {
      state.cjkFontFetched = true;
      cjkFont = fetch(CJK_FONT_URL).then(async (response) => {
        if (!response.ok) throw new Error(CJK_FONT_URL + ': ' + response.status);
        const total = Number(response.headers.get('Content-Length')) || 0;
        const reader = response.body.getReader();
        const parts = [];
        let received = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          parts.push(value);
          received += value.length;
          say('Loading the font for Chinese, Japanese and Korean: ' + megabytes(received) +
              (total ? ' of ' + megabytes(total) : '') + '\u2026');
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const part of parts) {
          bytes.set(part, at);
          at += part.length;
        }
        writeFile(api.cjkFontPath(), bytes);
        say('The font for Chinese, Japanese and Korean is loaded (' + megabytes(received) + ').');
      }).catch((error) => {
        cjkFont = null;
        showMessage('The font for Chinese, Japanese and Korean could not be loaded: ' + error.message);
        throw error;
      });
    }
    return cjkFont;
  }
  // Runs `work` once the CJK font is in place, when the module wants it;
  // at once otherwise. In order: work waiting for the font keeps its turn.
  let fontChain = Promise.resolve();
  let fontWaiting = 0;
  function whenFontReady(work) {
    if (fontWaiting === 0 && !api.wantsCjkFont()) {
      work();
      return;
    }
    fontWaiting++;
    fontChain = fontChain.then(() => (api.wantsCjkFont() ? fetchCjkFont() : null))
      .then(work, () => {}).finally(() => fontWaiting--);
  }
  function writeFile(path, bytes) {
    const folder = path.slice(0, path.lastIndexOf('/'));
    if (folder) module.FS.mkdirTree(folder);
    module.FS.writeFile(path, bytes);
  }

  // --- The scenario in the address ---------------------------------------
  // The module decodes and bounds what follows "#scenario=" (the scenario
  // fuzz target reads it the same way); "Share" writes it.
  function encodeScenario(text) {
    const bytes = new TextEncoder().encode(text);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // --- Starting a run ----------------------------------------------------
  function screenSize() {
    const choice = $('screen-size').value;
    const text = choice === 'custom' ? $('custom-width').value + 'x' + $('custom-height').value : choice;
    return { text };
  }

  // The game's state as the page's controls set it, as scenario lines.
  function stateSteps() {
    const playlist = $('playlist').value.trim() || 'none';
    return ['state mode ' + $('mode').value, 'state replay ' + ($('replay').checked ? 1 : 0),
      'state spectator ' + ($('spectator').checked ? 1 : 0), 'state playlist ' + playlist];
  }

  // Dear ImGui's OpenGL3 backend saves the GL state it changes and puts it
  // back, every frame. WebGL answers a few of those questions (the scissor
  // box, the blend functions and equations) only once the GPU process has
  // drawn everything before them: with SwiftShader that held the main thread
  // for most of each frame. The page owns its context, so it keeps those
  // values itself: asked once, then followed through every call that sets
  // them.
  function keepStateWithoutWaiting(gl) {
    if (!gl || gl.tallowmereKeepsState) return;
    gl.tallowmereKeepsState = true;
    const kept = new Map();
    const ask = gl.getParameter.bind(gl);
    const KEPT = [gl.SCISSOR_BOX, gl.VIEWPORT, gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB, gl.BLEND_SRC_ALPHA,
      gl.BLEND_DST_ALPHA, gl.BLEND_EQUATION_RGB, gl.BLEND_EQUATION_ALPHA];
    for (const name of KEPT) kept.set(name, ask(name));
    gl.getParameter = (name) => {
      const value = kept.get(name);
      if (value === undefined) return ask(name);
      return value instanceof Int32Array ? new Int32Array(value) : value;
    };
    const follow = (method, keep) => {
      const original = gl[method].bind(gl);
      gl[method] = (...values) => {
        original(...values);
        keep(...values);
      };
    };
    follow('scissor', (x, y, w, h) => kept.set(gl.SCISSOR_BOX, new Int32Array([x, y, w, h])));
    follow('viewport', (x, y, w, h) => kept.set(gl.VIEWPORT, new Int32Array([x, y, w, h])));
    follow('blendFunc', (source, target) => {
      kept.set(gl.BLEND_SRC_RGB, source).set(gl.BLEND_SRC_ALPHA, source);
      kept.set(gl.BLEND_DST_RGB, target).set(gl.BLEND_DST_ALPHA, target);
    });
    follow('blendFuncSeparate', (sourceRgb, targetRgb, sourceAlpha, targetAlpha) => {
      kept.set(gl.BLEND_SRC_RGB, sourceRgb).set(gl.BLEND_DST_RGB, targetRgb);
      kept.set(gl.BLEND_SRC_ALPHA, sourceAlpha).set(gl.BLEND_DST_ALPHA, targetAlpha);
    });
    follow('blendEquation', (mode) => kept.set(gl.BLEND_EQUATION_RGB, mode).set(gl.BLEND_EQUATION_ALPHA, mode));
    follow('blendEquationSeparate', (rgb, alpha) => {
      kept.set(gl.BLEND_EQUATION_RGB, rgb).set(gl.BLEND_EQUATION_ALPHA, alpha);
    });
  }

  function start(scenarioPath, sourceName, configPath) {
    const size = screenSize();
    timeline.textContent = '';
    const error = api.start(scenarioPath, sourceName, configPath, size.text);
    // The module has made its WebGL 2 context on the canvas by now.
    keepStateWithoutWaiting(canvas.getContext('webgl2'));
    pullTimeline();
    if (error) {
      started = false;
      showMessage(error);
      return false;
    }
    started = true;
    state.started = true;
    playing = api.stepsToPlay();
    afterSettingsCalls();
    return true;
  }

  // --- The settings changing ---------------------------------------------
  // The module calls onSettingsChange from inside a call; the page acts on
  // it once that call has returned (afterSettingsCalls).
  let settingsChanges = 0;
  let changesAtPreview = -1;
  function onSettingsChange(changes) {
    settingsChanges = changes;
  }
  function afterSettingsCalls() {
    // A gallery made before a setting changed is out of date.
    $('stale').hidden = changesAtPreview < 0 || settingsChanges === changesAtPreview;
    state.settingsChanges = settingsChanges;
    // Asked for at once: what waits for it (a step, a preview, the rest of
    // a scenario) goes on when it is in place.
    if (api.wantsCjkFont()) fetchCjkFont().catch(() => {});
  }

  // A run without a scenario starts in an online match, so a goal shows at
  // once: the controls say what the game reports.
  function startFresh(configPath, sourceName) {
    const steps = stateSteps().join('\n') + '\n';
    writeFile('/page/fresh.scenario', new TextEncoder().encode(steps));
    return start('/page/fresh.scenario', sourceName || 'the page', configPath || '');
  }

  // A step the page's controls play, once the game has started.
  function gameStep(line) {
    game().then(() => step(line));
  }

  function step(line) {
    if (!started || playing) return;
    whenFontReady(() => {
      const error = api.step(line);
      pullTimeline();
      afterSettingsCalls();
      if (error) showMessage(error);
    });
  }

  function pullTimeline() {
    const text = api.timeline();
    if (text) timeline.textContent += text;
    showScreenSize();
  }

  // The size list says the screen's size, a scenario's among them.
  let shownSize = '';
  function showScreenSize() {
    const width = api.screenWidth();
    const height = api.screenHeight();
    const text = width + 'x' + height;
    if (!width || !height || text === shownSize) return;
    shownSize = text;
    const list = $('screen-size');
    if (screenSize().text === text) return;
    const listed = [...list.options].some((option) => option.value === text);
    list.value = listed ? text : 'custom';
    $('custom-size').hidden = listed;
    if (!listed) {
      $('custom-width').value = width;
      $('custom-height').value = height;
    }
  }

  // --- The per-frame callback ----------------------------------------------
  let last = 0;
  // Whether the message box says how far the scenario has played.
  let progressShown = false;
  // A scenario plays in slices of a few milliseconds, so that a long one
  // (an hour of waits is 216,000 frames) keeps the page answering.
  function playSome() {
    // The module stops a scenario whose reminders want the CJK font until
    // it is in place.
    if (api.wantsCjkFont()) {
      fetchCjkFont().catch(() => {});
      return;
    }
    state.playSlices = (state.playSlices || 0) + 1;
    const total = playing;
    const left = api.play(12);
    pullTimeline();
    afterSettingsCalls();
    if (left < 0) {
      started = false;
      playing = 0;
      showMessage(api.failure());
      return;
    }
    if (left === 0) {
      playing = 0;
      // The progress note goes, for why the scenario stopped early or what
      // a link holds; a message the page showed before stays.
      const notice = api.notice();
      if (notice) showMessage(notice, 'note');
      else if (fromLink) sayWhatTheLinkHolds();
      else if (progressShown) showMessage('');
      fromLink = false;
      progressShown = false;
      return;
    }
    if (!state.playingSince) state.playingSince = total;
    // The progress goes where no other message is: a refusal the page
    // started fresh under stays.
    if (!progressShown && !$('message').hidden) return;
    progressShown = true;
    showMessage('Playing the scenario: ' + (state.playingSince - left) + ' of ' + state.playingSince +
                ' steps', 'note');
  }

  function frame(now) {
    if (started && playing) {
      playSome();
    } else if (started) {
      const seconds = last && !state.paused ? (now - last) / 1000 : 0;
      const before = performance.now();
      const error = api.frame(seconds);
      const spent = performance.now() - before;
      state.frameTimes.push(spent);
      if (state.frameTimes.length > 4000) {
        state.frameTimes.splice(0, 2000);
        state.frameSplits.splice(0, 2000);
      }
      if (!state.firstFrameAt) {
        state.firstFrameAt = performance.now();
        $('screen-idle').hidden = true;
      }
      if (settingsChanges !== state.settingsChanges) afterSettingsCalls();
      if (error) {
        started = false;
        showMessage('The game screen could not be drawn: ' + error);
      }
      pullTimeline();
    }
    last = now;
    requestAnimationFrame(frame);
  }

  // --- Mouse and keys on the game screen ------------------------------------
  function canvasPoint(event) {
    const box = canvas.getBoundingClientRect();
    return [(event.clientX - box.left) * (canvas.width / box.width),
      (event.clientY - box.top) * (canvas.height / box.height)];
  }
  const BUTTONS = { 0: 0, 2: 1, 1: 2 };
  // The press of Ctrl+V, held until its paste brings the text.
  let pasteKey = null;
  function wireInput() {
    canvas.addEventListener('mousemove', (event) => api.mouseMove(...canvasPoint(event)));
    canvas.addEventListener('mousedown', (event) => {
      canvas.focus();
      api.mouseMove(...canvasPoint(event));
      if (event.button in BUTTONS) api.mouseButton(BUTTONS[event.button], 1);
      event.preventDefault();
    });
    window.addEventListener('mouseup', (event) => {
      if (event.button in BUTTONS) api.mouseButton(BUTTONS[event.button], 0);
    });
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.addEventListener('wheel', (event) => {
      api.wheel(-Math.sign(event.deltaY));
      event.preventDefault();
    }, { passive: false });
    canvas.addEventListener('keydown', (event) => {
      // F2 opens and closes the host's settings window, as in the game.
      if (event.key === 'F2') {
        $('settings').click();
        event.preventDefault();
        return;
      }
      // Unless a text box of the settings window is being edited, Tab and
      // Shift+Tab move on through the page, and Esc gives the keys back:
      // the game screen is no trap. While one is, they are the game's, and
      // Esc ends the edit, as in the game.
      if (!api.editingText()) {
        if (event.key === 'Tab') return;
        if (event.key === 'Escape') {
          canvas.blur();
          say('The game screen gave the keys back to the page.');
          event.preventDefault();
          return;
        }
      }
      const modifiers = [event.ctrlKey || event.metaKey ? 1 : 0, event.shiftKey ? 1 : 0, event.altKey ? 1 : 0];
      const typed = [...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
      // Ctrl+V goes with the paste that follows it, once its text is in.
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'v') {
        pasteKey = [event.keyCode, ...modifiers];
        return;
      }
      api.key(event.keyCode, 1, ...modifiers);
      if (typed) api.characters(event.key);
      // The browser's own copy and paste go on; everything else is the game's.
      if (!(event.ctrlKey || event.metaKey) || !['c', 'v', 'x'].includes(event.key.toLowerCase())) {
        event.preventDefault();
      }
    });
    canvas.addEventListener('keyup', (event) => {
      const modifiers = [event.ctrlKey || event.metaKey ? 1 : 0, event.shiftKey ? 1 : 0, event.altKey ? 1 : 0];
      api.key(event.keyCode, 0, ...modifiers);
      event.preventDefault();
    });
    // A paste into a text box of the settings window: the browser's
    // clipboard, read as the key that asks for it arrives.
    document.addEventListener('paste', (event) => {
      if (document.activeElement !== canvas) return;
      const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
      const key = pasteKey;
      pasteKey = null;
      const paste = cutToLine(text);
      const notice = api.setClipboard(paste.text, paste.bytes);
      if (notice) showMessage(notice, 'note');
      if (key) api.key(key[0], 1, key[1], key[2], key[3]);
      event.preventDefault();
    });
  }
  // A paste is cut, at a character's start, to the longest line the game's
  // console takes: what the module gets, and how many bytes were pasted.
  function cutToLine(text) {
    const bytes = new TextEncoder().encode(text);
    const limit = api.pasteLimit();
    if (bytes.length <= limit) return { text, bytes: bytes.length };
    let end = limit;
    while (end > 0 && (bytes[end] & 0xc0) === 0x80) end--;
    return { text: new TextDecoder().decode(bytes.subarray(0, end)), bytes: bytes.length };
  }
  // What the settings window copies goes to the browser's clipboard, when
  // the browser allows it.
  function onCopy(text) {
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  }

  // --- The page's controls -------------------------------------------------
  function wireControls() {
    // The game screen taken by the mouse or the keys starts the game.
    canvas.addEventListener('focus', () => game());
    $('screen-size').addEventListener('change', () => {
      const custom = $('screen-size').value === 'custom';
      $('custom-size').hidden = !custom;
      if (!custom) gameStep('screen ' + screenSize().text);
    });
    $('apply-size').addEventListener('click', () => gameStep('screen ' + screenSize().text));
    for (const button of document.querySelectorAll('[data-step]')) {
      button.addEventListener('click', () => gameStep(button.dataset.step));
    }
    $('mode').addEventListener('change', () => gameStep('state mode ' + $('mode').value));
    $('replay').addEventListener('change', () => gameStep('state replay ' + ($('replay').checked ? 1 : 0)));
    $('spectator').addEventListener('change', () => gameStep('state spectator ' + ($('spectator').checked ? 1 : 0)));
    $('playlist').addEventListener('change', () => gameStep('state playlist ' + ($('playlist').value.trim() || 'none')));
    $('settings').addEventListener('click', withGame(() => {
      if (!started) return;
      api.settingsOpen(api.settingsIsOpen() ? 0 : 1);
      canvas.focus();
    }));
    $('preview').addEventListener('click', withGame(preview));
    $('preview-again').addEventListener('click', withGame(preview));
    $('set-lists').addEventListener('click', withGame(() => {
      for (const [input, name] of [['goal-list', 'goal_messages'], ['match-end-list', 'game_finished_messages']]) {
        if ($(input).value !== '') step('> ' + api.consoleLine(name, $(input).value));
      }
      say('Your reminders are set. Preview them with \u201cPreview my reminders\u201d.');
    }));
    $('one-to-one').addEventListener('click', () => {
      const on = $('one-to-one').getAttribute('aria-pressed') !== 'true';
      $('one-to-one').setAttribute('aria-pressed', String(on));
      showOneToOne(on);
    });
    window.addEventListener('resize', () => showOneToOne($('one-to-one').getAttribute('aria-pressed') === 'true'));
    $('close-enlarged').addEventListener('click', () => $('enlarged').close());
    const pause = $('pause');
    const showPause = () => { pause.textContent = state.paused ? 'Let time run' : 'Stop time'; };
    showPause();
    pause.addEventListener('click', () => {
      state.paused = !state.paused;
      showPause();
    });
    $('load-config').addEventListener('click', withGame(() => loadConfig(new TextEncoder().encode($('config-text').value))));
    $('config-file').addEventListener('change', () => {
      const file = $('config-file').files[0];
      // No more than one byte past what a config file may be: the module's
      // reader then refuses it in the program's words.
      if (file) {
        game().then(() => file.slice(0, api.configLimit() + 1).arrayBuffer())
          .then((bytes) => loadConfig(new Uint8Array(bytes)));
      }
    });
    $('backdrop-file').addEventListener('change', () => {
      const file = $('backdrop-file').files[0];
      if (file) game().then(() => openBackdrop(file));
    });
    $('clear-backdrop').addEventListener('click', withGame(() => {
      $('backdrop-file').value = '';
      useBackdrop(null, '');
    }));
    $('copy-lines').addEventListener('click', withGame(() => {
      const lines = api.settingsLines();
      $('console-lines').value = lines;
      const count = lines.split('\n').filter((line) => line).length;
      copyText(lines, 'Copied ' + count + ' console lines.',
        'The ' + count + ' console lines are in the box below; this browser did not let the page copy them.');
    }));
    $('download-config').addEventListener('click', withGame(() => {
      const lines = api.settingsLines();
      $('console-lines').value = lines;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([lines], { type: 'text/plain' }));
      link.download = DOWNLOAD_NAME;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }));
    $('share').addEventListener('click', withGame(() => {
      const lines = api.settingsLines().split('\n').filter((line) => line).map((line) => '> ' + line);
      const text = ['screen ' + screenSize().text].concat(stateSteps(), lines).join('\n') + '\n';
      const address = location.href.split('#')[0] + '#scenario=' + encodeScenario(text);
      const link = $('share-link');
      link.href = address;
      link.hidden = false;
      link.textContent = 'Link to these settings (' + address.length + ' characters)';
      copyText(address, 'Link made and copied.', 'Link made: copy it from \u201cLink to these settings\u201d.');
    }));
    // Another scenario in the address starts the page again with it.
    window.addEventListener('hashchange', () => location.reload());
  }

  // The player's config.cfg: checked by the program's own reader, with its
  // limits and words, then the game starts again from it.
  function loadConfig(bytes) {
    writeFile('/' + CONFIG_NAME, bytes);
    const error = api.checkConfig(CONFIG_NAME);
    if (error) {
      showMessage(error);
      return;
    }
    showMessage('');
    if (startFresh(CONFIG_NAME, CONFIG_NAME)) say(api.startSummary());
  }

  // A file the player opens as their screenshot: its size and its first
  // bytes are checked before the rest is read.
  function openBackdrop(file) {
    file.slice(0, 8).arrayBuffer().then((start) => {
      const refusal = api.checkPicture(file.name, file.size, new Uint8Array(start));
      if (refusal) {
        showMessage(refusal);
        return null;
      }
      return file.arrayBuffer().then((bytes) => useBackdrop(new Uint8Array(bytes), file.name));
    }).catch((error) => showMessage('cannot use \'' + file.name + '\' as the backdrop: ' + error.message));
  }

  // The player's screenshot behind the game, read by the program's own
  // reader with its limits and words; null takes it away.
  function useBackdrop(bytes, name) {
    if (!started) return;
    let path = '';
    if (bytes) {
      path = '/page/backdrop';
      writeFile(path, bytes);
    }
    const error = api.setBackdrop(path, name);
    if (bytes) module.FS.unlink(path);
    pullTimeline();
    showMessage(error || '');
  }

  // A picture the preview made, as a blob the page shows; a button that
  // shows it at 1:1 pixels.
  function pictureButton(name, description) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'picture';
    button.dataset.picture = name;
    button.setAttribute('aria-label', 'Show at full size: ' + description);
    const image = document.createElement('img');
    image.src = URL.createObjectURL(new Blob([module.FS.readFile('out/' + name)], { type: 'image/png' }));
    image.alt = description;
    button.appendChild(image);
    button.addEventListener('click', () => enlarge(image, description));
    return button;
  }

  // A picture at 1:1 device pixels, in a window of its own that scrolls.
  function enlarge(image, description) {
    const shown = $('enlarged-picture');
    shown.src = image.src;
    shown.alt = description;
    shown.style.width = image.naturalWidth / window.devicePixelRatio + 'px';
    $('enlarged-title').textContent = description + ' (1:1 pixels)';
    $('enlarged').showModal();
  }

  // The game screen at 1:1 device pixels in a frame that scrolls, so the
  // settings window is as sharp as in the game; or scaled to fit.
  function showOneToOne(on) {
    $('screen-frame').classList.toggle('one-to-one', on);
    canvas.style.width = on ? canvas.width / window.devicePixelRatio + 'px' : '';
  }

  function preview() {
    if (!started) return;
    whenFontReady(previewNow);
  }
  function previewNow() {
    say('Making the preview\u2026');
    const answer = JSON.parse(api.preview());
    pullTimeline();
    if (answer.error) {
      say('');
      showMessage(answer.error);
      return;
    }
    changesAtPreview = settingsChanges;
    afterSettingsCalls();
    for (const image of document.querySelectorAll('#cards img, #gallery img')) URL.revokeObjectURL(image.src);
    const label = (method) => answer.labels[method] || method;

    // A card a reminder: its picture, its text, the worst that holds of it
    // as the headline and the rest under it, all in the preview's words.
    const cards = $('cards');
    cards.textContent = '';
    for (const row of answer.rows) {
      const card = document.createElement('figure');
      card.className = 'card';
      const what = (row.list === 'goal' ? 'Goal reminder ' : 'Match-end reminder ') + row.item;
      if (row.picture) card.appendChild(pictureButton(row.picture, what + ', as ' + label(answer.method) + ' draws it'));
      const caption = document.createElement('figcaption');
      const headline = document.createElement('p');
      headline.className = 'headline';
      headline.textContent = row.words[0] || '';
      const text = document.createElement('p');
      text.className = 'text';
      text.textContent = what + ': \u201c' + row.text + '\u201d';
      caption.append(headline, text);
      if (row.words.length > 1) {
        const rest = document.createElement('ul');
        for (const words of row.words.slice(1)) {
          const item = document.createElement('li');
          item.textContent = words;
          rest.appendChild(item);
        }
        caption.appendChild(rest);
      }
      card.appendChild(caption);
      cards.appendChild(card);
    }

    // How each method draws "Example text!", and the settings window; the
    // reminders' pictures with the table's cells under them.
    const gallery = $('gallery');
    gallery.textContent = '';
    const rows = new Map(answer.rows.map((row) => [row.picture, row]));
    for (const name of answer.pictures) {
      const figure = document.createElement('figure');
      const method = /^preview-(Default|NewDefault|Notification|Chat)\.png$/.exec(name);
      const row = rows.get(name);
      let description = name;
      if (method) description = label(method[1]) + ' (' + method[1] + ')';
      else if (name === 'preview-settings.png') description = 'The settings window';
      else if (row) description = (row.list === 'goal' ? 'Goal reminder ' : 'Match-end reminder ') + row.item;
      figure.appendChild(pictureButton(name, description));
      const caption = document.createElement('figcaption');
      if (row) {
        const list = document.createElement('dl');
        for (const [heading, cell] of row.cells) {
          const term = document.createElement('dt');
          term.textContent = heading;
          const value = document.createElement('dd');
          value.textContent = cell;
          list.append(term, value);
        }
        caption.appendChild(list);
      } else if (method) {
        caption.append(label(method[1]) + ' ');
        const value = document.createElement('span');
        value.className = 'value';
        value.textContent = '(display_message_method ' + method[1] + ')';
        caption.appendChild(value);
      } else {
        caption.textContent = description;
      }
      figure.appendChild(caption);
      gallery.appendChild(figure);
    }
    $('preview-table').textContent = answer.table;
    $('gallery-section').hidden = false;
    const count = answer.rows.length;
    say('Previewed ' + count + (count === 1 ? ' reminder' : ' reminders') + ' as \u201c' + label(answer.method) + '\u201d draws them.');
    // The answer comes into view where the player is looking.
    const first = cards.firstElementChild || $('gallery-section');
    const box = first.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) first.scrollIntoView({ block: 'nearest' });
  }

  // Copies `text` where the browser lets the page, and says which it was.
  function copyText(text, done, refused) {
    if (!navigator.clipboard) {
      say(refused);
      return;
    }
    navigator.clipboard.writeText(text).then(() => say(done), () => say(refused));
  }

  // --- A shared link -----------------------------------------------------------
  let fromLink = false;
  function sayWhatTheLinkHolds() {
    fromLink = false;
    const box = $('message');
    const summary = api.linkSummary();
    if (!summary) return;
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Play it again';
    again.addEventListener('click', () => location.reload());
    showMessage(summary, 'note');
    box.appendChild(again);
  }

  // --- Loading ---------------------------------------------------------------
  function fetchBytes(url) {
    return fetch(url).then((response) => {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return response.arrayBuffer();
    });
  }

  // --- Calling the module ----------------------------------------------------
  // Texts and bytes reach the module in its own heap, made for the call and
  // freed after it; never on its stack, which a long paste would overrun.
  // A 'bytes' argument is a Uint8Array, and the 'count' after it its length.
  // Once the module has stopped (an abort, a trap), every call answers
  // nothing and the page starts afresh.
  let stopped = false;
  function call(name, returns, argumentTypes) {
    const entry = module['_' + name];
    const nothing = returns === 'string' ? '' : 0;
    return (...values) => {
      if (stopped) return nothing;
      const made = [];
      try {
        const passed = [];
        argumentTypes.forEach((type, i) => {
          if (type === 'count') return;
          if (type === 'string' || type === 'bytes') {
            const length = type === 'string' ? module.lengthBytesUTF8(values[i]) : values[i].length;
            const at = module._malloc(length + 1);
            if (!at) throw new Error('the page has no memory left for ' + length + ' bytes');
            made.push(at);
            if (type === 'string') {
              module.stringToUTF8(values[i], at, length + 1);
            } else {
              module.HEAPU8.set(values[i], at);
              passed.push(at, length);
              return;
            }
            passed.push(at);
          } else {
            passed.push(values[i]);
          }
        });
        const answer = entry(...passed);
        return returns === 'string' ? module.UTF8ToString(answer) : answer;
      } catch (error) {
        moduleStopped(error && error.message ? error.message : String(error));
        return nothing;
      } finally {
        if (!stopped) made.forEach((at) => module._free(at));
      }
    };
  }
  // The module cannot go on: the page says so, and starts afresh, without
  // the address that may have stopped it.
  function moduleStopped(what) {
    if (stopped) return;
    stopped = true;
    started = false;
    const text = 'The page stopped (' + what + ') and has started afresh, without the scenario in its address.';
    try {
      sessionStorage.setItem(STOPPED_KEY, text);
    } catch (error) {
      // Without storage the fresh page cannot say why; it still starts.
    }
    showMessage(text);
    location.replace(location.href.split('#')[0]);
  }
  function sayWhyStartedAfresh() {
    let text = null;
    try {
      text = sessionStorage.getItem(STOPPED_KEY);
      sessionStorage.removeItem(STOPPED_KEY);
    } catch (error) {
      return false;
    }
    if (text) showMessage(text, 'note');
    return Boolean(text);
  }

  // Why a link was not played, and that the page runs fresh under it.
  function startedFresh(why) {
    return why + (/[.!?]$/.test(why) ? '' : '.') + ' The page has started fresh instead.';
  }

  // Lets the browser paint and answer before the next piece of the start.
  function nextTask() {
    return new Promise((resolve) => setTimeout(resolve, 0));
  }

  // The module and its fonts (0.8 MB) are asked for once the first screen
  // has painted, so its text and inputs never wait behind them on a slow
  // line. The browser says when it has painted text; one that cannot say
  // is given a frame. A page opened in a background tab paints nothing
  // until shown, so it loads at once.
  function afterFirstPaint() {
    if (document.visibilityState === 'hidden') return Promise.resolve();
    const aFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    if (!(window.PerformanceObserver && PerformanceObserver.supportedEntryTypes &&
          PerformanceObserver.supportedEntryTypes.includes('paint'))) {
      return aFrame();
    }
    return new Promise((resolve) => {
      const observer = new PerformanceObserver((list) => {
        if (!list.getEntries().some((entry) => entry.name === 'first-contentful-paint')) return;
        observer.disconnect();
        resolve();
      });
      observer.observe({ type: 'paint', buffered: true });
    });
  }

  if (location.protocol === 'file:') {
    openedFromTheDisk();
    state.ready = Promise.resolve();
    return;
  }
  // The controls answer from the first paint: each waits for the game, and
  // the game for the module, so a visitor quicker than the download (a
  // paste, Tab, Enter) is not lost.
  wireControls();
  state.ready = afterFirstPaint()
    .then(() => Promise.all(FONTS.map(([url]) => fetchBytes(url))))
    .then((fonts) => createTallowmerePage({
      onAbort: (what) => moduleStopped('Aborted(' + (what === undefined ? '' : what) + ')'),
      onCopy,
      // Each frame's game frames played, milliseconds playing and showing,
      // and whether the canvas was drawn (not when it showed that already).
      onFrameSplit: (frames, playing, showing, drew) => state.frameSplits.push([frames, playing, showing, drew]),
      onSettingsChange,
    }).then((made) => {
      module = made;
      fonts.forEach((bytes, i) => writeFile(FONTS[i][1], new Uint8Array(bytes)));
      api = {
        start: call('page_start', 'string', ['string', 'string', 'string', 'string']),
        readAddress: call('page_read_address', 'string', ['string']),
        step: call('page_step', 'string', ['string']),
        frame: call('page_frame', 'string', ['number']),
        timeline: call('page_timeline', 'string', []),
        mouseMove: call('page_mouse_move', null, ['number', 'number']),
        mouseButton: call('page_mouse_button', null, ['number', 'number']),
        wheel: call('page_wheel', null, ['number']),
        key: call('page_key', null, ['number', 'number', 'number', 'number', 'number']),
        characters: call('page_characters', null, ['string']),
        pasteLimit: call('page_paste_limit', 'number', []),
        setClipboard: call('page_set_clipboard', 'string', ['string', 'number']),
        settingsOpen: call('page_settings_open', null, ['number']),
        settingsIsOpen: call('page_settings_is_open', 'number', []),
        settingsControls: call('page_settings_controls', 'string', []),
        preview: call('page_preview', 'string', []),
        settingsLines: call('page_settings_lines', 'string', []),
        configLimit: call('page_config_limit', 'number', []),
        checkConfig: call('page_check_config', 'string', ['string']),
        checkPicture: call('page_check_picture', 'string', ['string', 'number', 'bytes', 'count']),
        setBackdrop: call('page_set_backdrop', 'string', ['string', 'string']),
        screenWidth: call('page_screen_width', 'number', []),
        screenHeight: call('page_screen_height', 'number', []),
        play: call('page_play', 'number', ['number']),
        failure: call('page_failure', 'string', []),
        notice: call('page_notice', 'string', []),
        stepsToPlay: call('page_steps_to_play', 'number', []),
        makeContext: call('page_make_context', 'string', []),
        addRequestedFonts: call('page_add_requested_fonts', 'string', []),
        prepareDrawing: call('page_prepare_drawing', 'string', []),
        editingText: call('page_editing_text', 'number', []),
        wantsCjkFont: call('page_wants_cjk_font', 'number', []),
        cjkFontPath: call('page_cjk_font_path', 'string', []),
        startSummary: call('page_start_summary', 'string', []),
        linkSummary: call('page_link_summary', 'string', []),
        consoleLine: call('page_console_line', 'string', ['string', 'string']),
      };
    }))
    .then(nextTask)
    .then(() => {
      wireInput();
      const stopped = sayWhyStartedAfresh();
      moduleLoaded();
      // A link is what the visitor came to see, and a page that started
      // afresh after a stop was in use: their game starts at once.
      // Otherwise the game waits for the visitor to ask for it (a button, the
      // game screen, their settings), so a first visit's page answers
      // while the module only loads.
      if (location.hash.startsWith('#scenario=') || stopped) return game();
      return null;
    })
    .catch((error) => showMessage('The page could not start: ' + error.message));

  // The game, started once, in pieces, each a task of its own, so the page
  // answers between them: the WebGL context (whose making holds the
  // browser's thread longest), then the run (a link's, or a fresh one),
  // the fonts its plugin asked for, the renderer's shaders, then its first
  // frame. Every control that needs the game goes through
  // here; the browser tests and the benchmark start it with
  // window.tallowmere.startGame.
  let gameStarting = null;
  let moduleLoaded = null;
  const loaded = new Promise((resolve) => { moduleLoaded = resolve; });
  function game() {
    if (gameStarting) return gameStarting;
    gameStarting = loaded.then(nextTask).then(() => {
      const error = api.makeContext();
      if (error) throw new Error(error);
      keepStateWithoutWaiting(canvas.getContext('webgl2'));
    }).then(nextTask).then(() => {
      if (location.hash.startsWith('#scenario=')) startFromLink();
      else startFresh();
    }).then(nextTask).then(() => {
      if (started) api.addRequestedFonts();
    }).then(nextTask).then(() => {
      const error = started ? api.prepareDrawing() : '';
      if (error) throw new Error(error);
    }).then(nextTask).then(() => {
      // Where the settings window's controls are on the canvas, for checks
      // that point the mouse at them.
      state.settingsControls = () => JSON.parse(api.settingsControls());
      // Whether a text box of it is being edited, for checks of the keys.
      state.editingText = () => api.editingText() === 1;
      requestAnimationFrame(frame);
    }).then(() => new Promise((resolve) => {
      // Ready for the controls once its scenario has played and a frame is
      // drawn (or it did not start, and says why).
      const check = () => (started && (playing || !state.firstFrameAt) ? requestAnimationFrame(check) : resolve());
      check();
    }));
    gameStarting.catch((error) => showMessage('The game could not start: ' + error.message));
    return gameStarting;
  }
  state.startGame = () => game();
  // Runs `work` once the game has started.
  function withGame(work) {
    return (...values) => game().then(() => work(...values));
  }

  // A link that cannot be played says why, and the page starts fresh under
  // it, fully working.
  function startFromLink() {
    const refusal = api.readAddress(location.hash.slice('#scenario='.length));
    if (refusal) {
      startFresh();
      showMessage(startedFresh(refusal));
      return;
    }
    if (start('/page/address.scenario', SCENARIO_NAME, '')) {
      fromLink = true;
      if (!playing) sayWhatTheLinkHolds();
      return;
    }
    const why = $('message').textContent;
    startFresh();
    showMessage(startedFresh(why));
  }

  // The page read from the disk: a browser runs no module from there.
  function openedFromTheDisk() {
    showMessage('This page cannot run opened from your disk: a browser runs its program only from a web ' +
      'address. Open the published page, or serve this folder with one command and open the address it ' +
      'gives:\n\n    python3 -m http.server 8000 --bind 127.0.0.1\n\nthen http://127.0.0.1:8000/');
    $('preview').disabled = true;
    $('load-config').disabled = true;
  }
})();
