"""Draws a glass: the full-screen framing picture and the small shop icon."""
import math
import random

import backdrop
import looks
from geom import (W, H, k_at, pieces_of, r_of, surf, poly, arc_pts, densify, rdp)


def silhouette(profile, cx, step=4.0):
    """The union of a profile's cross-section ellipses as (left side top to bottom, right side bottom
    to top). Every ellipse is centred on cx, so each row of the union is one interval and its
    half-width w(y) says it all."""
    samples = [(y, r, k_at(y) * r) for y, r in densify(profile)]
    y_top = min(y - e for y, r, e in samples)
    y_bot = max(y + e for y, r, e in samples)
    n = int(math.ceil((y_bot - y_top) / step))
    rows = []
    for i in range(n + 1):
        y = y_top + (y_bot - y_top) * i / n
        w = 0.0
        for ys, r, e in samples:
            if e > 0 and abs(y - ys) <= e:
                w = max(w, r * math.sqrt(max(0.0, 1 - ((y - ys) / e) ** 2)))
            elif e <= 0 and abs(y - ys) < 1e-6:
                w = max(w, r)
        rows.append((y, w))
    left = rdp([(cx - w, y) for y, w in rows], 0.35)
    right = rdp([(cx + w, y) for y, w in reversed(rows)], 0.35)
    return left, right


class Glass:
    def __init__(self, name, cx, inner, outer, t, parts=(), flat=None, handle=None, rim=None,
                 deco=(), tint="#ffffff", part_tint=None, base_tint=None, seed=1, highlights=None, closeup=False):
        deco, tint, part_tint, base_tint, rim, self.wash = looks.apply(name, deco, tint, part_tint, base_tint, rim)
        self.name = name
        self.cx = cx
        self.inner = inner
        self.outer = outer
        self.t = t
        self.parts = list(parts)      # (profile, kind) for stems, feet, knobs, saucers
        self.flat = flat              # (inner bottom y, base bottom y) for a thick flat base
        self.handle = handle
        self.rim = rim or {}
        self.deco = set(deco)
        self.tint = tint
        self.part_tint = part_tint
        self.base_tint = base_tint
        self.seed = seed
        self.highlights = highlights
        self.closeup = closeup        # a frame-filling close-up rather than the whole glass
        self.hole = pieces_of(inner, cx)
        self.outline = silhouette(inner, cx)
        self.body = pieces_of(outer, cx)
        self.part_pieces = [(pieces_of(p, cx), kind, p) for p, kind in self.parts]
        for ps, kind, _ in self.part_pieces:
            if kind == "stem":
                # the top of a stem is buried in the bottom of the bowl
                ps[0].seam_top = ps[0].rmax + 1
        self.y0 = inner[0][0]
        self.r0 = inner[0][1]
        self.R0 = outer[0][1]

    # ---- measurements -------------------------------------------------------------------
    def hole_box(self):
        x0 = min(self.cx - p.rmax for p in self.hole)
        x1 = max(self.cx + p.rmax for p in self.hole)
        y0 = min(p.ymin for p in self.hole)
        y1 = max(p.ymax for p in self.hole)
        return x0, y0, x1, y1

    def all_box(self):
        xs0, xs1, ys0, ys1 = [], [], [], []
        for p in self.body + [q for ps, _, _ in self.part_pieces for q in ps]:
            xs0.append(self.cx - p.rmax)
            xs1.append(self.cx + p.rmax)
            ys0.append(p.ymin)
            ys1.append(p.ymax)
        if self.handle:
            hx0, hy0, hx1, hy1 = self.handle_box()
            xs0.append(hx0)
            xs1.append(hx1)
            ys0.append(hy0)
            ys1.append(hy1)
        return min(xs0), min(ys0), max(xs1), max(ys1)

    def footprint(self):
        """Centre x, bottom y and radius of what stands on the counter."""
        best = None
        for ps, kind, prof in self.part_pieces:
            for p in ps:
                if best is None or p.ymax > best[1]:
                    best = (self.cx, p.ymax, prof[-1][1] if prof[-1][1] > 0 else p.rmax)
        for p in self.body:
            if best is None or p.ymax > best[1] + 1:
                best = (self.cx, p.ymax, self.outer[-1][1])
        return best

    # ---- handle -------------------------------------------------------------------------
    def handle_centre(self):
        h = self.handle
        ya, yb, ext = h["ya"], h["yb"], h["ext"]
        side = h.get("side", 1)
        front = h.get("front")
        # a handle turned towards the viewer lies over the drink, welded to the near wall at x
        xa = self.cx + side * (h["x"] if front else r_of(self.outer, ya))
        xb = self.cx + side * (h["x"] if front else r_of(self.outer, yb))
        ym = (ya + yb) / 2
        ey = (yb - ya) / 2
        p = h.get("p", 2.6)
        pts = []
        n = 80
        for i in range(n + 1):
            phi = -math.pi / 2 + math.pi * i / n
            c = math.cos(phi)
            s = math.sin(phi)
            cx_ = xa + (xb - xa) * (s + 1) / 2
            x = cx_ + side * ext * (abs(c) ** (2 / p))
            y = ym + ey * (abs(s) ** (2 / p)) * (1 if s >= 0 else -1)
            pts.append((x, y))
        # run the ends into the wall so the handle is welded on
        if front:
            return pts
        inset = h.get("inset", 30)
        pts.insert(0, (xa - side * inset, ya))
        pts.append((xb - side * inset, yb))
        return pts

    def handle_band(self, off_a, off_b):
        pts = self.handle_centre()
        left, right = [], []
        for i in range(len(pts)):
            x0, y0 = pts[max(0, i - 1)]
            x1, y1 = pts[min(len(pts) - 1, i + 1)]
            dx, dy = x1 - x0, y1 - y0
            L = math.hypot(dx, dy) or 1
            nx, ny = dy / L, -dx / L
            x, y = pts[i]
            left.append((x + nx * off_a, y + ny * off_a))
            right.append((x + nx * off_b, y + ny * off_b))
        return left, right

    def handle_box(self):
        th = self.handle["th"]
        l, r = self.handle_band(-th / 2, th / 2)
        xs = [p[0] for p in l + r]
        ys = [p[1] for p in l + r]
        return min(xs), min(ys), max(xs), max(ys)


