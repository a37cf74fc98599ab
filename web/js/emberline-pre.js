// Page glue of the browser build, placed at the start of emberline.js: the finger, the mouse and
// keys into the engine, the tab's visibility, the safe area, sound that starts on the first touch,
// vibration, the preferences folder in the browser's storage (IDBFS), and window.emberline, the
// few read-only hooks the page and its test use.
var EmberWeb = {
  canvas: null,
  storage: 'closed',  // 'loading', 'ok' or 'failed'
  dataDir: '',
  syncing: false,
  syncAgain: false,
  syncs: 0,
  syncErrors: 0,
  syncWaiters: [],
  frames: 0,
  firstFrameMs: -1,
  // Milestones of the start, in ms since the navigation began.
  times: {},
  errors: [],
  warnings: [],
  audioContexts: [],
  gesture: false,
  hidden: false,
  // The program's exports can be called (main() has run): until then every hook returns null.
  ready: false,

  // ---- log ----
  log: function (level, text) {
    if (level >= 2) {
      if (EmberWeb.errors.length < 100) EmberWeb.errors.push(text);
      console.error(text);
    } else if (level === 1) {
      if (EmberWeb.warnings.length < 100) EmberWeb.warnings.push(text);
      console.warn(text);
    } else {
      console.log(text);
    }
  },

  // ---- frames ----
  frameDrawn: function () {
    EmberWeb.frames++;
    if (EmberWeb.firstFrameMs < 0) {
      EmberWeb.firstFrameMs = performance.now();
      var loading = document.getElementById('loading');
      if (loading) loading.remove();
    }
  },

  // ---- vibration ----
  canVibrate: function () {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function';
  },
  vibrate: function (ms) {
    try {
      navigator.vibrate(ms > 0 ? ms : 0);
    } catch (e) {
      // Some browsers refuse before the first touch; a missed buzz is no error.
    }
  },

  // ---- sound ----
  // Browsers keep an audio context silent until the page is touched: the first touch, click or
  // key resumes every context the sound library made.
  trackAudio: function () {
    var Base = window.AudioContext || window.webkitAudioContext;
    if (!Base || Base.emberTracked) return;
    var Tracked = function () {
      var ctx = new (Function.prototype.bind.apply(Base, [null].concat(Array.prototype.slice.call(arguments))))();
      EmberWeb.audioContexts.push(ctx);
      if (EmberWeb.gesture && !EmberWeb.hidden) ctx.resume();
      return ctx;
    };
    Tracked.prototype = Base.prototype;
    Tracked.emberTracked = true;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  },
  setAudioRunning: function (running) {
    EmberWeb.audioContexts.forEach(function (ctx) {
      try {
        if (running && ctx.state !== 'running') ctx.resume();
        if (!running && ctx.state === 'running') ctx.suspend();
      } catch (e) {}
    });
  },
  onGesture: function () {
    if (!EmberWeb.gesture) {
      EmberWeb.gesture = true;
      // Browsers grant lasting storage more readily once the page was used.
      EmberWeb.askPersistentStorage();
    }
    if (!EmberWeb.hidden) EmberWeb.setAudioRunning(true);
  },

  // ---- storage ----
  openStorage: function (dir) {
    EmberWeb.dataDir = dir;
    EmberWeb.storage = 'loading';
    EmberWeb.askPersistentStorage();
    var done = function (err) {
      if (EmberWeb.storage !== 'loading') return;
      EmberWeb.times.storageRead = performance.now();
      EmberWeb.storage = err ? 'failed' : 'ok';
      if (err) console.warn('emberline: reading the saved data failed:', err);
      Module['_ember_web_storage_read'](err ? 0 : 1);
    };
    try {
      FS.mkdirTree(dir);
      FS.mount(IDBFS, {}, dir);
      FS.syncfs(true, function (err) { done(err || null); });
    } catch (e) {
      done(e);
    }
  },
  // Copies the folder to IndexedDB. One copy at a time: a request during a copy runs once more
  // after it, so the last state always lands.
  persist: function () {
    if (EmberWeb.storage !== 'ok') return;
    if (EmberWeb.syncing) {
      EmberWeb.syncAgain = true;
      return;
    }
    EmberWeb.syncing = true;
    FS.syncfs(false, function (err) {
      EmberWeb.syncing = false;
      if (err) {
        EmberWeb.syncErrors++;
        console.warn('emberline: saving to the browser storage failed:', err);
      } else {
        EmberWeb.syncs++;
      }
      if (EmberWeb.syncAgain) {
        EmberWeb.syncAgain = false;
        EmberWeb.persist();
        return;
      }
      var waiters = EmberWeb.syncWaiters;
      EmberWeb.syncWaiters = [];
      waiters.forEach(function (w) { w(); });
    });
  },
  askPersistentStorage: function () {
    try {
      if (navigator.storage && navigator.storage.persist) {
        navigator.storage.persist().then(function (granted) { EmberWeb.persistent = granted; }, function () {});
      }
    } catch (e) {}
  },
  readPrefs: function () {
    if (!EmberWeb.dataDir) return null;
    try {
      return JSON.parse(FS.readFile(EmberWeb.dataDir + '/prefs.json', { encoding: 'utf8' }));
    } catch (e) {
      return null;
    }
  },

  // ---- the page ----
  // Canvas pixels from the lower left for a point in the window.
  toCanvas: function (clientX, clientY) {
    var c = EmberWeb.canvas;
    var r = c.getBoundingClientRect();
    var sx = r.width > 0 ? c.width / r.width : 1;
    var sy = r.height > 0 ? c.height / r.height : 1;
    return [(clientX - r.left) * sx, (r.bottom - clientY) * sy];
  },
  // The inverse: a point of the window for canvas pixels from the lower left.
  toClient: function (x, y) {
    var c = EmberWeb.canvas;
    var r = c.getBoundingClientRect();
    var sx = c.width > 0 ? r.width / c.width : 1;
    var sy = c.height > 0 ? r.height / c.height : 1;
    return { x: r.left + x * sx, y: r.bottom - y * sy };
  },
  keyCode: function (e) {
    var k = e.key;
    if (k.length === 1) {
      var c = k.toUpperCase().charCodeAt(0);
      if (c === 32 || (c >= 48 && c <= 57) || (c >= 65 && c <= 90)) return c;
      return -1;
    }
    var named = { Escape: 256, Enter: 257, Tab: 258, Backspace: 259, ArrowRight: 262, ArrowLeft: 263,
                  ArrowDown: 264, ArrowUp: 265 };
    if (named[k] !== undefined) return named[k];
    var f = /^F([0-9]{1,2})$/.exec(k);
    if (f && +f[1] >= 1 && +f[1] <= 12) return 289 + +f[1];
    return -1;
  },
  safeArea: function () {
    var probe = document.getElementById('safe-area-probe');
    if (!probe) {
      probe = document.createElement('div');
      probe.id = 'safe-area-probe';
      probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding-top:env(safe-area-inset-top,0px);padding-bottom:env(safe-area-inset-bottom,0px);' +
        'padding-left:env(safe-area-inset-left,0px);padding-right:env(safe-area-inset-right,0px)';
      document.body.appendChild(probe);
    }
    var s = getComputedStyle(probe);
    // The insets are in CSS pixels of the window; the engine wants canvas pixels. Parts of the
    // window outside the canvas (a centred column on a wide screen) are not covered by them.
    var c = EmberWeb.canvas;
    var r = c.getBoundingClientRect();
    var sx = r.width > 0 ? c.width / r.width : 1;
    var sy = r.height > 0 ? c.height / r.height : 1;
    var top = Math.max(0, parseFloat(s.paddingTop) - r.top);
    var bottom = Math.max(0, parseFloat(s.paddingBottom) - (window.innerHeight - r.bottom));
    var left = Math.max(0, parseFloat(s.paddingLeft) - r.left);
    var right = Math.max(0, parseFloat(s.paddingRight) - (window.innerWidth - r.right));
    EmberWeb.insets = { top: top * sy, bottom: bottom * sy, left: left * sx, right: right * sx };
    Module['_ember_web_safe_area'](top * sy, bottom * sy, left * sx, right * sx);
  },
  setHidden: function (hidden) {
    EmberWeb.hidden = hidden;
    EmberWeb.setAudioRunning(!hidden && EmberWeb.gesture);
    Module['_ember_web_visibility'](hidden ? 1 : 0);
  },
  installPage: function () {
    EmberWeb.times.main = performance.now();
    EmberWeb.ready = true;
    var c = EmberWeb.canvas = Module['canvas'] || document.getElementById('canvas');
    var opts = { passive: false };
    var touch = function (kind) {
      return function (e) {
        e.preventDefault();
        EmberWeb.onGesture();
        for (var i = 0; i < e.changedTouches.length; i++) {
          var t = e.changedTouches[i];
          var p = EmberWeb.toCanvas(t.clientX, t.clientY);
          Module['_ember_web_touch'](kind, t.identifier, p[0], p[1]);
        }
      };
    };
    c.addEventListener('touchstart', touch(0), opts);
    c.addEventListener('touchmove', touch(1), opts);
    c.addEventListener('touchend', touch(2), opts);
    c.addEventListener('touchcancel', touch(3), opts);
    var mouse = function (kind) {
      return function (e) {
        if (e.button !== undefined && e.button !== 0 && kind !== 1) return;
        if (kind === 0) EmberWeb.onGesture();
        var p = EmberWeb.toCanvas(e.clientX, e.clientY);
        Module['_ember_web_mouse'](kind, p[0], p[1]);
      };
    };
    c.addEventListener('mousedown', mouse(0));
    window.addEventListener('mousemove', mouse(1));
    window.addEventListener('mouseup', mouse(2));
    c.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // No page scrolling, pinch zoom or double-tap zoom on the game.
    document.addEventListener('touchmove', function (e) { e.preventDefault(); }, opts);
    document.addEventListener('gesturestart', function (e) { e.preventDefault(); }, opts);
    document.addEventListener('dblclick', function (e) { e.preventDefault(); }, opts);
    window.addEventListener('keydown', function (e) {
      EmberWeb.onGesture();
      var k = EmberWeb.keyCode(e);
      if (k < 0 || e.repeat) return;
      e.preventDefault();
      Module['_ember_web_key'](k, 1);
    });
    window.addEventListener('keyup', function (e) {
      var k = EmberWeb.keyCode(e);
      if (k >= 0) Module['_ember_web_key'](k, 0);
    });
    document.addEventListener('visibilitychange', function () { EmberWeb.setHidden(document.hidden); });
    // Leaving the page (closing, navigating, a phone discarding the tab) saves like hiding.
    window.addEventListener('pagehide', function () { EmberWeb.setHidden(true); });
    window.addEventListener('pageshow', function () { EmberWeb.setHidden(document.hidden); });
    window.addEventListener('resize', EmberWeb.safeArea);
    window.addEventListener('orientationchange', EmberWeb.safeArea);
    EmberWeb.safeArea();
    if (document.hidden) EmberWeb.setHidden(true);
  }
};

