#!/usr/bin/python3
"""The web page in a real headless Chromium, driven over the DevTools protocol.

    page_test.py --page build/web --native build/release/quaffora [--out DIR] [--keep]

Checks, each printed as PASS or FAIL with what was seen:
  trace      a scenario played by the page (the same C++ compiled to WebAssembly, fixed frame time)
             writes the same trace records to the console as the native game does for the same
             scenario and seed (the one line naming each build's folders left out of both);
  touch      real touch events on the page's canvas press the start screen's play button, and a
             devicemotion sensor override tilts the glass;
  coins      coins committed on one visit are there after the page is reloaded, and after the
             browser is killed and started again on the same profile;
  back       the browser's back button on the Game scene takes the game back to its start screen
             (the back-key router, as Escape), the page staying where it is;
  camera     the camera switch asks through the browser's prompt (granted by Chromium's fake
             one) and the background plays Chromium's fake camera (a picture of it in OUT/camera.png);
  screenshot the Game scene as the page draws it (written to OUT/game.png).
Exit status 0 when every check passes.
"""
import argparse
import base64
import json
import math
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

import websocket  # Debian's python3-websocket

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENARIO = os.path.join(ROOT, 'tests', 'scenarios', 'data', 'same_on_every_cpu.json')
# The arguments of scripts/cross-test's comparison: one scenario, one seed, both builds.
# The device language given: the page would take the browser's, the native game the environment's.
SCENARIO_ARGS = ['--headless', '--seed', '1', '--size', '270x480', '--set-int', 'Scores=40', '--trace-every', '5',
                 '--lang', 'English']
TIME_LIMIT = 20 * 60  # seconds for the whole test; the browser goes with it
FOLDERS_LINE = re.compile(r'"game files: [^"]*",?')


class Cdp:
    """One page target of a Chromium, over its DevTools websocket (flattened sessions)."""

    def __init__(self, browser_ws):
        self.ws = websocket.create_connection(browser_ws, timeout=600, suppress_origin=True)
        self.next_id = 0
        self.replies = {}
        self.events = queue.Queue()
        self.lock = threading.Lock()
        self.cond = threading.Condition(self.lock)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.target = None
        self.new_tab()

    def new_tab(self):
        """Closes the page's tab (the whole page goes, as a closed tab's does) and opens a fresh one."""
        old = self.target
        self.session = None
        self.target = self.call('Target.createTarget', url='about:blank')['targetId']
        self.session = self.call('Target.attachToTarget', targetId=self.target, flatten=True)['sessionId']
        if old:
            self.call('Target.closeTarget', session=False, targetId=old)

    def _read(self):
        while True:
            try:
                msg = json.loads(self.ws.recv())
            except Exception:
                with self.cond:
                    self.replies[None] = 'closed'
                    self.cond.notify_all()
                return
            if 'id' in msg:
                with self.cond:
                    self.replies[msg['id']] = msg
                    self.cond.notify_all()
            else:
                self.events.put(msg)

    def call(self, method, session=True, **params):
        with self.lock:
            self.next_id += 1
            mid = self.next_id
        msg = {'id': mid, 'method': method, 'params': params}
        if session and getattr(self, 'session', None):
            msg['sessionId'] = self.session
        self.ws.send(json.dumps(msg))
        deadline = time.time() + 60  # a page whose main thread hangs answers nothing
        with self.cond:
            while mid not in self.replies:
                if None in self.replies:
                    raise RuntimeError('the browser closed its connection')
                if time.time() > deadline:
                    raise RuntimeError(f'{method}: no answer within 60 s')
                self.cond.wait(1)
            reply = self.replies.pop(mid)
        if 'error' in reply:
            raise RuntimeError(f'{method}: {reply["error"].get("message")}')
        return reply.get('result', {})

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


# Every Chromium started, so that each leaves with its whole process group on any way out.
BROWSERS = []