def _grad_h(gid, x0, x1, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<linearGradient id="{gid}" x1="{x0:.1f}" y1="0" x2="{x1:.1f}" y2="0" gradientUnits="userSpaceOnUse">{s}</linearGradient>'


def _grad_v(gid, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{s}</linearGradient>'


GOLD = [(0, "#6e4a10", 1), (0.12, "#c9982f", 1), (0.3, "#fff1b8", 1), (0.42, "#d9a93c", 1),
        (0.7, "#a8781e", 1), (0.86, "#f3d27a", 1), (1, "#6e4a10", 1)]
SILVER = [(0, "#50565c", 1), (0.15, "#b9c0c6", 1), (0.3, "#ffffff", 1), (0.45, "#9aa2a9", 1),
          (0.75, "#7d858c", 1), (0.88, "#e6eaee", 1), (1, "#4c5258", 1)]
PEWTER = [(0, "#3e4348", 1), (0.1, "#80878e", 1), (0.28, "#d9dee2", 1), (0.36, "#f6f8f9", 1),
          (0.5, "#9aa1a7", 1), (0.78, "#6c737a", 1), (0.9, "#b9bfc4", 1), (1, "#3a3f44", 1)]


def _band(g, y_top, h, front=True, r_pad=0.0, a0=-90, a1=90):
    """Region of the glass surface between heights y_top and y_top + h, front or back half."""
    r1 = r_of(g.outer, y_top) + r_pad
    r2 = r_of(g.outer, y_top + h) + r_pad
    if front:
        up = arc_pts(g.cx, y_top, r1, True, 80, a0, a1)
        lo = arc_pts(g.cx, y_top + h, r2, True, 80, a0, a1)
    else:
        up = arc_pts(g.cx, y_top, r1 - g.t, False, 80, a0, a1)
        lo = arc_pts(g.cx, y_top + h, r2 - g.t, False, 80, a0, a1)
    return poly(up + list(reversed(lo)), True)


class Ctx:
    """Collects defs and body while drawing one picture; `w` scales every stroke width."""

    def __init__(self, w=1.0, icon=False, px=1.0):
        self.defs = []
        self.out = []
        self.w = w
        self.px = px
        self.icon = icon
        self.n = 0

    def id(self, base):
        self.n += 1
        return f"{base}{self.n}"

    def blur(self, sd):
        fid = self.id("b")
        self.defs.append(f'<filter id="{fid}" x="-20%" y="-20%" width="140%" height="140%">'
                         f'<feGaussianBlur stdDeviation="{sd:.2f}"/></filter>')
        return fid


def draw(g: Glass, icon=False, scale=1.0):
    """Returns (defs, body) of the glass drawn in the 1080x1920 frame."""
    c = Ctx(w=0.5 / scale if icon else 1.0, icon=icon, px=1.0 / scale)
    w = c.w
    rnd = random.Random(g.seed)
    left, right = g.outline
    hole_d = poly(left + right, True)
    body_d = " ".join(p.path() for p in g.body)
    c.defs.append(f'<clipPath id="hole"><path d="{hole_d}"/></clipPath>')
    c.defs.append(f'<clipPath id="outer"><path d="{body_d}"/></clipPath>')
    c.defs.append(f'<mask id="nothole" maskUnits="userSpaceOnUse" x="-200" y="-200" width="{W + 400}" height="{H + 400}">'
                  f'<rect x="-200" y="-200" width="{W + 400}" height="{H + 400}" fill="#fff"/>'
                  f'<path d="{hole_d}" fill="#000"/></mask>')
    hx0, hy0, hx1, hy1 = g.hole_box()
    Rmax = max(p.rmax for p in g.body)
    edge_dark = "#1a0d06" if not icon else "#2a1838"
    edge_dark_op = 0.55 if not icon else 0.9

    # --- glass interior seen through the liquid (icon only: the glass is empty there) ----
    if icon:
        cx_, yb_, rb_ = g.footprint()
        fsh = c.blur(18)
        c.out.insert(0, f'<ellipse cx="{cx_ + 20:.1f}" cy="{yb_:.1f}" rx="{rb_ * 1.2:.1f}" ry="{rb_ * 0.16 + 20:.1f}" fill="#2a1238" fill-opacity="0.35" filter="url(#{fsh})"/>')
        c.defs.append(_grad_h("glin", hx0, hx1, [(0, "#8fb4d4", 0.75), (0.18, "#c4dcee", 0.55), (0.5, "#eef6fc", 0.45),
                                                  (0.82, "#c4dcee", 0.55), (1, "#8fb4d4", 0.8)]))
        c.out.append(f'<path d="{hole_d}" fill="url(#glin)"/>')
        ylev = hy1 - (hy1 - hy0) * 0.34
        c.defs.append(_grad_v("liq", [(0, "#ffe9a8", 1), (0.1, "#ffd36a", 0.95), (1, "#e2922a", 0.95)]))
        lr = max(r_of(g.inner, ylev), 1)
        c.out.append(f'<g clip-path="url(#hole)"><rect x="{hx0 - 10:.1f}" y="{ylev:.1f}" width="{hx1 - hx0 + 20:.1f}" '
                     f'height="{hy1 - ylev + 40:.1f}" fill="url(#liq)"/>'
                     f'<ellipse cx="{g.cx}" cy="{ylev:.1f}" rx="{lr:.1f}" ry="{lr * k_at(ylev):.1f}" fill="#fff8e0" fill-opacity="0.85"/></g>')

    # --- darkening along the walls, over the liquid -------------------------------------
    if not icon:
        fb = c.blur(22)
        hedges = poly(left) + " " + poly(right)
        c.out.append(f'<g clip-path="url(#hole)"><path d="{hedges}" fill="none" stroke="#120803" stroke-opacity="0.42" '
                     f'stroke-width="95" filter="url(#{fb})"/></g>')
        fb2 = c.blur(6)
        c.out.append(f'<g clip-path="url(#hole)"><path d="{hedges}" fill="none" stroke="#0d0602" stroke-opacity="0.35" '
                     f'stroke-width="16" filter="url(#{fb2})"/></g>')

    # --- saucers, stems, knobs and feet (behind the bowl) -------------------------------
    for ps, kind, prof in g.part_pieces:
        draw_part(c, g, ps, kind, prof)

    # --- the handle, welded to the far side of the wall ----------------------------------
    if g.handle and not g.handle.get("front"):
        draw_handle(c, g)

    # --- the bowl's glass: thick where it is seen edge-on, clear in the middle ----------
    tint = g.tint
    a = 1.6 if icon else 1.0
    c.defs.append(_grad_h("body", g.cx - Rmax, g.cx + Rmax,
                          [(0, tint, min(1, 0.55 * a)), (0.05, tint, 0.3 * a), (0.16, tint, 0.12 * a),
                           (0.5, tint, 0.08 * a), (0.84, tint, 0.12 * a), (0.95, tint, 0.26 * a),
                           (1, tint, min(1, 0.5 * a))]))
    c.out.append(f'<path d="{body_d}" fill="url(#body)" mask="url(#nothole)"/>')
    if g.flat:
        draw_base(c, g)
    draw_decorations(c, g, rnd)

    # --- outline ---------------------------------------------------------------------------
    edges = " ".join(p.edge_path() for p in g.body)
    hedges = poly(left) + " " + poly(right)
    c.out.append(f'<path d="{edges}" fill="none" stroke="{edge_dark}" stroke-opacity="{edge_dark_op}" '
                 f'stroke-width="{5 * w if not icon else 2.8 * c.px:.2f}" stroke-linejoin="round"/>')
    c.out.append(f'<path d="{edges}" fill="none" stroke="#ffffff" stroke-opacity="{0.42 if not icon else 0.7}" '
                 f'stroke-width="{2.2 * w if not icon else 1.0 * c.px:.2f}" stroke-linejoin="round"/>')
    c.out.append(f'<path d="{hedges}" fill="none" stroke="#ffffff" stroke-opacity="{0.38 if not icon else 0.55}" '
                 f'stroke-width="{2.4 * w if not icon else 0.9 * c.px:.2f}" stroke-linejoin="round"/>')

    # --- a handle turned towards the viewer, in front of the drink ----------------------------
    if g.handle and g.handle.get("front"):
        draw_handle(c, g)

    # --- reflections over the bowl ---------------------------------------------------------
    draw_highlights(c, g)
    draw_rim(c, g, rnd)
    return "\n".join(c.defs), "\n".join(c.out)


def y_range(g, frac):
    """Heights of the hole where its radius is at least frac of the widest."""
    rmax = max(r for _, r in g.inner)
    ys = [y for y, r in g.inner if r >= frac * rmax]
    return min(ys), max(ys)


def band_on(profile, cx, ta, tb, ya, yb, n=60):
    left = [surf(profile, cx, ta, ya + (yb - ya) * i / n) for i in range(n + 1)]
    right = [surf(profile, cx, tb, ya + (yb - ya) * i / n) for i in range(n + 1)]
    return poly(left + list(reversed(right)), True)


def line_on(profile, cx, th, ya, yb, n=40):
    return poly([surf(profile, cx, th, ya + (yb - ya) * i / n) for i in range(n + 1)])


def draw_highlights(c, g):
    ya, yb = y_range(g, 0.42)
    ya = max(ya, g.y0 + 10)
    top = ya + (yb - ya) * 0.03
    bot = yb - (yb - ya) * 0.04
    icon = c.icon
    k = 1.7 if icon else 1.0
    c.defs.append(_grad_v("hlA", [(0, "#fff", 0), (0.08, "#fff", 0.42 * k), (0.45, "#fff", 0.3 * k),
                                  (0.8, "#fff", 0.22 * k), (1, "#fff", 0)]))
    c.defs.append(_grad_v("hlB", [(0, "#fff", 0), (0.15, "#fff", 0.22 * k), (0.7, "#fff", 0.12 * k), (1, "#fff", 0)]))
    c.defs.append(_grad_v("hlC", [(0, "#fff", 0), (0.2, "#fff", 0.1 * k), (0.6, "#fff", 0.05 * k), (1, "#fff", 0)]))
    hl = g.highlights or {}
    main = hl.get("main", (-66, -52))
    fb = c.blur(2.5 if not icon else 8)
    c.out.append(f'<g filter="url(#{fb})">')
    c.out.append(f'<path d="{band_on(g.inner, g.cx, main[0], main[1], top, bot)}" fill="url(#hlA)"/>')
    c.out.append(f'<path d="{band_on(g.inner, g.cx, main[1] + 7, main[1] + 10, top + (bot - top) * 0.05, bot - (bot - top) * 0.15)}" fill="url(#hlB)"/>')
    c.out.append(f'<path d="{band_on(g.inner, g.cx, 62, 71, top + (bot - top) * 0.04, bot)}" fill="url(#hlB)"/>')
    if not icon:
        c.out.append(f'<path d="{band_on(g.inner, g.cx, 24, 40, top + (bot - top) * 0.08, top + (bot - top) * 0.6)}" fill="url(#hlC)"/>')
    c.out.append("</g>")
    c.defs.append(_grad_v("hlD", [(0, "#fff", 0), (0.06, "#fff", 0.75), (0.5, "#fff", 0.45), (0.75, "#fff", 0.0), (1, "#fff", 0)]))
    c.out.append(f'<path d="{band_on(g.inner, g.cx, main[0] + 2, main[0] + 3.2, top, bot)}" fill="url(#hlD)"/>')
    # a sharp glint where the main reflection meets the rim
    x, y = surf(g.inner, g.cx, (main[0] + main[1]) / 2, g.y0 + 4)
    fb2 = c.blur(3 if not icon else 10)
    s = 1 if not icon else 2.2
    c.out.append(f'<ellipse cx="{x:.1f}" cy="{y + 10 * s:.1f}" rx="{9 * s:.1f}" ry="{26 * s:.1f}" fill="#fff" fill-opacity="0.75" filter="url(#{fb2})"/>')
    c.out.append(f'<circle cx="{x:.1f}" cy="{y + 3:.1f}" r="{4.5 * s:.1f}" fill="#fff"/>')


def draw_rim(c, g, rnd):
    w = c.w
    icon = c.icon
    rm = (g.r0 + g.R0) / 2
    near = poly(arc_pts(g.cx, g.y0, rm, True, 120))
    far = poly(arc_pts(g.cx, g.y0, g.r0, False, 120))
    kind = g.rim.get("kind")
    h = g.rim.get("h", 20)
    if kind in ("gold", "silver", "red", "blue", "pewter", "dots"):
        stops = {"gold": GOLD, "silver": SILVER, "pewter": PEWTER,
                 "red": [(0, "#5e0e0e", 1), (0.25, "#d9342b", 1), (0.35, "#ff8a7a", 1), (0.5, "#c4261f", 1), (1, "#5e0e0e", 1)],
                 "blue": [(0, "#0c2250", 1), (0.25, "#2d63c8", 1), (0.35, "#8fb6ff", 1), (0.5, "#2456b8", 1), (1, "#0c2250", 1)],
                 "dots": [(0, "#0c2250", 1), (0.25, "#2d63c8", 1), (0.35, "#8fb6ff", 1), (0.5, "#2456b8", 1), (1, "#0c2250", 1)]}[kind]
        R = r_of(g.outer, g.y0)
        c.defs.append(_grad_h("rimg", g.cx - R, g.cx + R, stops))
        pad = 3 if kind == "pewter" else 0.5
        # the band on the far side, seen through the drink
        c.out.append(f'<path d="{_band(g, g.y0, h * 0.9, False)}" fill="url(#rimg)" fill-opacity="{0.5 if kind != "pewter" else 0.9}"/>')
        c.out.append(f'<path d="{_band(g, g.y0, h, True, pad)}" fill="url(#rimg)"/>')
        if kind in ("dots", "blue"):
            for th in range(-84, 90, 12):
                x, y = surf(g.outer, g.cx, th, g.y0 + h * 0.52)
                rr = 0.22 * h
                c.out.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{rr * math.cos(math.radians(th)):.1f}" ry="{rr:.1f}" fill="#ffffff" fill-opacity="0.95"/>')
        # thin dark edge under the band and a lit line along it
        lo = poly(arc_pts(g.cx, g.y0 + h, r_of(g.outer, g.y0 + h) + pad, True, 80))
        c.out.append(f'<path d="{lo}" fill="none" stroke="#000" stroke-opacity="0.35" stroke-width="{2.5 * w:.2f}"/>')
        if kind == "pewter":
            # a rolled lip
            c.out.append(f'<path d="{near}" fill="none" stroke="url(#rimg)" stroke-width="{16 * w:.2f}" stroke-linecap="round"/>')
            c.out.append(f'<path d="{far}" fill="none" stroke="url(#rimg)" stroke-width="{12 * w:.2f}" stroke-linecap="round"/>')
    if kind in ("salt", "sugar"):
        draw_crust(c, g, rnd, kind, h)
    # the rim itself: a thin bright lip
    fb = c.blur(4 if not icon else 10)
    c.out.append(f'<path d="{near}" fill="none" stroke="#fff" stroke-opacity="0.22" stroke-width="{14 * w if not icon else 4 * c.px:.2f}" filter="url(#{fb})"/>')
    c.out.append(f'<path d="{far}" fill="none" stroke="#fff" stroke-opacity="0.14" stroke-width="{9 * w if not icon else 3 * c.px:.2f}" filter="url(#{fb})"/>')
    if kind not in ("salt", "sugar", "pewter"):
        c.out.append(f'<path d="{near}" fill="none" stroke="#fff" stroke-opacity="0.8" stroke-width="{3.4 * w if not icon else 1.4 * c.px:.2f}" stroke-linecap="round"/>')
        c.out.append(f'<path d="{far}" fill="none" stroke="#fff" stroke-opacity="0.55" stroke-width="{2.4 * w if not icon else 1.0 * c.px:.2f}" stroke-linecap="round"/>')


def draw_crust(c, g, rnd, kind, h):
    """Salt or sugar pressed onto the rim, on the near side and (through the drink) the far side."""
    w = c.w
    if kind == "salt":
        cols = ["#ffffff", "#f4f6f8", "#e6eaee", "#fdfdfd", "#d8dde2"]
        base = "#f2f4f6"
    else:
        cols = ["#ff8fb5", "#ffc2d6", "#ffffff", "#ff6f9f", "#ffd9e6", "#e84e86"]
        base = "#ffb3cc"
    R = r_of(g.outer, g.y0)
    # uneven lower edge of the coating
    lo = []
    for i in range(81):
        th = -90 + 180 * i / 80
        dip = h * (0.75 + 0.35 * math.sin(i * 1.7) * math.sin(i * 0.53) + 0.15 * rnd.random())
        x, y = surf(g.outer, g.cx, th, g.y0 + dip)
        lo.append((x, y))
    up = arc_pts(g.cx, g.y0 - 4, R + 3, True, 80)
    crust = poly(up + list(reversed(lo)), True)
    farband = _band(g, g.y0 - 3, h * 0.7, False)
    c.out.append(f'<path d="{farband}" fill="{base}" fill-opacity="0.55"/>')
    c.out.append(f'<path d="{crust}" fill="{base}" fill-opacity="0.92"/>')
    n = 650 if not c.icon else 160
    size = 1.0 if not c.icon else 2.6
    xs = []
    for i in range(n):
        front = rnd.random() < 0.72
        th = rnd.uniform(-88, 88)
        if front:
            dy = rnd.uniform(-4, h * 0.95) if rnd.random() < 0.9 else rnd.uniform(h, h * 2.2)
            x, y = surf(g.outer, g.cx, th, g.y0 + dy)
        else:
            dy = rnd.uniform(-3, h * 0.7)
            rr = r_of(g.outer, g.y0 + dy) - g.t
            ang = math.radians(th)
            x = g.cx + rr * math.sin(ang)
            y = g.y0 + dy - k_at(g.y0) * rr * math.cos(ang)
        s = rnd.uniform(3, 8.5) * size * (1 if front else 0.75)
        col = rnd.choice(cols)
        op = rnd.uniform(0.75, 1.0) if front else rnd.uniform(0.4, 0.7)
        rot = rnd.uniform(0, 90)
        xs.append(f'<rect x="{x - s / 2:.1f}" y="{y - s / 2:.1f}" width="{s:.1f}" height="{s:.1f}" fill="{col}" '
                  f'fill-opacity="{op:.2f}" transform="rotate({rot:.0f} {x:.1f} {y:.1f})"/>')
    c.out.append("".join(xs))
    # glints on a few crystals
    gl = []
    for i in range(60 if not c.icon else 14):
        th = rnd.uniform(-80, 80)
        x, y = surf(g.outer, g.cx, th, g.y0 + rnd.uniform(0, h * 0.8))
        gl.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{1.8 * size:.1f}" fill="#fff"/>')
    c.out.append("".join(gl))
    c.out.append(f'<path d="{poly(lo)}" fill="none" stroke="#000" stroke-opacity="0.18" stroke-width="{3 * w:.2f}"/>')


def draw_part(c, g, ps, kind, prof):
    w = c.w
    icon = c.icon
    d = " ".join(p.path() for p in ps)
    edges = " ".join(p.edge_path() for p in ps)
    rmax = max(p.rmax for p in ps)
    gid = c.id("pg")
    tint = g.part_tint or g.tint
    a = 1.5 if icon else 1.0
    if kind == "stem":
        op = 0.7 if g.part_tint else 0.55
        c.defs.append(_grad_h(gid, g.cx - rmax, g.cx + rmax,
                              [(0, "#ffffff", 0.55 * a), (0.14, tint, 0.15 * a), (0.32, tint, op * 0.4 * a),
                               (0.42, "#ffffff", min(1, 0.6 * a)), (0.52, tint, op * 0.35 * a), (0.82, "#000000", 0.18),
                               (1, "#ffffff", 0.42 * a)]))
    else:
        op = 0.5 if g.part_tint else 0.3
        c.defs.append(_grad_h(gid, g.cx - rmax, g.cx + rmax,
                              [(0, "#ffffff", 0.5 * a), (0.06, tint, op * 0.6 * a), (0.3, tint, op * 0.5 * a),
                               (0.6, tint, op * 0.45 * a), (0.94, tint, op * 0.6 * a), (1, "#ffffff", 0.45 * a)]))
    c.out.append(f'<path d="{d}" fill="url(#{gid})"/>')
    if kind in ("foot", "saucer", "ring"):
        # the foot's upper face and its lit front edge
        ymax_r = max(prof, key=lambda p: p[1])
        y_top, r_top = ymax_r
        top = arc_pts(g.cx, y_top, r_top - 4, False, 80) + list(reversed(arc_pts(g.cx, y_top, r_top - 4, True, 80)))
        c.out.append(f'<path d="{poly(top, True)}" fill="#ffffff" fill-opacity="{0.08 * a:.2f}" stroke="#ffffff" '
                     f'stroke-opacity="{0.35 * a:.2f}" stroke-width="{2.5 * w:.2f}"/>')
        front = arc_pts(g.cx, prof[-1][0] - 3, max(prof[-1][1], 1) - 3, True, 80)
        c.out.append(f'<path d="{poly(front)}" fill="none" stroke="#ffffff" stroke-opacity="{min(1, 0.6 * a):.2f}" '
                     f'stroke-width="{3.5 * w:.2f}" stroke-linecap="round"/>')
        if kind == "saucer":
            well_y = prof[len(prof) // 2][0]
            well = arc_pts(g.cx, well_y, r_of(prof, well_y), True, 80, -70, 70)
            c.out.append(f'<path d="{poly(well)}" fill="none" stroke="#ffffff" stroke-opacity="{0.28 * a:.2f}" stroke-width="{3 * w:.2f}"/>')
            if g.rim.get("kind") == "gold":
                Rg = r_top - 14
                ring = arc_pts(g.cx, y_top, Rg, False, 100) + list(reversed(arc_pts(g.cx, y_top, Rg, True, 100)))
                c.defs.append(_grad_h("sgold", g.cx - Rg, g.cx + Rg, GOLD))
                c.out.append(f'<path d="{poly(ring, True)}" fill="none" stroke="url(#sgold)" stroke-width="{7 if not c.icon else 1.6 * c.px:.2f}"/>')
    c.out.append(f'<path d="{edges}" fill="none" stroke="#1a0d06" stroke-opacity="{0.5 if not icon else 0.8}" '
                 f'stroke-width="{4 * w if not icon else 2 * c.px:.2f}" stroke-linejoin="round"/>')
    c.out.append(f'<path d="{edges}" fill="none" stroke="#ffffff" stroke-opacity="{0.4 if not icon else 0.6}" '
                 f'stroke-width="{1.8 * w if not icon else 0.9 * c.px:.2f}" stroke-linejoin="round"/>')


def draw_handle(c, g):
    w = c.w
    h = g.handle
    th = h["th"]
    metal = h.get("metal")
    l, r = g.handle_band(-th / 2, th / 2)
    band = poly(l + list(reversed(r)), True)
    mid = poly(g.handle_band(-th * 0.18, -th * 0.18)[0])
    core = poly(g.handle_band(th * 0.16, th * 0.16)[0])
    gid = c.id("hg")
    x0, y0, x1, y1 = g.handle_box()
    a = 1.5 if c.icon else 1.0
    over = "" if h.get("front") else ' mask="url(#nothole)"'
    if metal:
        c.defs.append(_grad_h(gid, x0, x1, PEWTER))
        c.out.append(f'<path d="{band}" fill="url(#{gid})"{over}/>')
        c.out.append(f'<path d="{mid}" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="{th * 0.16:.1f}" stroke-linecap="round"/>')
        c.out.append(f'<path d="{core}" fill="none" stroke="#2a2e33" stroke-opacity="0.35" stroke-width="{th * 0.18:.1f}" stroke-linecap="round"/>')
        if h.get("front"):
            return
        # thumb rest above the top of the handle
        ya = h["ya"]
        xa = g.cx + r_of(g.outer, ya)
        tr = (f"M{xa - 20:.1f},{ya - 40:.1f} C{xa + 30:.1f},{ya - 120:.1f} {xa + 110:.1f},{ya - 150:.1f} {xa + 150:.1f},{ya - 120:.1f} "
              f"C{xa + 170:.1f},{ya - 100:.1f} {xa + 120:.1f},{ya - 70:.1f} {xa + 80:.1f},{ya - 40:.1f} C{xa + 50:.1f},{ya - 10:.1f} {xa + 20:.1f},{ya:.1f} {xa - 20:.1f},{ya + 10:.1f} Z")
        c.out.append(f'<path d="{tr}" fill="url(#{gid})" stroke="#1a1d20" stroke-opacity="0.6" stroke-width="{3 * w:.2f}"{over}/>')
        c.out.append(f'<path d="{band}" fill="none" stroke="#1a1d20" stroke-opacity="0.6" stroke-width="{3 * w:.2f}"{over}/>')
        return
    c.defs.append(_grad_h(gid, x0, x1, [(0, g.tint, 0.2 * a), (0.5, g.tint, 0.16 * a), (1, g.tint, 0.3 * a)]))
    fb = c.blur(3 if not c.icon else 8)
    c.out.append(f'<g{over}>')
    c.out.append(f'<path d="{band}" fill="url(#{gid})"/>')
    c.out.append(f'<path d="{core}" fill="none" stroke="#000" stroke-opacity="0.22" stroke-width="{th * 0.2:.1f}" filter="url(#{fb})"/>')
    c.out.append(f'<path d="{mid}" fill="none" stroke="#fff" stroke-opacity="{min(1, 0.5 * a):.2f}" stroke-width="{th * 0.12:.1f}" stroke-linecap="round" filter="url(#{fb})"/>')
    c.out.append(f'<path d="{mid}" fill="none" stroke="#fff" stroke-opacity="{min(1, 0.55 * a):.2f}" stroke-width="{max(2.0, th * 0.03) * w if c.icon else max(2.0, th * 0.03):.1f}" stroke-linecap="round"/>')
    if h.get("gold"):
        c.defs.append(_grad_h("hgold", x0, x1, GOLD))
        c.out.append(f'<path d="{mid}" fill="none" stroke="url(#hgold)" stroke-width="{th * 0.22:.1f}" stroke-linecap="round"/>')
    c.out.append(f'<path d="{band}" fill="none" stroke="#1a0d06" stroke-opacity="{0.55 if not c.icon else 0.8}" stroke-width="{4 * w if not c.icon else 2 * c.px:.2f}"/>')
    c.out.append(f'<path d="{band}" fill="none" stroke="#fff" stroke-opacity="0.4" stroke-width="{1.8 * w if not c.icon else 0.9 * c.px:.2f}"/>')
    c.out.append("</g>")


def draw_base(c, g):
    w = c.w
    y1, yb = g.flat
    Rb = r_of(g.outer, yb - 1)
    a = 1.5 if c.icon else 1.0
    c.defs.append(_grad_v("baseg", [(0, "#ffffff", 0.06 * a), (0.6, "#ffffff", 0.14 * a), (1, "#ffffff", 0.3 * a)]))
    fb = c.blur(12 if not c.icon else 30)
    fb2 = c.blur(2)
    Rm = max(r for _, r in g.outer)
    parts = [f'<rect x="{g.cx - Rm - 40:.1f}" y="{y1:.1f}" width="{2 * Rm + 80:.1f}" height="{yb - y1 + 80:.1f}" fill="url(#baseg)"/>']
    if g.base_tint:
        parts.append(f'<rect x="{g.cx - Rm - 40:.1f}" y="{y1 - 20:.1f}" width="{2 * Rm + 80:.1f}" height="{yb - y1 + 100:.1f}" fill="{g.base_tint}" fill-opacity="0.55"/>')
    mid = (y1 + yb) / 2
    if "doublewall" not in g.deco:
        parts.append(f'<ellipse cx="{g.cx}" cy="{mid + (yb - y1) * 0.08:.1f}" rx="{Rb * 0.82:.1f}" ry="{(yb - y1) * 0.2:.1f}" '
                     f'fill="#000" fill-opacity="{0.24 if not c.icon else 0.1}" filter="url(#{fb})"/>')
    front = poly(arc_pts(g.cx, yb - 9, Rb - 8, True, 90))
    parts.append(f'<path d="{front}" fill="none" stroke="#fff" stroke-opacity="0.6" stroke-width="{5 * w if not c.icon else 1.4 * c.px:.2f}" filter="url(#{fb2})"/>')
    r1 = r_of(g.inner, y1)
    inner_front = poly(arc_pts(g.cx, y1 + 4, r1, True, 90))
    parts.append(f'<path d="{inner_front}" fill="none" stroke="#fff" stroke-opacity="0.3" stroke-width="{7 * w if not c.icon else 1.6 * c.px:.2f}" filter="url(#{fb2})"/>')
    # light caught inside the block of glass
    x, y = surf(g.outer, g.cx, -55, (y1 + yb) / 2)
    parts.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{16:.1f}" ry="{(yb - y1) * 0.28:.1f}" fill="#fff" fill-opacity="0.35" filter="url(#{fb2})"/>')
    x, y = surf(g.outer, g.cx, 60, (y1 + yb) / 2)
    parts.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{10:.1f}" ry="{(yb - y1) * 0.22:.1f}" fill="#fff" fill-opacity="0.22" filter="url(#{fb2})"/>')
    c.out.append(f'<g clip-path="url(#outer)" mask="url(#nothole)">' + "".join(parts) + "</g>")


def draw_decorations(c, g, rnd):
    w = c.w
    y1 = g.flat[0] if g.flat else g.inner[-1][0]
    yb = g.flat[1] if g.flat else y1
    a = 1.4 if c.icon else 1.0
    out = []
    if "bulge" in g.deco:
        # the ring where a nonic's wall swells: bright on the near and far side, dark just under it
        yb_ = max(g.outer[:len(g.outer) // 3], key=lambda p: p[1])[0]
        fb = c.blur(5 if not c.icon else 12)
        R = r_of(g.outer, yb_)
        for dy, op, wd, col, blur in ((0, 0.45, 34, "#fff", True), (-4, 0.85, 5, "#fff", False),
                                      (30, 0.3, 18, "#000", True), (44, 0.5, 3, "#fff", False)):
            rr = r_of(g.outer, yb_ + dy) - 4
            f = f' filter="url(#{fb})"' if blur else ""
            out.append(f'<path d="{poly(arc_pts(g.cx, yb_ + dy, rr, True, 90))}" fill="none" stroke="{col}" stroke-opacity="{min(1, op * a):.2f}" stroke-width="{wd * w:.2f}"{f}/>')
            out.append(f'<path d="{poly(arc_pts(g.cx, yb_ + dy, rr - g.t, False, 90))}" fill="none" stroke="{col}" stroke-opacity="{min(1, op * 0.6 * a):.2f}" stroke-width="{wd * 0.7 * w:.2f}"{f}/>')
    if "dimples" in g.deco:
        row = 0
        y = g.y0 + 150
        while y < y1 - 90:
            off = 11 if row % 2 else 0
            for th in range(-77 + off, 80, 22):
                x, yy = surf(g.outer, g.cx, th, y)
                cc = math.cos(math.radians(th))
                rx, ry = 50 * cc, 62
                out.append(f'<ellipse cx="{x:.1f}" cy="{yy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="#fff" fill-opacity="{0.05 * a:.2f}" '
                           f'stroke="#fff" stroke-opacity="{0.26 * a:.2f}" stroke-width="{3 * w:.2f}"/>')
                out.append(f'<path d="M{x - rx * 0.6:.1f},{yy - ry * 0.7:.1f} A{rx:.1f},{ry:.1f} 0 0 0 {x - rx * 0.6:.1f},{yy + ry * 0.7:.1f}" '
                           f'fill="none" stroke="#fff" stroke-opacity="{0.35 * a:.2f}" stroke-width="{4 * w:.2f}"/>')
                out.append(f'<path d="M{x + rx * 0.55:.1f},{yy - ry * 0.75:.1f} A{rx:.1f},{ry:.1f} 0 0 1 {x + rx * 0.55:.1f},{yy + ry * 0.75:.1f}" '
                           f'fill="none" stroke="#000" stroke-opacity="0.16" stroke-width="{4 * w:.2f}"/>')
            y += 140
            row += 1
    if "cut" in g.deco:
        ys, ye = g.y0 + (y1 - g.y0) * 0.42, yb - 14
        for th0 in range(-200, 200, 22):
            for sgn in (1, -1):
                pts = []
                for i in range(41):
                    yy = ys + (ye - ys) * i / 40
                    th = th0 + sgn * (yy - ys) * 0.09
                    if -88 <= th <= 88:
                        pts.append(surf(g.outer, g.cx, th, yy))
                if len(pts) > 1:
                    out.append(f'<path d="{poly(pts)}" fill="none" stroke="#fff" stroke-opacity="{0.5 * a:.2f}" stroke-width="{5 * w:.2f}"/>')
                    out.append(f'<path d="{poly([(x + 4, y + 3) for x, y in pts])}" fill="none" stroke="#000" stroke-opacity="0.28" stroke-width="{3.5 * w:.2f}"/>')
        out.append(f'<path d="{poly(arc_pts(g.cx, ys, r_of(g.outer, ys), True, 90))}" fill="none" stroke="#fff" stroke-opacity="{0.6 * a:.2f}" stroke-width="{5 * w:.2f}"/>')
    if "ribs" in g.deco or "facets" in g.deco:
        step = 12 if "ribs" in g.deco else 30
        ya = g.y0 + (30 if "ribs" in g.deco else 10)
        ye = yb - 10
        for i, th in enumerate(range(-84, 85, step)):
            out.append(f'<path d="{line_on(g.outer, g.cx, th, ya, ye)}" fill="none" stroke="#fff" stroke-opacity="{0.36 * a:.2f}" stroke-width="{4.5 * w:.2f}"/>')
            out.append(f'<path d="{line_on(g.outer, g.cx, th + step * 0.35, ya, ye)}" fill="none" stroke="#000" stroke-opacity="0.2" stroke-width="{4 * w:.2f}"/>')
            if "facets" in g.deco:
                # flat panels catch the light every other one
                lit = i % 2 == 0
                out.append(f'<path d="{band_on(g.outer, g.cx, th, th + step, ya, ye)}" fill="{"#fff" if lit else "#000"}" '
                           f'fill-opacity="{(0.15 * a) if lit else 0.08:.2f}"/>')
    if "threads" in g.deco:
        for i in range(3):
            ys = g.y0 + 28 + i * 30
            pts = [surf(g.outer, g.cx, th, ys + th * 0.22) for th in range(-86, 87, 4)]
            out.append(f'<path d="{poly([(x, y + 6) for x, y in pts])}" fill="none" stroke="#000" stroke-opacity="0.22" stroke-width="{5 * w:.2f}"/>')
            out.append(f'<path d="{poly(pts)}" fill="none" stroke="#fff" stroke-opacity="{0.42 * a:.2f}" stroke-width="{7 * w:.2f}" stroke-linecap="round"/>')
    if "emboss" in g.deco:
        yc_, ry_, th_ = g.y0 + 700, 190, 36
        badge = []
        for i in range(73):
            ang = 2 * math.pi * i / 72
            badge.append(surf(g.outer, g.cx, th_ * math.sin(ang), yc_ - ry_ * math.cos(ang)))
        inner_b = []
        for i in range(73):
            ang = 2 * math.pi * i / 72
            inner_b.append(surf(g.outer, g.cx, (th_ - 5) * math.sin(ang), yc_ - (ry_ - 24) * math.cos(ang)))
        for pts, wd in ((badge, 7), (inner_b, 3.5)):
            out.append(f'<path d="{poly([(x + 4, y + 5) for x, y in pts], True)}" fill="none" stroke="#000" stroke-opacity="0.13" stroke-width="{wd * w:.2f}"/>')
            out.append(f'<path d="{poly(pts, True)}" fill="none" stroke="#fff" stroke-opacity="{0.3 * a:.2f}" stroke-width="{wd * w:.2f}"/>')
        # a raised flourish across the badge
        fl = [surf(g.outer, g.cx, -24 + 48 * i / 40, yc_ + 26 * math.sin(i / 40 * 2 * math.pi)) for i in range(41)]
        out.append(f'<path d="{poly([(x + 3, y + 4) for x, y in fl])}" fill="none" stroke="#000" stroke-opacity="0.13" stroke-width="{6 * w:.2f}"/>')
        out.append(f'<path d="{poly(fl)}" fill="none" stroke="#fff" stroke-opacity="{0.32 * a:.2f}" stroke-width="{6 * w:.2f}" stroke-linecap="round"/>')
        for yy in (yc_ - 80, yc_ + 80):
            ln = [surf(g.outer, g.cx, -18 + 36 * i / 20, yy) for i in range(21)]
            out.append(f'<path d="{poly(ln)}" fill="none" stroke="#fff" stroke-opacity="{0.26 * a:.2f}" stroke-width="{4 * w:.2f}" stroke-linecap="round"/>')
        # measuring marks down one side
        for j in range(9):
            yy = g.y0 + 420 + j * 120
            x0, y0_ = surf(g.outer, g.cx, 52, yy)
            x1, y1_ = surf(g.outer, g.cx, 60 if j % 2 else 64, yy)
            out.append(f'<path d="M{x0:.1f},{y0_:.1f} L{x1:.1f},{y1_:.1f}" stroke="#fff" stroke-opacity="{0.35 * a:.2f}" stroke-width="{5 * w:.2f}" stroke-linecap="round"/>')
    if "etch" in g.deco:
        ya_, ye_ = y_range(g, 0.25)
        ymid = g.y0 + (ye_ - g.y0) * 0.4
        for th in range(-80, 81, 10):
            out.append(f'<path d="{line_on(g.outer, g.cx, th, ymid, ye_)}" fill="none" stroke="#fff" stroke-opacity="{0.3 * a:.2f}" stroke-width="{3.5 * w:.2f}"/>')
        for th in range(-80, 80, 10):
            pts = [surf(g.outer, g.cx, th + 10 * i / 10, ymid - 26 * math.sin(math.pi * i / 10)) for i in range(11)]
            out.append(f'<path d="{poly(pts)}" fill="none" stroke="#fff" stroke-opacity="{0.45 * a:.2f}" stroke-width="{4 * w:.2f}"/>')
            x, y = surf(g.outer, g.cx, th + 5, ymid - 48)
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{8 * math.cos(math.radians(th + 5)) + 1:.1f}" fill="#fff" fill-opacity="{0.5 * a:.2f}"/>')
        out.append(f'<path d="{poly(arc_pts(g.cx, ymid + 10, r_of(g.outer, ymid + 10), True, 90))}" fill="none" stroke="#fff" stroke-opacity="{0.2 * a:.2f}" stroke-width="{2.5 * w:.2f}"/>')
    if "doublewall" in g.deco and g.closeup:
        # the inner wall of a double-walled glass stands a little inside the outer one
        gap = g.t * 1.6
        ya, yb_ = g.y0 + 40, (g.flat[0] if g.flat else g.inner[-1][0]) - 30
        for side in (-1, 1):
            pts = [(g.cx + side * (r_of(g.inner, ya + (yb_ - ya) * i / 60) - gap), ya + (yb_ - ya) * i / 60)
                   for i in range(61)]
            out.append(f'<path d="{poly(pts)}" fill="none" stroke="#fff" stroke-opacity="{0.32 * a:.2f}" stroke-width="{5 * w:.2f}"/>')
            out.append(f'<path d="{poly([(x - side * 8, y) for x, y in pts])}" fill="none" stroke="#000" stroke-opacity="0.16" stroke-width="{8 * w:.2f}"/>')
        yfl = yb_ + 10
        out.append(f'<path d="{poly(arc_pts(g.cx, yfl, r_of(g.inner, yfl) - gap, True, 90))}" fill="none" stroke="#fff" stroke-opacity="{0.3 * a:.2f}" stroke-width="{4 * w:.2f}"/>')
    if "tintbase" in g.deco and g.base_tint:
        # a coloured base seen through the drink, strongest at the bottom
        c.defs.append(_grad_v("tintb", [(0, g.base_tint, 0), (0.72, g.base_tint, 0), (0.9, g.base_tint, 0.16), (1, g.base_tint, 0.34)]))
        out.append(f'<rect x="0" y="0" width="{W}" height="{H}" fill="url(#tintb)"/>')
    if "pewterbase" in g.deco:
        yb0 = g.flat[0] - 10
        R1 = r_of(g.outer, yb0) + 5
        R2 = r_of(g.outer, yb) + 5
        up = arc_pts(g.cx, yb0, R1, True, 80)
        k = k_at(yb)
        lo = arc_pts(g.cx, yb, R2, True, 80)
        band = poly(up + list(reversed(lo)), True)
        c.defs.append(_grad_h("pbase", g.cx - R2, g.cx + R2, PEWTER))
        out.append(f'<path d="{band}" fill="url(#pbase)" stroke="#1a1d20" stroke-opacity="0.6" stroke-width="{3 * w:.2f}"/>')
        for dy in (24, 40):
            out.append(f'<path d="{poly(arc_pts(g.cx, yb0 + dy, r_of(g.outer, yb0 + dy) + 5, True, 80))}" fill="none" stroke="#2a2e33" stroke-opacity="0.4" stroke-width="{3 * w:.2f}"/>')
            out.append(f'<path d="{poly(arc_pts(g.cx, yb0 + dy + 4, r_of(g.outer, yb0 + dy) + 5, True, 80))}" fill="none" stroke="#fff" stroke-opacity="0.4" stroke-width="{2 * w:.2f}"/>')
    if g.wash > 0:
        # tinted glass: the drink seen through it takes on the glass's colour
        out.insert(0, f'<rect x="-400" y="-400" width="{W + 800}" height="{H + 800}" fill="{g.tint}" fill-opacity="{min(1, g.wash * a):.2f}"/>')
    out += prints(c, g, y1)
    if out:
        c.out.append('<g clip-path="url(#outer)">' + "".join(out) + "</g>")


def on_front(g, f, y1, size=1.0):
    """Maps (u, v) on the front of the glass to the picture: the centre lies at fraction f of the
    way from the rim down to the inside bottom y1, u runs across in fractions of the radius there
    and v down in the same unit, so a print keeps its proportions on a close-up and on an icon."""
    yc = g.y0 + (y1 - g.y0) * f
    R = r_of(g.outer, yc)

    def at(u, v):
        u, v = u * size, v * size
        y = yc + v * R
        r = r_of(g.outer, y)
        u = max(-0.999, min(0.999, u * R / r))
        return g.cx + r * u, y + k_at(y) * r * math.sqrt(1 - u * u)
    return at, R


def _shape(at, pts, close=True):
    return poly([at(u, v) for u, v in pts], close)


def _leaf(b, t, wd, droop=0.0, n=16):
    """A leaf from base b to tip t, wd wide, its tip hanging by droop."""
    (bu, bv), (tu, tv) = b, t
    du, dv = tu - bu, tv - bv
    L = math.hypot(du, dv) or 1
    nu, nv = -dv / L, du / L
    side1, side2 = [], []
    for i in range(n + 1):
        s = i / n
        cu, cv = bu + du * s, bv + dv * s + droop * s * s
        e = wd * math.sin(math.pi * s) * (1 - 0.35 * s)
        side1.append((cu + nu * e, cv + nv * e))
        side2.append((cu - nu * e, cv - nv * e))
    return side1 + list(reversed(side2))


def prints(c, g, y1):
    """Prints, etchings and cuts on the front of the glass that tell one glass from another."""
    w = c.w
    a = 1.4 if c.icon else 1.0
    out = []
    if "pourline" in g.deco:
        # a printed fill line with the crown mark of a measured pint
        at, R = on_front(g, 0.16, y1)
        out.append(f'<path d="{_shape(at, [(u / 20, 0) for u in range(-19, 20)], False)}" fill="none" stroke="#fff" '
                   f'stroke-opacity="0.85" stroke-width="{10 * w:.2f}" stroke-linecap="round"/>')
        crown = [(-0.16, 0.2), (-0.2, 0.06), (-0.09, 0.12), (0, 0.03), (0.09, 0.12), (0.2, 0.06), (0.16, 0.2)]
        crown = [(u, v + 0.05) for u, v in crown]
        out.append(f'<path d="{_shape(at, crown)}" fill="#fff" fill-opacity="0.85"/>')
        for u, v in ((-0.2, 0.1), (0, 0.07), (0.2, 0.1)):
            x, y = at(u, v)
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{R * 0.025:.1f}" fill="#fff" fill-opacity="0.85"/>')
        out.append(f'<path d="{_shape(at, [(-0.17, 0.27), (0.17, 0.27), (0.17, 0.3), (-0.17, 0.3)])}" fill="#fff" fill-opacity="0.85"/>')
    if "grapes" in g.deco:
        # an etched vine with leaves and hanging bunches, frosted white
        at, R = on_front(g, 0.34, y1, 1.15)
        op = 0.42 * a
        vine = [(u / 40, 0.05 * math.sin(u / 40 * 9)) for u in range(-34, 35)]
        out.append(f'<path d="{_shape(at, vine, False)}" fill="none" stroke="#fff" stroke-opacity="{op:.2f}" stroke-width="{7 * w:.2f}" stroke-linecap="round"/>')
        for u0 in (-0.46, 0.02, 0.48):
            v0 = 0.05 * math.sin(u0 * 9)
            for row, n in enumerate((4, 3, 3, 2, 1)):
                for j in range(n):
                    u = u0 + (j - (n - 1) / 2) * 0.075
                    x, y = at(u, v0 + 0.08 + row * 0.068)
                    rr = R * 0.041
                    out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rr:.1f}" fill="#fff" fill-opacity="{op * 0.8:.2f}" '
                               f'stroke="#fff" stroke-opacity="{op:.2f}" stroke-width="{2.5 * w:.2f}"/>')
        for u0, up in ((-0.26, -1), (0.24, -1), (-0.7, 1), (0.66, 1)):
            v0 = 0.05 * math.sin(u0 * 9)
            tip = (u0 + 0.16, v0 + up * 0.2)
            out.append(f'<path d="{_shape(at, _leaf((u0, v0), tip, 0.085, 0.02))}" fill="#fff" fill-opacity="{op * 0.75:.2f}"/>')
            out.append(f'<path d="{_shape(at, [(u0, v0), tip], False)}" fill="none" stroke="#000" stroke-opacity="0.15" stroke-width="{3 * w:.2f}"/>')
    if "palm" in g.deco:
        # a printed island: sun, palm and the sea line
        at, R = on_front(g, 0.4, y1, 1.45)
        x, y = at(0.14, -0.12)
        out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{R * 0.29:.1f}" fill="#ff8c2a" fill-opacity="0.9"/>')
        trunk = [(-0.06 + 0.04 * math.sin(s / 10 * 2.2), 0.3 - 0.5 * s / 10) for s in range(11)]
        left = [(u - 0.035 + 0.012 * i / 10, v) for i, (u, v) in enumerate(trunk)]
        right = [(u + 0.035 - 0.014 * i / 10, v) for i, (u, v) in enumerate(trunk)]
        out.append(f'<path d="{_shape(at, left + list(reversed(right)))}" fill="#7a4a24" fill-opacity="0.95"/>')
        top = trunk[-1]
        for tip, droop in (((-0.34, -0.2), 0.16), ((0.26, -0.2), 0.16), ((-0.26, -0.36), 0.08), ((0.18, -0.36), 0.08),
                           ((-0.04, -0.46), 0.02)):
            out.append(f'<path d="{_shape(at, _leaf(top, tip, 0.07, droop))}" fill="#1f8a3c" fill-opacity="0.95"/>')
        sea = [(u / 20, 0.3 + 0.02 * math.sin(u * 1.3)) for u in range(-7, 8)]
        out.append(f'<path d="{_shape(at, sea, False)}" fill="none" stroke="#1aa3c8" stroke-opacity="0.95" stroke-width="{20 * w:.2f}" stroke-linecap="round"/>')
    if "crest" in g.deco:
        # a brewery's printed shield: red, edged in gold, a crown above and a band across
        at, R = on_front(g, 0.36, y1)
        sh = [(-0.3, -0.28), (0.3, -0.28), (0.3, 0.04)] + \
             [(0.3 * math.cos(math.pi / 2 * i / 12), 0.04 + 0.36 * math.sin(math.pi / 2 * i / 12)) for i in range(1, 13)] + \
             [(-0.3 * math.cos(math.pi / 2 * i / 12), 0.04 + 0.36 * math.sin(math.pi / 2 * i / 12)) for i in range(12, 0, -1)] + [(-0.3, 0.04)]
        out.append(f'<path d="{_shape(at, sh)}" fill="#b3202a" fill-opacity="0.95" stroke="#f0c64e" stroke-width="{12 * w:.2f}" stroke-linejoin="round"/>')
        out.append(f'<path d="{_shape(at, [(-0.3, -0.02), (0.3, -0.02), (0.3, 0.1), (-0.3, 0.1)])}" fill="#f7f1e0" fill-opacity="0.95"/>')
        crown = [(-0.16, -0.32), (-0.2, -0.46), (-0.08, -0.38), (0, -0.5), (0.08, -0.38), (0.2, -0.46), (0.16, -0.32)]
        out.append(f'<path d="{_shape(at, crown)}" fill="#f0c64e" fill-opacity="0.95"/>')
        for u in (-0.15, 0, 0.15):
            x, y = at(u, 0.2)
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{R * 0.035:.1f}" fill="#f0c64e" fill-opacity="0.95"/>')
    if "panelcut" in g.deco:
        # the lower bowl cut in round-topped flutes, bright where they catch the light
        ys, ye = g.y0 + (y1 - g.y0) * 0.5, y1 + (g.t * 2 if g.closeup else 0)
        step = 12
        for th in range(-84, 85, step):
            ytop = ys + (1 - math.cos(math.radians(th))) * 40
            arc = [surf(g.outer, g.cx, th + step * i / 12, ytop - 60 * math.sin(math.pi * i / 12)) for i in range(13)]
            out.append(f'<path d="{poly(arc)}" fill="none" stroke="#fff" stroke-opacity="{0.5 * a:.2f}" stroke-width="{4 * w:.2f}"/>')
            out.append(f'<path d="{line_on(g.outer, g.cx, th, ytop, ye)}" fill="none" stroke="#fff" stroke-opacity="{0.45 * a:.2f}" stroke-width="{4.5 * w:.2f}"/>')
            out.append(f'<path d="{line_on(g.outer, g.cx, th + 2.5, ytop, ye)}" fill="none" stroke="#000" stroke-opacity="0.2" stroke-width="{4 * w:.2f}"/>')
            if (th // step) % 2 == 0:
                out.append(f'<path d="{band_on(g.outer, g.cx, th, th + step, ytop, ye)}" fill="#fff" fill-opacity="{0.08 * a:.2f}"/>')
    if "fizzline" in g.deco:
        # the etched point at the bottom of a flute and the string of bubbles it sends up
        rnd = random.Random(g.seed * 7)
        ya, yb_ = g.y0 + (y1 - g.y0) * 0.12, y1 - (y1 - g.y0) * 0.04
        for side in (-0.09, 0.11):
            y = yb_
            while y > ya:
                x, yy = surf(g.inner, g.cx, side * 60 + rnd.uniform(-1.5, 1.5), y)
                f = (yb_ - y) / (yb_ - ya)
                rr = (1 + 1.4 * f) * c.px if c.icon else 4 + 9 * f
                out.append(f'<circle cx="{x:.1f}" cy="{yy:.1f}" r="{rr:.1f}" fill="#fff" fill-opacity="0.18" '
                           f'stroke="#fff" stroke-opacity="0.75" stroke-width="{1.6 * w if not c.icon else 0.8 * c.px:.2f}"/>')
                y -= (26 + 60 * f) * (max(1.0, c.px / 2.2) if c.icon else 1)
    return out


def frame_svg(g: Glass):
    defs, body = draw(g)
    if getattr(g, "outlined", False):
        # The whole glass in outline over the drink: nothing opaque, a light wash outside the bowl.
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
                f'<!-- {g.name}: the whole glass in outline; the frame is clear for the drink drawn beneath. -->\n'
                f'<defs>{defs}</defs>\n'
                f'<rect x="0" y="0" width="{W}" height="{H}" fill="#1c1026" fill-opacity="0.3" mask="url(#nothole)"/>\n'
                f'{body}\n</svg>\n')
    cx, yb, rb = g.footprint()
    k = k_at(yb)
    shadow = "" if g.closeup else (f'<ellipse cx="{cx + 30:.1f}" cy="{yb - 2:.1f}" rx="{rb * 1.25:.1f}" ry="{rb * k * 2.0 + 10:.1f}" fill="#000" fill-opacity="0.6" filter="url(#bdShadow)"/>'
              f'<ellipse cx="{cx:.1f}" cy="{yb - 4:.1f}" rx="{rb * 1.02:.1f}" ry="{rb * k * 1.1 + 3:.1f}" fill="#000" fill-opacity="0.55" filter="url(#bdShadowTight)"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
            f'<!-- {g.name}: the room is opaque, the bowl is left clear for the drink drawn beneath. -->\n'
            f'<defs>{backdrop.defs()}\n{defs}</defs>\n'
            f'<g mask="url(#nothole)">{backdrop.body(shadow)}</g>\n'
            f'{body}\n</svg>\n')


def icon_svg(g: Glass, size=192, margin=10):
    x0, y0, x1, y1 = g.all_box()
    s = min((size - 2 * margin) / (x1 - x0), (size - 2 * margin) / (y1 - y0))
    defs, body = draw(g, icon=True, scale=s)
    tx = size / 2 - s * (x0 + x1) / 2
    ty = size / 2 - s * (y0 + y1) / 2
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">\n'
            f'<!-- {g.name}, shop icon -->\n'
            f'<defs>{defs}</defs>\n'
            f'<g transform="translate({tx:.2f} {ty:.2f}) scale({s:.5f})">\n{body}\n</g>\n</svg>\n')
