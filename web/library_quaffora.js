// The browser's side of the game's platform services (src/platform/web/), linked into game.js.
mergeInto(LibraryManager.library, {
  // The settings store's folder persists in IndexedDB: one sync at a time, another queued when a
  // commit lands during one. A store that cannot persist says so once and plays on in memory.
  quaffora_web_sync_store: function () {
    var s = Module.quafforaStore || (Module.quafforaStore = { busy: false, again: false, failed: false });
    if (s.failed) return;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function (err) {
      s.busy = false;
      if (err) {
        s.failed = true;
        console.warn('quaffora: the settings cannot be kept in this browser (' + err + '); this session plays in memory');
        if (Module.onStoreFailed) Module.onStoreFailed(String(err));
        return;
      }
      if (s.again) { s.again = false; _quaffora_web_sync_store(); }
    });
  },
  quaffora_web_sync_store__deps: ['$FS'],

  // devicemotion into three floats at `at`: m/s² along the screen's axes (the screen's rotation
  // applied), pointing away from the earth as Android's sensors and the W3C text give it (upright:
  // y = +9.8); *seen set to 1 once a reading arrived.
  quaffora_web_listen_motion: function (at, seen) {
    if (typeof DeviceMotionEvent === 'undefined') return 0;
    // iOS reports acceleration with the opposite sign of the W3C text and Android's browsers. It is
    // known by its name (an iPad's Safari calls itself a Mac with a touch screen): requestPermission
    // alone does not tell, Chromium has it too.
    var ios = /iPad|iPhone|iPod/.test(navigator.userAgent) ||
              (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
    var sign = ios ? -1 : 1;
    var asks = typeof DeviceMotionEvent.requestPermission === 'function';
    window.addEventListener('devicemotion', function (e) {
      var a = e.accelerationIncludingGravity;
      if (!a || a.x === null || a.y === null) return;
      var angle = (screen.orientation && screen.orientation.angle) || window.orientation || 0;
      var r = angle * Math.PI / 180, c = Math.cos(r), s = Math.sin(r);
      var x = sign * a.x, y = sign * a.y, z = sign * (a.z || 0);
      HEAPF32[(at >> 2) + 0] = x * c + y * s;
      HEAPF32[(at >> 2) + 1] = -x * s + y * c;
      HEAPF32[(at >> 2) + 2] = z;
      HEAP32[seen >> 2] = 1;
    });
    // Where the browser asks for the sensor (iOS), only from a tap.
    if (asks) {
      var ask = function () {
        DeviceMotionEvent.requestPermission().catch(function () {});
        window.removeEventListener('touchend', ask);
      };
      window.addEventListener('touchend', ask);
    }
    return 1;
  },

  // A link in a new tab that cannot reach back into the page.
  quaffora_web_open_link: function (url) {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  },

  // ---- cameras: getUserMedia into a <video>, each new frame drawn into a WebGL texture of the
  // page's own and read with readPixels straight into the game's buffer (no pixel array made per
  // frame; rows flipped on upload so they arrive top first).
  $QuafforaCamera: {
    devices: [],
    streams: {},
    next: 1,
    gl: null,
    enumerate: function () {
      if (!navigator.mediaDevices || !navigator.mediaDevices.enumerateDevices) return;
      navigator.mediaDevices.enumerateDevices().then(function (list) {
        var n = 0;
        QuafforaCamera.devices = list.filter(function (d) { return d.kind === 'videoinput'; }).map(function (d) {
          n++;
          var label = d.label || ('camera ' + n);
          return { name: label, id: d.deviceId, front: /front|user|facetime/i.test(label) };
        });
      }).catch(function () {});
    },
    reader: function () {
      var c = QuafforaCamera;
      if (c.gl) return c.gl;
      var canvas = document.createElement('canvas');
      var gl = canvas.getContext('webgl2', { preserveDrawingBuffer: false, antialias: false });
      if (!gl) return null;
      var tex = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      var fb = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      c.gl = { gl: gl, tex: tex, fb: fb };
      return c.gl;
    },
  },

  quaffora_web_camera_enumerate__deps: ['$QuafforaCamera'],
  quaffora_web_camera_enumerate: function () {
    QuafforaCamera.enumerate();
    if (navigator.mediaDevices && navigator.mediaDevices.addEventListener)
      navigator.mediaDevices.addEventListener('devicechange', QuafforaCamera.enumerate);
  },

  quaffora_web_camera_devices__deps: ['$QuafforaCamera', 'malloc'],
  quaffora_web_camera_devices: function () {
    var text = JSON.stringify(QuafforaCamera.devices.map(function (d) { return [d.name, d.front]; }));
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  },

  quaffora_web_camera_open__deps: ['$QuafforaCamera'],
  quaffora_web_camera_open: function (name, width, height) {
    var c = QuafforaCamera, handle = c.next++;
    var wanted = UTF8ToString(name);
    var video = document.createElement('video');
    video.muted = true;
    video.playsInline = true;
    var s = { video: video, stream: null, lastTime: -1, closed: false, failed: false };
    c.streams[handle] = s;
    var dev = c.devices.find(function (d) { return d.name === wanted; });
    var constraints = { audio: false, video: dev ? { deviceId: { exact: dev.id } } : { facingMode: 'environment' } };
    if (width > 0) constraints.video.width = { ideal: width };
    if (height > 0) constraints.video.height = { ideal: height };
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) { s.failed = true; return handle; }
    navigator.mediaDevices.getUserMedia(constraints).then(function (stream) {
      if (s.closed) { stream.getTracks().forEach(function (t) { t.stop(); }); return; }
      s.stream = stream;
      video.srcObject = stream;
      video.play().catch(function () {});
      c.enumerate();  // the labels are known once the permission is granted
    }).catch(function (e) {
      s.failed = true;
      console.warn('quaffora: the camera cannot be opened: ' + e.name);
    });
    return handle;
  },

  quaffora_web_camera_close__deps: ['$QuafforaCamera'],
  quaffora_web_camera_close: function (handle) {
    var s = QuafforaCamera.streams[handle];
    if (!s) return;
    s.closed = true;
    if (s.stream) s.stream.getTracks().forEach(function (t) { t.stop(); });
    s.video.srcObject = null;
    delete QuafforaCamera.streams[handle];
  },

  quaffora_web_camera_frame__deps: ['$QuafforaCamera'],
  quaffora_web_camera_frame: function (handle, into, capacity, size) {
    var s = QuafforaCamera.streams[handle];
    if (!s || !s.stream) return 0;
    var v = s.video;
    if (v.readyState < 2 || v.videoWidth === 0) return 0;
    var w = v.videoWidth, h = v.videoHeight;
    HEAP32[size >> 2] = w;
    HEAP32[(size >> 2) + 1] = h;
    if (w * h * 4 > capacity) return -1;
    if (v.currentTime === s.lastTime) return 0;
    s.lastTime = v.currentTime;
    var r = QuafforaCamera.reader();
    if (!r) return 0;
    var gl = r.gl;
    gl.bindTexture(gl.TEXTURE_2D, r.tex);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, v);
    gl.bindFramebuffer(gl.FRAMEBUFFER, r.fb);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, r.tex, 0);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8, into);
    return 1;
  },

  // ---- the camera permission: what the Permissions API says (kept up to date), and a request
  // made through getUserMedia, whose prompt is the browser's own.
  quaffora_web_camera_permission_watch: function (state) {
    if (!navigator.permissions || !navigator.permissions.query) return;
    navigator.permissions.query({ name: 'camera' }).then(function (status) {
      var put = function () { HEAP32[state >> 2] = status.state === 'granted' ? 1 : status.state === 'denied' ? -1 : 0; };
      put();
      status.onchange = put;
    }).catch(function () {});
  },

  quaffora_web_camera_permission_ask: function (answer, state) {
    var put = function (granted) {
      HEAP32[answer >> 2] = granted ? 1 : -1;
      HEAP32[state >> 2] = granted ? 1 : -1;
    };
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) { put(false); return; }
    navigator.mediaDevices.getUserMedia({ audio: false, video: true }).then(function (stream) {
      stream.getTracks().forEach(function (t) { t.stop(); });
      put(true);
    }).catch(function (e) {
      console.warn('quaffora: the camera was refused: ' + e.name);
      put(false);
    });
  },
});