class Browser:
    def __init__(self, profile, width=360, height=640):
        self.profile = profile
        os.makedirs(profile, exist_ok=True)
        args = ['chromium', '--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader',
                '--enable-logging=stderr', '--v=0', '--no-first-run', '--disable-crash-reporter', '--disable-breakpad', '--no-default-browser-check',
                '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream',
                '--autoplay-policy=no-user-gesture-required', f'--window-size={width},{height}',
                '--remote-debugging-port=0', f'--user-data-dir={profile}', 'about:blank']
        port_file = os.path.join(profile, 'DevToolsActivePort')
        if os.path.exists(port_file):
            os.remove(port_file)
        self.log = open(os.path.join(os.path.dirname(profile), f'chromium-{os.path.basename(profile)}.log'), 'ab')
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=self.log, start_new_session=True)
        BROWSERS.append(self)
        deadline = time.time() + 60
        while time.time() < deadline:
            if os.path.exists(port_file):
                lines = open(port_file).read().split('\n')
                if len(lines) >= 2 and lines[1]:
                    self.cdp = Cdp(f'ws://127.0.0.1:{lines[0]}{lines[1]}')
                    break
            time.sleep(0.1)
        else:
            raise RuntimeError('Chromium did not start (see its log)')
        self.console = []
        self.phone = None

    def new_tab(self):
        self.cdp.new_tab()
        self.sensors = set()
        for domain in ('Runtime', 'Page', 'Log'):
            self.cdp.call(f'{domain}.enable')
        if self.phone:
            set_phone(self, *self.phone)

    def drain(self, wait=0.0):
        """Console lines and uncaught errors since the last call; waits up to `wait` for the first."""
        out = []
        try:
            msg = self.cdp.events.get(timeout=wait) if wait else self.cdp.events.get_nowait()
            while True:
                m = msg.get('method')
                p = msg.get('params', {})
                if m == 'Runtime.consoleAPICalled':
                    out.append(' '.join(str(a.get('value', a.get('description', ''))) for a in p.get('args', [])))
                elif m == 'Runtime.exceptionThrown':
                    d = p.get('exceptionDetails', {})
                    out.append('uncaught: ' + str(d.get('exception', {}).get('description', d.get('text'))))
                msg = self.cdp.events.get_nowait()
        except queue.Empty:
            pass
        self.console.extend(out)
        return out

    def goto(self, url, tilt_degrees=None):
        """Opens url in a new tab: each visit starts from nothing but the profile (cache, IndexedDB)."""
        self.new_tab()
        if tilt_degrees is not None:
            tilt(self, tilt_degrees)
        self.drain()
        self.console = []
        self.cdp.call('Page.navigate', url=url)

    def wait_for(self, predicate, timeout, what):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.drain(wait=0.2)
            if predicate(self.console):
                return True
            for line in self.console:
                if line.startswith('uncaught:') or 'The game stopped' in line or 'Aborted' in line:
                    raise RuntimeError(f'{what}: the page failed: {line}')
        raise RuntimeError(f'{what}: not within {timeout} s; the console\'s last lines:\n  ' +
                           '\n  '.join(self.console[-12:]))

    def eval(self, expression):
        r = self.cdp.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        return r.get('result', {}).get('value')

    def kill(self):
        if getattr(self, 'cdp', None):
            self.cdp.close()
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        self.log.close()
        if self in BROWSERS:
            BROWSERS.remove(self)

    def close(self):
        try:
            self.cdp.call('Browser.close', session=False)
            self.proc.wait(timeout=10)
        except Exception:
            pass
        self.kill()


def traces(lines):
    return [l[len('trace: '):] for l in lines if l.startswith('trace: ') and l != 'trace: end']


def records(lines):
    return [json.loads(t) for t in traces(lines)]


class Checks:
    def __init__(self):
        self.failed = []

    def report(self, name, ok, detail):
        print(f'page-test: {"PASS" if ok else "FAIL"} {name}: {detail}', flush=True)
        if not ok:
            self.failed.append(name)


def query(args):
    """Command-line options as the page's query string: --key value -> key=value."""
    out, i = [], 0
    while i < len(args):
        key = args[i][2:]
        if i + 1 < len(args) and not args[i + 1].startswith('--'):
            out.append(f'{key}={args[i + 1].replace("=", "%3D").replace(",", "%2C")}')
            i += 2
        else:
            out.append(key)
            i += 1
    return '&'.join(out)