EmberWeb.trackAudio();

window.emberline = {
  state: function () {
    return EmberWeb.ready ? JSON.parse(UTF8ToString(Module['_ember_web_state']())) : null;
  },
  // Where the UI lays out the control at `path` under "[UI]", in window (CSS) pixels, or null
  // while it is hidden.
  uiPoint: function (path) {
    if (!EmberWeb.ready) return null;
    stringToUTF8(path, Module['_ember_web_path_buffer'](), 256);
    var p = JSON.parse(UTF8ToString(Module['_ember_web_ui_center']()));
    return p && EmberWeb.toClient(p[0], p[1]);
  },
  storage: function () { return EmberWeb.storage; },
  prefs: function () { return EmberWeb.readPrefs(); },
  frames: function () { return EmberWeb.frames; },
  firstFrameMs: function () { return EmberWeb.firstFrameMs; },
  times: function () { return Object.assign({ firstFrame: EmberWeb.firstFrameMs }, EmberWeb.times); },
  errors: function () { return EmberWeb.errors.slice(); },
  warnings: function () { return EmberWeb.warnings.slice(); },
  safeArea: function () { return EmberWeb.insets || null; },
  hidden: function () { return EmberWeb.hidden; },
  audioStates: function () { return EmberWeb.audioContexts.map(function (c) { return c.state; }); },
  syncs: function () { return EmberWeb.syncs; },
  exceptionsWork: function () { return EmberWeb.ready ? Module['_ember_web_exceptions_work']() === 1 : null; },
  // Resolves once the browser's storage holds everything saved so far.
  persisted: function () {
    return new Promise(function (resolve) {
      if (!EmberWeb.syncing && !EmberWeb.syncAgain) resolve(EmberWeb.syncs);
      else EmberWeb.syncWaiters.push(function () { resolve(EmberWeb.syncs); });
    });
  }
};
