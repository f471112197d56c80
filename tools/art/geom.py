"""Geometry for lathe-turned glasses seen slightly from above.

A glass is described by profiles r(y): the radius of its horizontal cross-section at screen height y.
Every cross-section is drawn as an ellipse whose flattening grows towards the bottom of the frame
(the eye is above the rim), and the silhouette of a profile is the union of those ellipses.
"""
import math

W, H = 1080, 1920


def k_at(y):
    """Ellipse flattening (ry / rx) of a cross-section at screen height y."""
    return 0.05 + 0.085 * (y / H)


def pchip(points, n=None):
    """Monotone cubic through (y, r) points with increasing y; returns dense samples."""
    ys = [p[0] for p in points]
    rs = [p[1] for p in points]
    m = len(points)
    if m == 2:
        n = n or 24
        return [(ys[0] + (ys[1] - ys[0]) * i / n, rs[0] + (rs[1] - rs[0]) * i / n) for i in range(n + 1)]
    h = [ys[i + 1] - ys[i] for i in range(m - 1)]
    d = [(rs[i + 1] - rs[i]) / h[i] for i in range(m - 1)]
    s = [0.0] * m
    s[0] = d[0]
    s[-1] = d[-1]
    for i in range(1, m - 1):
        if d[i - 1] * d[i] <= 0:
            s[i] = 0.0
        else:
            w1 = 2 * h[i] + h[i - 1]
            w2 = h[i] + 2 * h[i - 1]
            s[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    out = []
    for i in range(m - 1):
        steps = max(6, int(h[i] / 8))
        for j in range(steps):
            t = j / steps
            h00 = 2 * t**3 - 3 * t**2 + 1
            h10 = t**3 - 2 * t**2 + t
            h01 = -2 * t**3 + 3 * t**2
            h11 = t**3 - t**2
            r = h00 * rs[i] + h10 * h[i] * s[i] + h01 * rs[i + 1] + h11 * h[i] * s[i + 1]
            out.append((ys[i] + t * h[i], r))
    out.append((ys[-1], rs[-1]))
    return out


def lines(points, step=8):
    out = []
    for (y0, r0), (y1, r1) in zip(points, points[1:]):
        n = max(2, int((y1 - y0) / step))
        for j in range(n):
            t = j / n
            out.append((y0 + (y1 - y0) * t, r0 + (r1 - r0) * t))
    out.append(points[-1])
    return out


def round_bottom(y0, r0, y1, n=48, power=1.0):
    """Quarter ellipse from (y0, r0) down to the axis at y1."""
    out = []
    for i in range(n + 1):
        phi = (math.pi / 2) * i / n
        out.append((y0 + (y1 - y0) * math.sin(phi) ** power, r0 * math.cos(phi)))
    return out


def join(*parts):
    out = []
    for p in parts:
        for y, r in p:
            if out and y <= out[-1][0] + 1e-6:
                continue
            out.append((y, max(0.0, r)))
    return out


def offset(profile, t):
    return [(y, r + t) for y, r in profile]


def r_of(profile, y):
    if y <= profile[0][0]:
        return profile[0][1]
    for (y0, r0), (y1, r1) in zip(profile, profile[1:]):
        if y0 <= y <= y1:
            return r0 + (r1 - r0) * (y - y0) / (y1 - y0) if y1 > y0 else r1
    return profile[-1][1]


def split_unimodal(profile):
    """Split a profile at its interior local minima so each piece is unimodal."""
    pieces = []
    start = 0
    for i in range(1, len(profile) - 1):
        if profile[i][1] < profile[i - 1][1] - 1e-9 and profile[i][1] <= profile[i + 1][1] and \
                any(profile[j][1] > profile[i][1] + 1 for j in range(i + 1, len(profile))):
            # only a real minimum if the radius rises again afterwards
            j = i
            while j + 1 < len(profile) and profile[j + 1][1] <= profile[i][1] + 1e-9:
                j += 1
            if j + 1 < len(profile) and profile[j + 1][1] > profile[i][1]:
                pieces.append(profile[start:i + 1])
                start = i
    pieces.append(profile[start:])
    return [p for p in pieces if len(p) >= 2]


def densify(profile, step=1.5):
    """Inserts samples so neighbours differ by at most `step` in y and in r; the union of
    ellipses otherwise shows a scallop per sample where the outline runs steeply."""
    out = [profile[0]]
    for (y0, r0), (y1, r1) in zip(profile, profile[1:]):
        n = max(1, int(math.ceil(max(abs(y1 - y0), abs(r1 - r0)) / step)))
        for j in range(1, n + 1):
            t = j / n
            out.append((y0 + (y1 - y0) * t, r0 + (r1 - r0) * t))
    return out


def rdp(pts, eps):
    if len(pts) < 3:
        return pts
    (x0, y0), (x1, y1) = pts[0], pts[-1]
    dx, dy = x1 - x0, y1 - y0
    L = math.hypot(dx, dy) or 1e-9
    best, idx = -1, 0
    for i in range(1, len(pts) - 1):
        x, y = pts[i]
        d = abs(dy * (x - x0) - dx * (y - y0)) / L
        if d > best:
            best, idx = d, i
    if best > eps:
        a = rdp(pts[:idx + 1], eps)
        b = rdp(pts[idx:], eps)
        return a[:-1] + b
    return [pts[0], pts[-1]]


class Piece:
    """Silhouette of one unimodal profile piece: a top curve (left to right) and a bottom curve
    (right to left), both in screen coordinates."""

    def __init__(self, profile, cx, seam_top=None, seam_bottom=None, step=4.0):
        profile = densify(profile)
        self.profile = profile
        self.cx = cx
        self.seam_top = seam_top
        self.seam_bottom = seam_bottom
        rmax = max(r for _, r in profile)
        self.rmax = rmax
        xs = set()
        for _, r in profile:
            if r > 0:
                xs.add(round(r, 3))
                xs.add(round(-r, 3))
        n = int(2 * rmax / step)
        for i in range(n + 1):
            xs.add(round(-rmax + 2 * rmax * i / n, 3))
        xs = sorted(x for x in xs if abs(x) <= rmax + 1e-6)
        samples = [(y, r, k_at(y)) for y, r in profile]
        top, bot = [], []
        for x in xs:
            tmin, bmax = None, None
            for y, r, k in samples:
                if r + 1e-6 >= abs(x):
                    e = k * math.sqrt(max(0.0, r * r - x * x))
                    t = y - e
                    b = y + e
                    if tmin is None or t < tmin:
                        tmin = t
                    if bmax is None or b > bmax:
                        bmax = b
            if tmin is None:
                continue
            top.append((cx + x, tmin))
            bot.append((cx + x, bmax))
        self.top = rdp(top, 0.45)
        self.bottom = rdp(list(reversed(bot)), 0.45)
        self.ymin = min(p[1] for p in top)
        self.ymax = max(p[1] for p in bot)

    def path(self):
        pts = self.top + self.bottom
        return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z"

    def edge_path(self):
        """Open polylines of the outline, leaving out seams shared with a neighbouring piece."""
        n_top = len(self.top)
        loop = self.top + self.bottom
        keep = []
        for i, (x, y) in enumerate(loop):
            seam = self.seam_top if i < n_top else self.seam_bottom
            keep.append(seam is None or abs(x - self.cx) >= seam - 0.5)
        if all(keep):
            return poly(loop + [loop[0]])
        # rotate so the loop starts at a dropped point, then collect the kept runs
        start = keep.index(False)
        order = list(range(start, len(loop))) + list(range(0, start))
        subs, cur = [], []
        for i in order:
            if keep[i]:
                cur.append(loop[i])
            else:
                if len(cur) >= 2:
                    subs.append(cur)
                cur = []
        if len(cur) >= 2:
            subs.append(cur)
        return " ".join(poly(s) for s in subs)


def pieces_of(profile, cx):
    parts = split_unimodal(profile)
    out = []
    for i, p in enumerate(parts):
        seam_top = p[0][1] if i > 0 else None
        seam_bottom = p[-1][1] if i < len(parts) - 1 else None
        out.append(Piece(p, cx, seam_top, seam_bottom))
    return out


def surf(profile, cx, theta_deg, y):
    """Point on the front surface of a profile at angle theta (0 = facing the viewer)."""
    r = r_of(profile, y)
    th = math.radians(theta_deg)
    return (cx + r * math.sin(th), y + k_at(y) * r * math.cos(th))


def poly(pts, close=False):
    s = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    return s + (" Z" if close else "")


def arc_pts(cx, y, r, lower=True, n=60, a0=-90, a1=90):
    """Front (lower) or back (upper) half of a cross-section ellipse, as points, by angle."""
    k = k_at(y)
    out = []
    for i in range(n + 1):
        th = math.radians(a0 + (a1 - a0) * i / n)
        e = k * r * math.cos(th)
        out.append((cx + r * math.sin(th), y + e if lower else y - e))
    return out