def check_trace(b, base, native, work, checks):
    shutil.copy(SCENARIO, os.path.join(work, 'page', 'test', os.path.basename(SCENARIO)))
    ndir = os.path.join(work, 'native')
    os.makedirs(ndir, exist_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    subprocess.run([native, *SCENARIO_ARGS, '--data-dir', 'data', '--scenario', SCENARIO, '--trace', 'trace.jsonl'],
                   cwd=ndir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    want = [FOLDERS_LINE.sub('', l.rstrip('\n')) for l in open(os.path.join(ndir, 'trace.jsonl'))]
    t0 = time.time()
    b.goto(f'{base}index.html?{query(SCENARIO_ARGS)}&scenario=test/{os.path.basename(SCENARIO)}&trace=console')
    b.wait_for(lambda c: 'trace: end' in c, 300, 'the scenario in the page')
    with open(os.path.join(work, 'page-console.txt'), 'w') as f:
        f.write('\n'.join(b.console) + '\n')
    got = [FOLDERS_LINE.sub('', l) for l in traces(b.console)]
    with open(os.path.join(work, 'page-trace.jsonl'), 'w') as f:
        f.write('\n'.join(got) + '\n')
    if got == want:
        checks.report('trace', True, f'the same {len(want)} records as the native game ({time.time() - t0:.1f} s)')
        return
    first = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w), min(len(got), len(want)))
    detail = f'{len(got)} records in the page, {len(want)} natively; first difference at record {first + 1}'
    if first < min(len(got), len(want)):
        g, w = json.loads(got[first]), json.loads(want[first])
        keys = [k for k in sorted(set(g) | set(w)) if g.get(k) != w.get(k)]
        detail += ': ' + '; '.join(f'{k}: page {json.dumps(g.get(k))[:160]} native {json.dumps(w.get(k))[:160]}'
                                  for k in keys[:4])
    checks.report('trace', False, detail)


def set_phone(b, width=360, height=640, scale=2):
    b.phone = (width, height, scale)
    b.cdp.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=scale, mobile=True)
    b.cdp.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)


def tilt(b, degrees):
    """The phone turned `degrees` about the screen's axis: what devicemotion reports."""
    r = math.radians(degrees)
    g = 9.80665
    reading = {'x': -g * math.sin(r), 'y': g * math.cos(r), 'z': 0.0}
    for kind, xyz in (('accelerometer', reading), ('linear-acceleration', {'x': 0.0, 'y': 0.0, 'z': 0.0}),
                      ('gyroscope', {'x': 0.0, 'y': 0.0, 'z': 0.0})):
        if kind not in b.sensors:  # once a tab: a second override of the same sensor is refused
            b.cdp.call('Emulation.setSensorOverrideEnabled', enabled=True, type=kind, metadata={'available': True})
            b.sensors.add(kind)
        b.cdp.call('Emulation.setSensorOverrideReadings', type=kind, reading={'xyz': xyz})


def tap(b, x, y):
    for kind, points in (('touchStart', [{'x': x, 'y': y}]), ('touchEnd', [])):
        b.cdp.call('Input.dispatchTouchEvent', type=kind, touchPoints=points)
        time.sleep(0.08)


def canvas_point(b, box, full):
    """The CSS pixel of the page under the centre of a UI element's box. Boxes are in the game's
    screen pixels; `full` is the box of the backdrop, which covers the whole game screen."""
    r = b.eval('(() => { const c = document.getElementById("canvas").getBoundingClientRect();'
               ' return [c.left, c.top, c.width, c.height]; })()')
    sw, sh = full[2], full[3]
    scale = min(r[2] / sw, r[3] / sh)
    ox = r[0] + (r[2] - sw * scale) / 2
    oy = r[1] + (r[3] - sh * scale) / 2
    return ox + (box[0] + box[2] / 2) * scale, oy + (box[1] + box[3] / 2) * scale


