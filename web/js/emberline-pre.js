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
  // In the browser's back/forward cache (a persisted pagehide until its pageshow) the page is
  // frozen: a storage transaction it started then stays open and blocks the next page of the
  // game from reading the same database. So nothing is copied while frozen; a copy asked for
  // then runs on the pageshow.
  frozen: false,
  persistOnShow: false,
  // How long the start waits on the saved data before the player is told (the read goes on).
  storageWaitMs: 5000,
  storageTimer: 0,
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
      EmberWeb.notice(null);
    }
  },

  // ---- what the player is told (the page's notice, see index.html) ----
  notice: function (what, todo, retry) {
    if (typeof window.emberlineNotice === 'function') window.emberlineNotice(what, todo, retry);
  },
  // No WebGL 2 context: said on the page, with what the player can do, instead of a loading
  // screen that never ends.
  cannotDraw: function () {
    EmberWeb.notice('This browser cannot draw the game: WebGL 2 is switched off or not available here.',
                    'Turn on hardware acceleration in the browser\'s settings, update the browser, ' +
                    'or open the game in another browser.');
  },

  // ---- the screen stays on while a level is played (Screen Wake Lock) ----
  wakeLock: null,      // the lock while it is held
  wakeRequest: null,   // a request on its way
  wantAwake: false,
  setScreenAwake: function (awake) {
    EmberWeb.wantAwake = awake;
    if (!awake) {
      var lock = EmberWeb.wakeLock;
      EmberWeb.wakeLock = null;
      if (lock) lock.release().catch(function () {});
      return;
    }
    if (EmberWeb.wakeLock || EmberWeb.wakeRequest || !navigator.wakeLock || document.hidden) return;
    EmberWeb.wakeRequest = navigator.wakeLock.request('screen').then(function (lock) {
      EmberWeb.wakeRequest = null;
      // Play may have stopped while the browser was answering.
      if (!EmberWeb.wantAwake) {
        lock.release().catch(function () {});
        return;
      }
      EmberWeb.wakeLock = lock;
      // The browser lets go by itself when the page is hidden.
      lock.addEventListener('release', function () { if (EmberWeb.wakeLock === lock) EmberWeb.wakeLock = null; });
    }, function (e) {
      // Refused (a battery saver, no permission): the game plays on, the screen may dim.
      EmberWeb.wakeRequest = null;
      EmberWeb.wakeRefused = String(e && e.message || e);
    });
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
      EmberWeb.quietPromises(ctx);
      EmberWeb.audioContexts.push(ctx);
      if (EmberWeb.gesture && !EmberWeb.hidden) ctx.resume();
      return ctx;
    };
    Tracked.prototype = Base.prototype;
    Tracked.emberTracked = true;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  },
  // Nothing waits on an audio context: without a sound device its resume() may never settle,
  // and leaving the page rejects the pending ones ("Navigated away from page"). Every caller
  // (ours, the sound library's, the runtime's resume on the first touch) gets a promise that
  // already has a handler, so neither is an error on the page.
  quietPromises: function (ctx) {
    ['resume', 'suspend', 'close'].forEach(function (name) {
      var original = ctx[name];
      if (typeof original !== 'function') return;
      ctx[name] = function () {
        var p = original.apply(ctx, arguments);
        if (p && typeof p.catch === 'function') p.catch(function () {});
        return p;
      };
    });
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
      clearTimeout(EmberWeb.storageTimer);
      // Only the storage's own notice goes: the read runs while the WebGL context is made, and
      // a page that cannot draw keeps saying so.
      if (EmberWeb.storageSlow) EmberWeb.notice(null);
      EmberWeb.times.storageRead = performance.now();
      EmberWeb.storage = err ? 'failed' : 'ok';
      if (err) console.warn('emberline: reading the saved data failed:', err);
      Module['_ember_web_storage_read'](err ? 0 : 1);
    };
    // A read that waits on another page holding the database (a frozen page of the game in the
    // back/forward cache, another tab in the middle of a save) is said, never a silent hang. The
    // game still starts only once the read is over, so nothing is written over the progress.
    EmberWeb.storageTimer = setTimeout(function () {
      if (EmberWeb.storage !== 'loading') return;
      EmberWeb.storageSlow = true;
      EmberWeb.notice('Your saved progress is taking a long time to load.',
                      'Another tab or window with the game may be holding it: close it, then try again.');
    }, EmberWeb.storageWaitMs);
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
    if (EmberWeb.frozen) {
      EmberWeb.persistOnShow = true;
      return;
    }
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
    // No long-press menu or text selection anywhere on the page.
    document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    document.addEventListener('selectstart', function (e) { e.preventDefault(); });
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
    // Leaving the page stops the game like hiding it. The save happens on the visibilitychange
    // to hidden that comes first where the page may be frozen; a page kept in the back/forward
    // cache (persisted) starts no storage work at all, one being unloaded saves as it goes.
    window.addEventListener('pagehide', function (e) {
      if (e.persisted) EmberWeb.frozen = true;
      EmberWeb.setHidden(true);
    });
    window.addEventListener('pageshow', function (e) {
      if (e.persisted) {
        EmberWeb.frozen = false;
        EmberWeb.pageshows = (EmberWeb.pageshows || 0) + 1;
        if (EmberWeb.persistOnShow) {
          EmberWeb.persistOnShow = false;
          EmberWeb.persist();
        }
      }
      EmberWeb.setHidden(document.hidden);
    });
    window.addEventListener('resize', EmberWeb.safeArea);
    window.addEventListener('orientationchange', EmberWeb.safeArea);
    EmberWeb.safeArea();
    if (document.hidden) EmberWeb.setHidden(true);
  }
};

EmberWeb.trackAudio();
// Failures of the page's scripts are kept with the game's errors, so they are seen on a page
// that comes back from the back/forward cache too.
window.addEventListener('error', function (e) {
  if (EmberWeb.errors.length < 100) EmberWeb.errors.push('page: ' + e.message);
});
window.addEventListener('unhandledrejection', function (e) {
  if (EmberWeb.errors.length < 100) EmberWeb.errors.push('page: unhandled rejection: ' + (e.reason && e.reason.message || e.reason));
});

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
  // 'held' while the screen is kept on, 'asking' while the browser answers, else 'released'.
  wakeLock: function () { return EmberWeb.wakeLock ? 'held' : EmberWeb.wakeRequest ? 'asking' : 'released'; },
  // Times the page came back from the back/forward cache.
  pageshows: function () { return EmberWeb.pageshows || 0; },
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
