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
  const CJK_FONT = ['fonts/wqy-microhei.ttc', '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'];

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const timeline = $('timeline');
  let module = null;
  let api = null;
  let started = false;
  let cjkFont = null; // the promise of the CJK font, once asked for
  let cjkReady = false;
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

  // --- Text the module will draw or measure ------------------------------
  // Chinese, Japanese and Korean need the CJK font, which is large: it is
  // fetched the first time a text holds such a character, and in the file
  // system before that text reaches the module.
  function needsCjk(text) {
    for (const c of text) {
      const code = c.codePointAt(0);
      if (code >= 0x2e80 && code <= 0xffff) return true;
    }
    return false;
  }
  function fontsFor(text) {
    if (!needsCjk(text)) return Promise.resolve();
    if (!cjkFont) {
      cjkFont = fetch(CJK_FONT[0])
        .then((response) => {
          if (!response.ok) throw new Error(CJK_FONT[0] + ': ' + response.status);
          return response.arrayBuffer();
        })
        .then((bytes) => {
          writeFile(CJK_FONT[1], new Uint8Array(bytes));
          cjkReady = true;
        });
    }
    return cjkFont;
  }
  function writeFile(path, bytes) {
    const folder = path.slice(0, path.lastIndexOf('/'));
    if (folder) module.FS.mkdirTree(folder);
    module.FS.writeFile(path, bytes);
  }

  // Input waits behind a font still on its way, in order.
  let inputChain = Promise.resolve();
  let inputWaiting = 0;
  function deliver(text, send) {
    if (inputWaiting === 0 && !(needsCjk(text) && !cjkReady)) {
      send();
      return;
    }
    inputWaiting++;
    inputChain = inputChain
      .then(() => fontsFor(text))
      .then(send, (error) => showMessage('The CJK font could not be loaded: ' + error.message))
      .finally(() => inputWaiting--);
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
    return true;
  }

  // A run without a scenario starts in an online match, so a goal shows at
  // once: the controls say what the game reports.
  function startFresh(configPath, sourceName) {
    const steps = stateSteps().join('\n') + '\n';
    writeFile('/page/fresh.scenario', new TextEncoder().encode(steps));
    return start('/page/fresh.scenario', sourceName || 'the page', configPath || '');
  }

  function step(line) {
    if (!started || playing) return;
    deliver(line, () => {
      const error = api.step(line);
      pullTimeline();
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
    state.playSlices = (state.playSlices || 0) + 1;
    const total = playing;
    const left = api.play(12);
    pullTimeline();
    if (left < 0) {
      started = false;
      playing = 0;
      showMessage(api.failure());
      return;
    }
    if (left === 0) {
      playing = 0;
      // The progress note goes; a message the page showed before stays.
      const notice = api.notice();
      if (notice) showMessage(notice, 'note');
      else if (progressShown) showMessage('');
      return;
    }
    if (!state.playingSince) state.playingSince = total;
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
      if (!state.firstFrameAt) state.firstFrameAt = performance.now();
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
      const modifiers = [event.ctrlKey || event.metaKey ? 1 : 0, event.shiftKey ? 1 : 0, event.altKey ? 1 : 0];
      const typed = [...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
      // Ctrl+V goes with the paste that follows it, once its text is in.
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'v') {
        pasteKey = [event.keyCode, ...modifiers];
        return;
      }
      deliver(typed ? event.key : '', () => {
        api.key(event.keyCode, 1, ...modifiers);
        if (typed) api.characters(event.key);
      });
      // The browser's own copy and paste go on; everything else is the game's.
      if (!(event.ctrlKey || event.metaKey) || !['c', 'v', 'x'].includes(event.key.toLowerCase())) {
        event.preventDefault();
      }
    });
    canvas.addEventListener('keyup', (event) => {
      const modifiers = [event.ctrlKey || event.metaKey ? 1 : 0, event.shiftKey ? 1 : 0, event.altKey ? 1 : 0];
      // After its key's press, even when that waits for a font.
      deliver('', () => api.key(event.keyCode, 0, ...modifiers));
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
      deliver(paste.text, () => {
        const notice = api.setClipboard(paste.text, paste.bytes);
        if (notice) showMessage(notice, 'note');
        if (key) api.key(key[0], 1, key[1], key[2], key[3]);
      });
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
    $('screen-size').addEventListener('change', () => {
      const custom = $('screen-size').value === 'custom';
      $('custom-size').hidden = !custom;
      if (!custom) step('screen ' + screenSize().text);
    });
    $('apply-size').addEventListener('click', () => step('screen ' + screenSize().text));
    for (const button of document.querySelectorAll('[data-step]')) {
      button.addEventListener('click', () => step(button.dataset.step));
    }
    $('mode').addEventListener('change', () => step('state mode ' + $('mode').value));
    $('replay').addEventListener('change', () => step('state replay ' + ($('replay').checked ? 1 : 0)));
    $('spectator').addEventListener('change', () => step('state spectator ' + ($('spectator').checked ? 1 : 0)));
    $('playlist').addEventListener('change', () => step('state playlist ' + ($('playlist').value.trim() || 'none')));
    $('settings').addEventListener('click', () => {
      if (!started) return;
      // In turn with the keys before it: a paste still waiting for a font
      // reaches its text box before the window closes.
      deliver('', () => api.settingsOpen(api.settingsIsOpen() ? 0 : 1));
      canvas.focus();
    });
    $('preview').addEventListener('click', preview);
    const pause = $('pause');
    const showPause = () => { pause.textContent = state.paused ? 'Let time run' : 'Stop time'; };
    showPause();
    pause.addEventListener('click', () => {
      state.paused = !state.paused;
      showPause();
    });
    $('load-config').addEventListener('click', () => loadConfig(new TextEncoder().encode($('config-text').value)));
    $('config-file').addEventListener('change', () => {
      const file = $('config-file').files[0];
      // No more than one byte past what a config file may be: the module's
      // reader then refuses it in the program's words.
      if (file) file.slice(0, api.configLimit() + 1).arrayBuffer().then((bytes) => loadConfig(new Uint8Array(bytes)));
    });
    $('backdrop-file').addEventListener('change', () => {
      const file = $('backdrop-file').files[0];
      if (file) openBackdrop(file);
    });
    $('clear-backdrop').addEventListener('click', () => {
      $('backdrop-file').value = '';
      useBackdrop(null, '');
    });
    $('copy-lines').addEventListener('click', () => {
      const lines = api.settingsLines();
      $('console-lines').value = lines;
      if (navigator.clipboard) navigator.clipboard.writeText(lines).catch(() => {});
    });
    $('download-config').addEventListener('click', () => {
      const lines = api.settingsLines();
      $('console-lines').value = lines;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([lines], { type: 'text/plain' }));
      link.download = DOWNLOAD_NAME;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    });
    $('share').addEventListener('click', () => {
      const lines = api.settingsLines().split('\n').filter((line) => line).map((line) => '> ' + line);
      const text = ['screen ' + screenSize().text].concat(stateSteps(), lines).join('\n') + '\n';
      const address = location.href.split('#')[0] + '#scenario=' + encodeScenario(text);
      const link = $('share-link');
      link.href = address;
      link.textContent = address;
      if (navigator.clipboard) navigator.clipboard.writeText(address).catch(() => {});
    });
    // Another scenario in the address starts the page again with it.
    window.addEventListener('hashchange', () => location.reload());
  }

  // The player's config.cfg: checked by the program's own reader, with its
  // limits and words, then the game starts again from it.
  function loadConfig(bytes) {
    // Looked through for CJK text as far as the program would read it (a
    // config of 16 MiB at most); a larger one is refused unread.
    const text = new TextDecoder('utf-8', { fatal: false }).decode(bytes.subarray(0, 16 << 20));
    fontsFor(text).then(() => {
      writeFile('/' + CONFIG_NAME, bytes);
      const error = api.checkConfig(CONFIG_NAME);
      if (error) {
        showMessage(error);
        return;
      }
      showMessage('');
      startFresh(CONFIG_NAME, CONFIG_NAME);
    }, (error) => showMessage('The CJK font could not be loaded: ' + error.message));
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

  function preview() {
    if (!started) return;
    const answer = JSON.parse(api.preview());
    pullTimeline();
    if (answer.error) {
      showMessage(answer.error);
      return;
    }
    const gallery = $('gallery');
    for (const image of gallery.querySelectorAll('img')) URL.revokeObjectURL(image.src);
    gallery.textContent = '';
    const captions = new Map(answer.rows.map((row) => [row.picture, row.cells]));
    for (const name of answer.pictures) {
      const figure = document.createElement('figure');
      const image = document.createElement('img');
      image.src = URL.createObjectURL(new Blob([module.FS.readFile('out/' + name)], { type: 'image/png' }));
      image.alt = name;
      figure.appendChild(image);
      const caption = document.createElement('figcaption');
      const cells = captions.get(name);
      if (cells) {
        const list = document.createElement('dl');
        for (const [heading, cell] of cells) {
          const term = document.createElement('dt');
          term.textContent = heading;
          const value = document.createElement('dd');
          value.textContent = cell;
          list.append(term, value);
        }
        caption.appendChild(list);
      } else {
        caption.textContent = name;
      }
      figure.appendChild(caption);
      gallery.appendChild(figure);
    }
    $('preview-table').textContent = answer.table;
    $('gallery-section').hidden = false;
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
      return;
    }
    if (text) showMessage(text, 'note');
  }

  state.ready = Promise.all(FONTS.map(([url]) => fetchBytes(url)))
    .then((fonts) => createTallowmerePage({
      onAbort: (what) => moduleStopped('Aborted(' + (what === undefined ? '' : what) + ')'),
      onCopy,
      // Each frame's game frames played and milliseconds playing and drawing.
      onFrameSplit: (frames, playing, showing) => state.frameSplits.push([frames, playing, showing]),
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
      };
    }))
    .then(() => {
      wireInput();
      wireControls();
      sayWhyStartedAfresh();
      const hash = location.hash;
      if (hash.startsWith('#scenario=')) {
        const refusal = api.readAddress(hash.slice('#scenario='.length));
        if (refusal) {
          showMessage(refusal);
          return;
        }
        const path = '/page/address.scenario';
        const text = new TextDecoder('utf-8', { fatal: false }).decode(module.FS.readFile(path));
        return fontsFor(text).then(() => start(path, SCENARIO_NAME, ''));
      }
      startFresh();
    })
    .then(() => {
      // Where the settings window's controls are on the canvas, for checks
      // that point the mouse at them.
      state.settingsControls = () => JSON.parse(api.settingsControls());
      requestAnimationFrame(frame);
    })
    .catch((error) => showMessage('The page could not start: ' + error.message));
})();