def check_touch_and_tilt(b, base, checks):
    b.phone = (360, 640, 2)
    b.goto(f'{base}index.html?seed=3&scene=Start&trace=console&trace-every=10&trace-boxes', tilt_degrees=0)
    b.wait_for(lambda c: len(traces(c)) >= 3, 120, 'the start screen')
    boxes = records(b.console)[-1].get('boxes') or {}
    play, full = boxes.get('Canvas/playButton'), boxes.get('Background/Painted')
    if not play or not full:
        checks.report('touch', False, f'no play button or backdrop among the traced boxes ({list(boxes)[:8]})')
    else:
        x, y = canvas_point(b, play, full)
        tap(b, x, y)
        b.wait_for(lambda c: any('Select' in json.dumps(r.get('scenes', [])) for r in records(c)), 30,
                   'the tap on play')
        checks.report('touch', True, f'a touch at ({x:.0f}, {y:.0f}) CSS px pressed play: the Select scene was asked for')
    # The sensor: upright the glass stands; turned 60 degrees, the drink follows.
    b.goto(f'{base}index.html?seed=3&scene=Game&drink=0&trace=console&trace-every=10', tilt_degrees=0)
    b.wait_for(lambda c: len(traces(c)) >= 3, 120, 'the Game scene')
    upright = records(b.console)[-1]['drink']['rotationZ']
    tilt(b, 60)
    b.wait_for(lambda c: abs(records(c)[-1]['drink']['rotationZ']) > 10, 20, 'the tilt')
    turned = records(b.console)[-1]['drink']['rotationZ']
    checks.report('tilt', abs(upright) < 1, f'devicemotion upright: the drink at {upright:.1f} degrees; turned 60 '
                  f'degrees: {turned:.1f}')


def check_back(b, base, checks):
    """The browser's back button on the Game scene reaches the game's back-key router as Escape
    does: the game goes back to the start screen, and the page stays."""
    b.goto(f'{base}index.html?seed=2&scene=Game&drink=0&trace=console&trace-every=10')
    b.wait_for(lambda c: len(traces(c)) >= 3, 120, 'the Game scene')
    b.eval('history.back()')
    b.wait_for(lambda c: records(c)[-1].get('scene') == 'Start', 30, 'the back button')
    where = b.eval('location.search')
    checks.report('back', 'scene=Game' in where, f'the browser\'s back on the Game scene: the start screen, '
                  f'the page still at {where}')


def check_coins(b, base, work, checks):
    b.goto(f'{base}index.html?headless&seed=1&scene=Start&trace=console&frames=20&set-int=Scores%3D321')
    b.wait_for(lambda c: 'trace: end' in c, 120, 'the visit that commits 321 coins')
    # The page copies the store to IndexedDB after the commit: the visit ends once that copy has.
    deadline = time.time() + 60
    while not b.eval('(() => { const s = Module.quafforaStore; return !!s && !s.busy && !s.again; })()'):
        if time.time() > deadline:
            raise RuntimeError('the page did not finish copying its settings to IndexedDB within 60 s')
        time.sleep(0.1)
    b.goto(f'{base}index.html?headless&seed=1&scene=Start&trace=console&frames=20')
    b.wait_for(lambda c: 'trace: end' in c, 120, 'the reloaded page')
    after_reload = records(b.console)[-1].get('coins')
    b.kill()
    b2 = Browser(b.profile)
    b2.goto(f'{base}index.html?headless&seed=1&scene=Start&trace=console&frames=20')
    b2.wait_for(lambda c: 'trace: end' in c, 120, 'the page after the browser was killed')
    after_kill = records(b2.console)[-1].get('coins')
    ok = after_reload == 321 and after_kill == 321
    checks.report('coins', ok, f'321 committed; {after_reload} after a reload, {after_kill} after the browser was killed')
    return b2


