// Starts the game on this page: the query string becomes the game's command line, the settings
// folder persists in IndexedDB, the loading bar follows the download, and trace=console writes
// each trace record to the console as "trace: {...}".
(function () {
  'use strict';
  var bar = document.getElementById('bar');
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');

  function stop(message) {
    status.textContent = message;
    document.body.classList.add('failed');
  }
  function hasWebGL() {
    try {
      var c = document.createElement('canvas');
      return !!(window.WebGLRenderingContext && (c.getContext('webgl2') || c.getContext('webgl')));
    } catch (e) { return false; }
  }
  if (typeof WebAssembly !== 'object') return stop('This browser cannot run WebAssembly, which the game needs.');
  if (!hasWebGL()) return stop('This browser has no WebGL (or it is turned off): the game cannot draw.');
  if (typeof SharedArrayBuffer === 'undefined' || !self.crossOriginIsolated)
    return stop('This page must be served with cross-origin isolation (scripts/web serve does): the game runs threads.');

  // ?seed=1&scene=Game&drink=0&scenario=s.json&trace=console&headless as --seed 1 --scene Game ...
  var params = new URLSearchParams(location.search);
  var args = [], scenario = null, traceToConsole = false, sizeGiven = false;
  params.forEach(function (value, key) {
    if (!/^[a-z][a-z0-9-]*$/.test(key)) return;
    if (key === 'trace' && value === 'console') { traceToConsole = true; args.push('--trace', '/dev/trace'); return; }
    if (key === 'scenario') {
      scenario = value;
      args.push('--scenario', '/page/' + value.replace(/^.*\//, ''));
      return;
    }
    if (key === 'size') sizeGiven = true;
    args.push('--' + key);
    if (value !== '') args.push(value);
  });
  if (!sizeGiven && !params.has('headless'))
    args.push('--size', Math.max(1, window.innerWidth) + 'x' + Math.max(1, window.innerHeight));

  console.log('quaffora ' + args.join(' '));
  var dataDir = '/home/web_user/.local/share/quaffora';
  var lineBytes = [];
  var decoder = new TextDecoder();

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    // The game's own refusals ("quaffora: ...") end the run before its first frame: shown on the page.
    printErr: function (text) {
      console.warn(text);
      if (/^quaffora: /.test(text) && !document.body.classList.contains('running')) stop(text.slice(10));
    },
    setStatus: function (text) {
      // "Downloading data... (got/total)"
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
      if (!text) document.body.classList.add('running');
    },
    preRun: [function () {
      var FS = Module.FS;
      FS.mkdirTree(dataDir);
      FS.mount(FS.filesystems.IDBFS, {}, dataDir);
      // This page's own folder, as the game makes it on a desktop (a browser's start 0777).
      FS.chmod(dataDir, 448 /* 0700 */);
      Module.addRunDependency('settings');
      FS.syncfs(true, function (err) {
        if (err) console.warn('quaffora: the settings cannot be read from this browser (' + err + ')');
        Module.removeRunDependency('settings');
      });
      FS.createDevice('/dev', 'trace', null, function (byte) {
        if (byte !== 10) { lineBytes.push(byte); return; }
        console.log('trace: ' + decoder.decode(new Uint8Array(lineBytes)));
        lineBytes = [];
      });
      if (scenario !== null) {
        Module.addRunDependency('scenario');
        fetch(scenario).then(function (r) {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        }).then(function (buf) {
          FS.mkdirTree('/page');
          FS.writeFile('/page/' + scenario.replace(/^.*\//, ''), new Uint8Array(buf));
          Module.removeRunDependency('scenario');
        }).catch(function (e) {
          stop('The scenario ' + scenario + ' cannot be fetched: ' + e.message);
          Module.removeRunDependency('scenario');
        });
      }
    }],
    // The run ended: the trace's last line, then "quit" goes back to the page's start.
    onGameEnd: function (code) {
      Module.quafforaEnded = code;
      if (traceToConsole) { console.log('trace: end'); return; }
      location.href = location.pathname;
    },
    onAbort: function (what) { stop('The game stopped: ' + what); },
  };
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // The browser's back reaches the game's back-key router as Escape does: the page keeps one
  // history entry of its own above the start, and each back that takes it is given to the game as
  // an Escape press and the entry put back (so the game, not the browser, decides what a back
  // closes; the game's own "quit" returns to the page's start).
  history.replaceState({ quaffora: 'start' }, '');
  history.pushState({ quaffora: 'game' }, '');
  window.addEventListener('popstate', function () {
    if (!Module.calledRun || Module.quafforaEnded !== undefined) return;
    history.pushState({ quaffora: 'game' }, '');
    ['keydown', 'keyup'].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true }));
    });
  });
  // A tab put away or closed may never come back: the settings go to IndexedDB then too.
  function keepSettings() { if (Module.FS && Module.calledRun) Module.FS.syncfs(false, function () {}); }
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') keepSettings(); });
  window.addEventListener('pagehide', keepSettings);

  if ('serviceWorker' in navigator && !params.has('trace'))
    navigator.serviceWorker.register('sw.js').catch(function () {});
  var s = document.createElement('script');
  s.src = 'game.js';
  s.onerror = function () { stop('The game could not be downloaded.'); };
  document.body.appendChild(s);
})();