def check_camera(b, base, work, out, checks):
    """The camera switch on the game screen: the permission is the browser's own prompt (which
    Chromium's fake prompt grants), and the background plays the fake camera's frames."""
    with open(os.path.join(work, 'page', 'test', 'camera.json'), 'w') as f:
        json.dump([{'at': 1.0, 'tap': 'CamSwitch'}], f)
    b.phone = (360, 640, 2)
    b.goto(f'{base}index.html?seed=1&scene=Game&drink=0&scenario=test/camera.json'
           '&trace=console&trace-every=10', tilt_degrees=0)

    def playing(c):
        cam = (records(c) or [{}])[-1].get('camera') or {}
        return cam.get('playing') and (cam.get('size') or [0])[0] > 16  # 16x16 until the first frame
    b.wait_for(playing, 60, 'the camera background')
    cam = records(b.console)[-1]['camera']
    time.sleep(0.5)
    png = base64.b64decode(b.cdp.call('Page.captureScreenshot', format='png')['data'])
    with open(os.path.join(out, 'camera.png'), 'wb') as f:
        f.write(png)
    checks.report('camera', True, f'the fake camera plays behind the drink at {cam["size"][0]}x{cam["size"][1]} '
                  f'(material {cam.get("material")}; {out}/camera.png)')


def screenshot(b, base, out, checks):
    b.phone = (360, 640, 2)
    b.goto(f'{base}index.html?seed=1&scene=Game&drink=0&trace=console&trace-every=30', tilt_degrees=0)
    b.wait_for(lambda c: len(traces(c)) >= 4, 120, 'the Game scene')
    png = base64.b64decode(b.cdp.call('Page.captureScreenshot', format='png')['data'])
    path = os.path.join(out, 'game.png')
    with open(path, 'wb') as f:
        f.write(png)
    checks.report('screenshot', len(png) > 10000, f'{path} ({len(png)} bytes)')


class Stopped(Exception):
    pass


def stop_on(signum, _frame):
    raise Stopped(f'stopped by signal {signum}')


def main():
    # A signal or the whole test's time running out unwinds through the cleanup below.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGALRM):
        signal.signal(sig, stop_on)
    signal.alarm(TIME_LIMIT)
    p = argparse.ArgumentParser()
    p.add_argument('--page', required=True)
    p.add_argument('--native', required=True)
    p.add_argument('--out', default=os.path.join(ROOT, 'build', 'web-test'))
    p.add_argument('--only', default='trace,touch,back,camera,coins,screenshot')
    a = p.parse_args()
    only = set(a.only.split(','))
    out = os.path.abspath(a.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    work = tempfile.mkdtemp(prefix='quaffora-page-test-')
    # A copy of the page with the test's scenario beside it.
    shutil.copytree(os.path.abspath(a.page), os.path.join(work, 'page'))
    os.makedirs(os.path.join(work, 'page', 'test'))
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, 'web', 'serve.py'), os.path.join(work, 'page'),
                               '--port', '0'], stdout=subprocess.PIPE, text=True, start_new_session=True)
    checks = Checks()
    try:
        base = server.stdout.readline().split()[1]
        b = Browser(os.path.join(work, 'profile'))
        steps = [('trace', lambda: check_trace(b, base, os.path.abspath(a.native), work, checks)),
                 ('touch', lambda: check_touch_and_tilt(b, base, checks)),
                 ('back', lambda: check_back(b, base, checks)),
                 ('camera', lambda: check_camera(b, base, work, out, checks)),
                 ('screenshot', lambda: screenshot(b, base, out, checks))]
        for name, step in steps:
            if name not in only:
                continue
            try:
                step()
            except RuntimeError as e:
                checks.report(name, False, str(e))
        if 'coins' in only:
            try:
                b = check_coins(b, base, work, checks)
            except RuntimeError as e:
                checks.report('coins', False, str(e))
    except (Stopped, RuntimeError, OSError, websocket.WebSocketException) as e:
        checks.report('run', False, str(e))
    finally:
        signal.alarm(0)
        for name in ('page-trace.jsonl', 'page-console.txt'):
            if os.path.exists(os.path.join(work, name)):
                shutil.copy(os.path.join(work, name), out)
        for browser in list(BROWSERS):
            browser.close()
        try:
            os.killpg(server.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        server.wait()
        for f in os.listdir(work):
            if f.startswith('chromium-'):
                shutil.copy(os.path.join(work, f), out)
        shutil.rmtree(work, ignore_errors=True)
    print(f'page-test: {"all passed" if not checks.failed else "FAILED: " + ", ".join(checks.failed)} '
          f'(files in {out})', flush=True)
    return 1 if checks.failed else 0


if __name__ == '__main__':
    sys.exit(main())
