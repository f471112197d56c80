"""The things that fall into the drink: 256x256 sprites, each with the collider that fits it."""
import math
import random

S = 256
C = S / 2


def P(pts, close=True):
    s = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    return s + (" Z" if close else "")


def svg(name, defs, body, note):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{S}" height="{S}" viewBox="0 0 {S} {S}">\n'
            f'<!-- {note} -->\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def rgrad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units=None):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    f = f' fx="{fx}" fy="{fy}"' if fx is not None else ""
    u = f' gradientUnits="{units}"' if units else ""
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}"{f}{u}>{s}</radialGradient>'


def lgrad(gid, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    u = f' gradientUnits="{units}"' if units else ""
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}"{u}>{s}</linearGradient>'


def blur(fid, sd):
    return f'<filter id="{fid}" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="{sd}"/></filter>'


# ---- colliders -------------------------------------------------------------------------------

def hull(pts):
    pts = sorted(set((round(x, 2), round(y, 2)) for x, y in pts))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def reduce_poly(h, n=8):
    """Drops hull corners that cost the least area until n remain."""
    h = list(h)
    while len(h) > n:
        best, bi = None, 0
        for i in range(len(h)):
            a, b, c = h[i - 1], h[i], h[(i + 1) % len(h)]
            area = abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2
            if best is None or area < best:
                best, bi = area, i
        h.pop(bi)
    return h


def poly_collider(outline, n=8):
    """Convex polygon in sprite-width units, origin at the centre, y up, counter-clockwise."""
    h = reduce_poly(hull(outline), n)
    pts = [((x - C) / S, (C - y) / S) for x, y in h]
    # counter-clockwise in y-up coordinates
    area = sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1] for i in range(len(pts)))
    if area < 0:
        pts.reverse()
    return {"kind": "polygon", "points": [(round(x, 3), round(y, 3)) for x, y in pts]}


# ---- citrus ----------------------------------------------------------------------------------

CITRUS = {
    "lemon": dict(rind0="#fff07a", rind1="#f5c400", rind2="#c78f00", pith="#fffbe6", flesh0="#fff9b0",
                  flesh1="#ffe34d", flesh2="#f7c81a", ves="#fffbd8", edge="#8a6200"),
    "lime": dict(rind0="#a6e05a", rind1="#4fa320", rind2="#2c6e10", pith="#f4fbe2", flesh0="#e8f8a8",
                 flesh1="#b6e04c", flesh2="#8cc426", ves="#f6ffd6", edge="#1f4e0a"),
    "orange": dict(rind0="#ffc24a", rind1="#f98a0c", rind2="#c85a00", pith="#fff4e0", flesh0="#ffd27a",
                   flesh1="#ffa42e", flesh2="#f5800e", ves="#fff0cc", edge="#8a3c00"),
}


def citrus_face(p, cx, cy, R, seed, nseg=10):
    """A round slice seen face-on: rind, pith, segments with juice cells."""
    rnd = random.Random(seed)
    d = [rgrad("rind", [(0, p["rind0"], 1), (0.85, p["rind1"], 1), (1, p["rind2"], 1)]),
         rgrad("flesh", [(0, p["flesh0"], 1), (0.55, p["flesh1"], 1), (1, p["flesh2"], 1)]),
         rgrad("glow", [(0, "#ffffff", 0.55), (1, "#ffffff", 0)]),
         blur("soft", 1.2)]
    b = []
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{R}" fill="url(#rind)"/>')
    dots = []
    for i in range(110):
        a = rnd.uniform(0, 2 * math.pi)
        rr = R - rnd.uniform(2.5, 9)
        dots.append(f'<circle cx="{cx + rr * math.cos(a):.1f}" cy="{cy + rr * math.sin(a):.1f}" r="{rnd.uniform(0.8, 1.8):.1f}" fill="{p["rind2"]}" fill-opacity="0.35"/>')
    b.append("".join(dots))
    Rp = R - 11
    Rf = R - 21
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{Rp}" fill="{p["pith"]}"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{Rf}" fill="url(#flesh)"/>')
    # juice cells: small tear shapes pointing out from the centre
    cells = []
    off = rnd.uniform(0, 1)
    for s in range(nseg):
        a0 = 2 * math.pi * (s + off) / nseg
        for j in range(16):
            a = a0 + (2 * math.pi / nseg) * rnd.uniform(0.15, 0.85)
            rr = rnd.uniform(Rf * 0.25, Rf * 0.92)
            x, y = cx + rr * math.cos(a), cy + rr * math.sin(a)
            L = rnd.uniform(8, 15) * (0.6 + rr / Rf * 0.5)
            deg = math.degrees(a)
            col = p["ves"] if rnd.random() < 0.7 else p["flesh2"]
            op = rnd.uniform(0.35, 0.7) if col == p["ves"] else 0.35
            cells.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{L:.1f}" ry="{L * 0.28:.1f}" fill="{col}" fill-opacity="{op:.2f}" '
                         f'transform="rotate({deg:.0f} {x:.1f} {y:.1f})"/>')
    b.append('<g filter="url(#soft)">' + "".join(cells) + "</g>")
    # membranes between the segments
    mem = []
    for s in range(nseg):
        a = 2 * math.pi * (s + off) / nseg
        x1, y1 = cx + Rf * 1.02 * math.cos(a), cy + Rf * 1.02 * math.sin(a)
        mem.append(f'<path d="M{cx:.1f},{cy:.1f} L{x1:.1f},{y1:.1f}" stroke="{p["pith"]}" stroke-width="4.5" stroke-linecap="round"/>')
    b.append("".join(mem))
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{R * 0.1:.1f}" fill="{p["pith"]}"/>')
    for i in range(5):
        a = rnd.uniform(0, 2 * math.pi)
        b.append(f'<ellipse cx="{cx + 2 * math.cos(a):.1f}" cy="{cy + 2 * math.sin(a):.1f}" rx="3" ry="1.5" fill="{p["flesh2"]}" fill-opacity="0.5" transform="rotate({math.degrees(a):.0f} {cx} {cy})"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{Rf * 0.7:.1f}" fill="url(#glow)" opacity="0.45"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{Rp:.1f}" fill="none" stroke="{p["rind2"]}" stroke-opacity="0.25" stroke-width="1.5"/>')
    b.append(f'<circle cx="{cx}" cy="{cy}" r="{R - 1.5}" fill="none" stroke="{p["edge"]}" stroke-opacity="0.6" stroke-width="3"/>')
    # wet shine along the upper left
    b.append(f'<path d="M{cx - R * 0.78:.1f},{cy - R * 0.25:.1f} A{R * 0.82:.1f},{R * 0.82:.1f} 0 0 1 {cx - R * 0.2:.1f},{cy - R * 0.78:.1f}" '
             f'fill="none" stroke="#fff" stroke-opacity="0.6" stroke-width="5" stroke-linecap="round"/>')
    b.append(f'<ellipse cx="{cx - R * 0.42:.1f}" cy="{cy - R * 0.42:.1f}" rx="{R * 0.16:.1f}" ry="{R * 0.07:.1f}" fill="#fff" fill-opacity="0.5" transform="rotate(-45 {cx - R * 0.42:.1f} {cy - R * 0.42:.1f})"/>')
    return d, b


def citrus_round(fruit, seed):
    p = CITRUS[fruit]
    R = 118
    d, b = citrus_face(p, C, C, R, seed)
    d[0] = rgrad("rind", [(0, p["rind0"], 1), (0.85, p["rind1"], 1), (1, p["rind2"], 1)])
    return svg(fruit, "".join(d), "\n".join(b), f"{fruit} slice"), {"kind": "circle", "radius": round(R / S, 3)}


def citrus_half(fruit, seed):
    p = CITRUS[fruit]
    R = 118
    cy = C - R / 2            # flat side up, the half-disc centred in the sprite
    d, b = citrus_face(p, C, cy, R, seed, nseg=10)
    d[0] = rgrad("rind", [(0, p["rind0"], 1), (0.85, p["rind1"], 1), (1, p["rind2"], 1)], 0.5, 0.0, 1.0)
    arc = [(C + R * math.cos(math.radians(a)), cy + R * math.sin(math.radians(a))) for a in range(0, 181, 3)]
    d.append(f'<clipPath id="half"><path d="{P(arc)}"/></clipPath>')
    body = f'<g clip-path="url(#half)">' + "\n".join(b) + "</g>"
    # the cut across the slice: rind, pith and flesh in section
    body += (f'\n<path d="M{C - R + 1:.1f},{cy:.1f} L{C + R - 1:.1f},{cy:.1f}" stroke="{p["pith"]}" stroke-width="5" stroke-linecap="round"/>'
             f'<path d="M{C - R + 3:.1f},{cy + 3.5:.1f} L{C + R - 3:.1f},{cy + 3.5:.1f}" stroke="{p["flesh2"]}" stroke-opacity="0.5" stroke-width="2"/>'
             f'<path d="{P(arc, False)}" fill="none" stroke="{p["edge"]}" stroke-opacity="0.6" stroke-width="3"/>'
             f'<path d="M{C - R + 1:.1f},{cy - 1:.1f} L{C + R - 1:.1f},{cy - 1:.1f}" stroke="{p["edge"]}" stroke-opacity="0.45" stroke-width="2.5" stroke-linecap="round"/>')
    return svg(fruit, "".join(d), body, f"half {fruit} slice"), poly_collider(arc)


def lime_wedge(seed):
    """A lengthwise wedge lying on its side: one cut face of flesh above the curve of the rind."""
    p = CITRUS["lime"]
    rnd = random.Random(seed)
    L, Rr, ytop, depth = 14, 242, 82, 112
    ts = [i / 60 for i in range(61)]

    def top(t, inset=0.0):
        return (L + inset + (Rr - L - 2 * inset) * t, ytop + inset * 0.25 - 10 * math.sin(math.pi * t))

    def bot(t, inset=0.0, k=1.0):
        return (L + inset + (Rr - L - 2 * inset) * t, ytop + (depth - inset) * k * math.sin(math.pi * t) ** 0.75)
    outline = [top(t) for t in ts] + [bot(t) for t in reversed(ts)]
    pith = [top(t, 9) for t in ts] + [bot(t, 13) for t in reversed(ts)]
    flesh = [top(t, 16) for t in ts] + [bot(t, 22) for t in reversed(ts)]
    d = (lgrad("rw", [(0, p["rind0"], 1), (0.55, p["rind1"], 1), (1, p["rind2"], 1)]) +
         lgrad("fw", [(0, p["flesh0"], 1), (0.5, p["flesh1"], 1), (1, p["flesh2"], 1)]) + blur("soft", 1.0) + blur("b3", 3) +
         f'<clipPath id="fl"><path d="{P(flesh)}"/></clipPath>')
    b = [f'<path d="{P(outline)}" fill="url(#rw)"/>']
    pores = []
    for i in range(90):
        t = rnd.uniform(0.04, 0.96)
        x, y = bot(t, rnd.uniform(1, 10))
        pores.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rnd.uniform(0.8, 1.6):.1f}" fill="{p["rind2"]}" fill-opacity="0.45"/>')
    b.append("".join(pores))
    b.append(f'<path d="{P(pith)}" fill="{p["pith"]}"/>')
    b.append(f'<path d="{P(flesh)}" fill="url(#fw)"/>')
    g = []
    for i in range(150):
        t = rnd.uniform(0.06, 0.94)
        x0, y0 = top(t, 16)
        x1, y1 = bot(t, 22)
        y = rnd.uniform(y0 + 2, y1 - 2)
        ang = (t - 0.5) * 50 * (y - y0) / max(1, y1 - y0)
        g.append(f'<ellipse cx="{x0:.1f}" cy="{y:.1f}" rx="{rnd.uniform(7, 13):.1f}" ry="{rnd.uniform(1.5, 2.8):.1f}" fill="{p["ves"]}" '
                 f'fill-opacity="{rnd.uniform(0.3, 0.7):.2f}" transform="rotate({ang:.0f} {x0:.1f} {y:.1f})"/>')
    mem = []
    for k in (0.3, 0.55, 0.8):
        pts = [(L + 16 + (Rr - L - 32) * t, ytop + 4 - 10 * math.sin(math.pi * t) + (depth - 22) * k * math.sin(math.pi * t) ** 0.75) for t in ts]
        mem.append(f'<path d="{P(pts, False)}" fill="none" stroke="{p["pith"]}" stroke-opacity="0.8" stroke-width="2.5"/>')
    b.append('<g clip-path="url(#fl)"><g filter="url(#soft)">' + "".join(g) + "</g>" + "".join(mem) +
             f'<path d="{P([top(t, 16) for t in ts], False)}" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="8" filter="url(#b3)"/></g>')
    b.append(f'<path d="{P([top(t) for t in ts], False)}" fill="none" stroke="{p["pith"]}" stroke-width="3" stroke-linecap="round"/>')
    b.append(f'<path d="{P(outline)}" fill="none" stroke="{p["edge"]}" stroke-opacity="0.65" stroke-width="3" stroke-linejoin="round"/>')
    sh = [bot(t, 5) for t in [0.2 + 0.6 * i / 20 for i in range(21)]]
    b.append(f'<path d="{P(sh, False)}" fill="none" stroke="#e8ffc0" stroke-opacity="0.45" stroke-width="4" stroke-linecap="round" filter="url(#soft)"/>')
    return svg("lime", d, "\n".join(b), "lime wedge"), poly_collider(outline)


# ---- ice ---------------------------------------------------------------------------------------

def rounded(pts, r=10, n=6):
    """Polygon with its corners rounded off (quadratic), as points."""
    out = []
    m = len(pts)
    for i in range(m):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % m]
        d1 = math.hypot(p1[0] - p0[0], p1[1] - p0[1])
        d2 = math.hypot(p2[0] - p1[0], p2[1] - p1[1])
        rr = min(r, d1 / 2.2, d2 / 2.2)
        a = (p1[0] + (p0[0] - p1[0]) * rr / d1, p1[1] + (p0[1] - p1[1]) * rr / d1)
        bpt = (p1[0] + (p2[0] - p1[0]) * rr / d2, p1[1] + (p2[1] - p1[1]) * rr / d2)
        for j in range(n + 1):
            t = j / n
            x = (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * p1[0] + t * t * bpt[0]
            y = (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * p1[1] + t * t * bpt[1]
            out.append((x, y))
    return out


def ice(faces, outline, seed, note, collider):
    """faces: list of (corner points, shade 0..1); outline: the cube's silhouette corners.
    Mostly see-through, so the drink shows in it; the frozen core and the edges carry the shape."""
    rnd = random.Random(seed)
    sil = rounded(outline, 16)
    d = (lgrad("ice", [(0, "#f4fbff", 0.55), (0.5, "#bfe4ff", 0.34), (1, "#7dbef0", 0.48)], 0, 0, 1, 1) +
         rgrad("core", [(0, "#ffffff", 0.75), (0.55, "#eaf7ff", 0.35), (1, "#ffffff", 0)]) +
         blur("b4", 4) + blur("b2", 1.4) + blur("b8", 9) +
         f'<clipPath id="sil"><path d="{P(sil)}"/></clipPath>')
    b = [f'<path d="{P(sil)}" fill="url(#ice)"/>']
    g = []
    tints = [("#ffffff", 0.42), ("#e2f4ff", 0.16), ("#7fbce6", 0.32), ("#a8d6f4", 0.24)]
    for pts, shade in faces:
        col, op = tints[min(3, int(shade * 2.99))] if shade < 1 else tints[2]
        g.append(f'<path d="{P(rounded(pts, 12))}" fill="{col}" fill-opacity="{op:.2f}"/>')
    xs = [p[0] for p in outline]
    ys = [p[1] for p in outline]
    cx, cy = sum(xs) / len(xs), sum(ys) / len(ys)
    # cloudy frozen core, a few trapped bubbles and a crack
    g.append(f'<ellipse cx="{cx + 6:.1f}" cy="{cy + 10:.1f}" rx="42" ry="34" fill="url(#core)" filter="url(#b8)"/>')
    for i in range(10):
        x = cx + rnd.uniform(-55, 55)
        y = cy + rnd.uniform(-45, 55)
        r = rnd.uniform(1.8, 5)
        g.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#ffffff" fill-opacity="0.45" stroke="#ffffff" stroke-opacity="0.8" stroke-width="1"/>')
    x0, y0 = cx + rnd.uniform(-50, -20), cy + rnd.uniform(-30, 10)
    crack = [(x0, y0)]
    for i in range(5):
        x0 += rnd.uniform(12, 22)
        y0 += rnd.uniform(-6, 16)
        crack.append((x0, y0))
    g.append(f'<path d="{P(crack, False)}" fill="none" stroke="#ffffff" stroke-opacity="0.85" stroke-width="2.2" filter="url(#b2)"/>')
    # bright edges where the faces meet, and the thick glassy rim just inside the outline
    for pts, shade in faces:
        g.append(f'<path d="{P(rounded(pts, 12))}" fill="none" stroke="#ffffff" stroke-opacity="0.85" stroke-width="3.5" filter="url(#b2)"/>')
    g.append(f'<path d="{P(sil)}" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="14" filter="url(#b4)"/>')
    g.append(f'<path d="{P(sil)}" fill="none" stroke="#3d7fb0" stroke-opacity="0.35" stroke-width="5" filter="url(#b2)"/>')
    b.append('<g clip-path="url(#sil)">' + "".join(g) + "</g>")
    b.append(f'<path d="{P(sil)}" fill="none" stroke="#4a8cc0" stroke-opacity="0.75" stroke-width="2.5" stroke-linejoin="round"/>')
    tx, ty = faces[0][0][0]
    b.append(f'<ellipse cx="{tx + 24:.1f}" cy="{ty + 22:.1f}" rx="18" ry="6" fill="#fff" fill-opacity="0.95" transform="rotate(-28 {tx + 24:.1f} {ty + 22:.1f})" filter="url(#b2)"/>')
    b.append(f'<circle cx="{tx + 46:.1f}" cy="{ty + 13:.1f}" r="3.5" fill="#fff"/>')
    return svg("ice", d, "\n".join(b), note), collider


def ice_a():
    top = (128, 24)
    ur, lr, bt, ll, ul = (228, 70), (222, 188), (124, 234), (32, 186), (34, 72)
    mid = (128, 118)
    faces = [([top, ur, mid, ul], 0.0), ([ul, mid, bt, ll], 0.4), ([mid, ur, lr, bt], 0.8)]
    outline = [top, ur, lr, bt, ll, ul]
    return ice(faces, outline, 31, "ice cube", poly_collider(rounded(outline, 16), 6))


def ice_b():
    a = math.radians(-12)

    def R(x, y):
        x, y = x - C, y - C
        return (C + x * math.cos(a) - y * math.sin(a), C + x * math.sin(a) + y * math.cos(a))
    tl, tr, br, bl = R(36, 62), R(220, 62), R(220, 204), R(36, 204)
    ttl, ttr = R(58, 38), R(238, 40)
    # front face and a sliver of the top and right side
    outline = [tl, ttl, ttr, R(240, 184), br, bl]
    faces = [([tl, ttl, ttr, tr], 0.0), ([tl, tr, br, bl], 0.35), ([tr, ttr, R(240, 184), br], 0.85)]
    return ice(faces, outline, 32, "flat ice cube", poly_collider(rounded(outline, 16), 6))


def ice_c():
    outline = [(70, 40), (176, 28), (232, 96), (214, 192), (138, 230), (44, 196), (26, 108)]
    m = (124, 120)
    faces = [([(70, 40), (176, 28), (232, 96), m], 0.0), ([(26, 108), (70, 40), m, (44, 196)], 0.45),
             ([m, (232, 96), (214, 192), (138, 230)], 0.85), ([(44, 196), m, (138, 230)], 0.6)]
    return ice(faces, outline, 33, "broken ice", poly_collider(rounded(outline, 16), 7))


# ---- berries and fruit -------------------------------------------------------------------------

def strawberry_outline():
    pts = []
    # heart-like berry: shoulders at the top, rounded point at the bottom
    for i in range(121):
        t = 2 * math.pi * i / 120
        x = math.sin(t)
        y = -math.cos(t)
        w = 96 * (1 - 0.42 * ((y + 1) / 2) ** 1.6)
        px = C + w * x * (1 + 0.08 * (1 - y))
        py = 140 + 96 * y * (1 if y > 0 else 0.8)
        pts.append((px, py))
    return pts


def strawberry_whole():
    rnd = random.Random(41)
    out = strawberry_outline()
    d = (rgrad("sb", [(0, "#ff6a5a", 1), (0.55, "#e8202a", 1), (1, "#9a0b16", 1)], 0.42, 0.38, 0.7) +
         lgrad("leaf", [(0, "#7fd04a", 1), (1, "#2f7a1c", 1)]) + blur("b1", 0.8) + blur("b3", 3) +
         f'<clipPath id="berry"><path d="{P(out)}"/></clipPath>')
    b = [f'<path d="{P(out)}" fill="url(#sb)"/>']
    seeds = []
    for row in range(9):
        y = 74 + row * 19
        n = 9
        for j in range(n):
            x = 28 + j * 25 + (12 if row % 2 else 0) + rnd.uniform(-3, 3)
            yy = y + rnd.uniform(-3, 3)
            seeds.append(f'<ellipse cx="{x:.1f}" cy="{yy + 2:.1f}" rx="5" ry="6.5" fill="#7a0410" fill-opacity="0.35"/>'
                         f'<ellipse cx="{x:.1f}" cy="{yy:.1f}" rx="2.6" ry="4.2" fill="#ffe27a"/>'
                         f'<ellipse cx="{x - 0.8:.1f}" cy="{yy - 1.2:.1f}" rx="1" ry="1.6" fill="#fff" fill-opacity="0.8"/>')
    b.append('<g clip-path="url(#berry)">' + "".join(seeds) +
             f'<path d="{P(out)}" fill="none" stroke="#5a0008" stroke-opacity="0.35" stroke-width="18" filter="url(#b3)"/>'
             f'<ellipse cx="92" cy="102" rx="30" ry="16" fill="#fff" fill-opacity="0.35" transform="rotate(-30 92 102)" filter="url(#b3)"/>'
             "</g>")
    b.append(f'<path d="{P(out)}" fill="none" stroke="#6a0610" stroke-opacity="0.7" stroke-width="3"/>')
    # the green cap
    leaves = []
    for k, ang in enumerate([-160, -128, -96, -64, -30, -8, 18, 200]):
        a = math.radians(ang)
        L = 58 if k % 2 else 48
        x1, y1 = C + L * math.cos(a), 62 + L * 0.55 * math.sin(a) + 14
        nx, ny = -math.sin(a) * 11, math.cos(a) * 6
        leaves.append(f'<path d="M{C - nx:.1f},{62 - ny:.1f} Q{(C + x1) / 2 - nx:.1f},{(62 + y1) / 2 - ny - 4:.1f} {x1:.1f},{y1:.1f} '
                      f'Q{(C + x1) / 2 + nx:.1f},{(62 + y1) / 2 + ny + 4:.1f} {C + nx:.1f},{62 + ny:.1f} Z" fill="url(#leaf)" stroke="#1f5210" stroke-opacity="0.7" stroke-width="2"/>')
    b.append("".join(leaves))
    b.append('<path d="M128,62 C126,44 132,30 144,20" fill="none" stroke="#3d7a1e" stroke-width="8" stroke-linecap="round"/>'
             '<path d="M128,62 C126,44 132,30 144,20" fill="none" stroke="#8fd45c" stroke-width="2.5" stroke-linecap="round"/>')
    body_only = [p for p in out if p[1] > 70]
    return svg("strawberry", d, "\n".join(b), "strawberry"), poly_collider(body_only + [(70, 70), (186, 70)])


def strawberry_half():
    rnd = random.Random(42)
    out = strawberry_outline()
    inner = [(C + (x - C) * 0.88, 146 + (y - 146) * 0.88) for x, y in out]
    d = (rgrad("sk", [(0, "#ff8a7a", 1), (0.7, "#f0303a", 1), (1, "#b0101c", 1)]) +
         rgrad("fl", [(0, "#fff2ee", 1), (0.35, "#ffc4c0", 1), (0.75, "#ff6c6c", 1), (1, "#e8303c", 1)], 0.5, 0.45, 0.55) +
         lgrad("leaf", [(0, "#7fd04a", 1), (1, "#2f7a1c", 1)]) + blur("b2", 2) + blur("b1", 0.8))
    b = [f'<path d="{P(out)}" fill="url(#sk)"/>', f'<path d="{P(inner)}" fill="url(#fl)"/>']
    # the white heart of the berry and its fibres running out to the seeds
    b.append('<path d="M128,78 C104,100 104,150 124,196 C132,206 136,196 138,186 C152,150 150,100 128,78 Z" fill="#fff6f2" fill-opacity="0.9" filter="url(#b2)"/>')
    fib = []
    for i in range(14):
        a = math.radians(-160 + i * 23)
        x2, y2 = C + 80 * math.cos(a) * 1.05, 146 + 90 * math.sin(a) * 0.95
        fib.append(f'<path d="M{C:.1f},{140:.1f} Q{(C + x2) / 2 + rnd.uniform(-8, 8):.1f},{(140 + y2) / 2:.1f} {x2:.1f},{y2:.1f}" fill="none" '
                   f'stroke="#ffffff" stroke-opacity="0.45" stroke-width="2.2"/>')
    b.append(f'<clipPath id="cut"><path d="{P(inner)}"/></clipPath>')
    b.append('<g clip-path="url(#cut)"><g filter="url(#b1)">' + "".join(fib) + "</g></g>")
    seeds = []
    for i in range(0, 120, 7):
        x, y = out[i]
        x2, y2 = C + (x - C) * 0.94, 146 + (y - 146) * 0.94
        seeds.append(f'<ellipse cx="{x2:.1f}" cy="{y2:.1f}" rx="2.4" ry="3.4" fill="#ffe27a" stroke="#a0101a" stroke-opacity="0.4" stroke-width="1"/>')
    b.append("".join(seeds))
    b.append(f'<path d="{P(out)}" fill="none" stroke="#6a0610" stroke-opacity="0.7" stroke-width="3"/>')
    b.append('<ellipse cx="96" cy="110" rx="20" ry="9" fill="#fff" fill-opacity="0.35" transform="rotate(-40 96 110)" filter="url(#b2)"/>')
    leaves = []
    for ang in (-150, -110, -70, -30):
        a = math.radians(ang)
        x1, y1 = C + 44 * math.cos(a), 58 + 26 * math.sin(a) + 8
        leaves.append(f'<path d="M{C - 9:.1f},{60:.1f} Q{(C + x1) / 2:.1f},{(60 + y1) / 2 - 8:.1f} {x1:.1f},{y1:.1f} Q{(C + x1) / 2:.1f},{(60 + y1) / 2 + 8:.1f} {C + 9:.1f},{62:.1f} Z" '
                      f'fill="url(#leaf)" stroke="#1f5210" stroke-opacity="0.7" stroke-width="2"/>')
    b.append("".join(leaves))
    body_only = [p for p in out if p[1] > 70]
    return svg("strawberry", d, "\n".join(b), "strawberry cut in half"), poly_collider(body_only + [(70, 70), (186, 70)])


def cherry():
    R = 77
    d = (rgrad("ch", [(0, "#ff5a6a", 1), (0.3, "#d8102c", 1), (0.75, "#8a0418", 1), (1, "#4a000c", 1)], 0.38, 0.36, 0.7) +
         blur("b2", 2.2) + blur("b5", 5))
    b = []
    # stem first so the fruit's dimple sits over it
    b.append('<path d="M128,66 C126,40 142,18 176,6" fill="none" stroke="#4a3a12" stroke-width="8" stroke-linecap="round"/>'
             '<path d="M128,66 C126,40 142,18 176,6" fill="none" stroke="#a8a04a" stroke-width="3" stroke-linecap="round"/>'
             '<path d="M170,10 C184,-2 214,4 226,24 C206,32 182,28 170,10 Z" fill="#4c9a2a" stroke="#245a12" stroke-width="2"/>'
             '<path d="M172,11 C190,14 208,20 222,24" fill="none" stroke="#a6e07a" stroke-width="1.6"/>')
    body = (f"M128,{C - R + 12:.1f} C150,{C - R - 4:.1f} {C + R + 6:.1f},{C - R + 10:.1f} {C + R:.1f},{C + 4:.1f} "
            f"C{C + R - 4:.1f},{C + R * 0.9:.1f} {C + 30:.1f},{C + R + 2:.1f} 128,{C + R:.1f} "
            f"C{C - 30:.1f},{C + R + 2:.1f} {C - R + 4:.1f},{C + R * 0.9:.1f} {C - R:.1f},{C + 4:.1f} "
            f"C{C - R - 6:.1f},{C - R + 10:.1f} 106,{C - R - 4:.1f} 128,{C - R + 12:.1f} Z")
    b.append(f'<path d="{body}" fill="url(#ch)"/>')
    b.append(f'<path d="{body}" fill="none" stroke="#3a0008" stroke-opacity="0.6" stroke-width="3"/>')
    b.append(f'<path d="M118,{C - R + 14:.1f} Q128,{C - R + 24:.1f} 138,{C - R + 14:.1f}" fill="none" stroke="#5a0010" stroke-opacity="0.7" stroke-width="4" filter="url(#b2)"/>')
    b.append('<ellipse cx="96" cy="100" rx="24" ry="14" fill="#fff" fill-opacity="0.75" transform="rotate(-35 96 100)" filter="url(#b2)"/>')
    b.append('<circle cx="86" cy="94" r="5" fill="#fff"/>')
    b.append(f'<path d="M{C + 52:.1f},{C + 40:.1f} Q{C + 40:.1f},{C + 64:.1f} {C + 10:.1f},{C + 70:.1f}" fill="none" stroke="#ff8a98" stroke-opacity="0.5" stroke-width="5" stroke-linecap="round" filter="url(#b2)"/>')
    return svg("cherry", d, "\n".join(b), "cherry with its stem"), {"kind": "circle", "radius": round(R / S, 3)}


def leaf_outline(cx, cy, length, width, ang_deg, teeth=9, base_frac=0.0):
    """Serrated mint leaf from its base at (cx, cy) pointing along ang; returns points."""
    a = math.radians(ang_deg)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    n = 120
    for side in (1, -1):
        rng = range(n + 1) if side == 1 else range(n, -1, -1)
        for i in rng:
            t = i / n
            half = width * (math.sin(math.pi * t ** 0.8) ** 0.9) * (1 - 0.1 * t)
            tooth = 1 + 0.07 * max(0.0, math.sin(teeth * 2 * math.pi * t)) * (t > 0.12) * (t < 0.95)
            u = length * t
            v = side * half * tooth
            pts.append((cx + u * ca - v * sa, cy + u * sa + v * ca))
    return pts


def leaf_parts(cx, cy, length, width, ang, gid, seed):
    out = leaf_outline(cx, cy, length, width, ang)
    a = math.radians(ang)
    ca, sa = math.cos(a), math.sin(a)

    def at(u, v):
        return (cx + u * ca - v * sa, cy + u * sa + v * ca)
    b = [f'<path d="{P(out)}" fill="url(#{gid})" stroke="#1d5a1c" stroke-opacity="0.75" stroke-width="2.5" stroke-linejoin="round"/>']
    veins = [f'<path d="{P([at(length * t, 0) for t in [i / 20 for i in range(21)]], False)}" fill="none" stroke="#c8f0a8" stroke-opacity="0.8" stroke-width="3"/>']
    for k in range(1, 6):
        t0 = 0.12 + k * 0.14
        for side in (1, -1):
            pts = [at(length * (t0 + 0.16 * s), side * width * 0.78 * s ** 0.8 * (1 - 0.3 * t0)) for s in [i / 10 for i in range(11)]]
            veins.append(f'<path d="{P(pts, False)}" fill="none" stroke="#a8e08a" stroke-opacity="0.6" stroke-width="1.8"/>')
    # quilted surface between the veins
    b.append('<g clip-path="url(#clip_' + gid + ')">' + "".join(veins) + "</g>")
    hi = [at(length * (0.25 + 0.45 * t), -width * 0.42 * math.sin(math.pi * t)) for t in [i / 16 for i in range(17)]]
    b.append(f'<path d="{P(hi, False)}" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="5" stroke-linecap="round"/>')
    clip = f'<clipPath id="clip_{gid}"><path d="{P(out)}"/></clipPath>'
    return out, b, clip


def mint_single():
    d = lgrad("ml", [(0, "#6fd05a", 1), (0.5, "#3aa23a", 1), (1, "#1f7a2e", 1)], 0, 0, 1, 1)
    out, b, clip = leaf_parts(22, 150, 224, 70, -14, "ml", 51)
    stalk = '<path d="M8,160 Q16,154 24,150" fill="none" stroke="#2f7a22" stroke-width="6" stroke-linecap="round"/>'
    return svg("mint", d + clip, stalk + "\n" + "\n".join(b), "mint leaf"), poly_collider(out)


def mint_sprig():
    d = (lgrad("m1", [(0, "#7ad866", 1), (0.5, "#3aa23a", 1), (1, "#1f7a2e", 1)], 0, 0, 1, 1) +
         lgrad("m2", [(0, "#5cc24e", 1), (1, "#1a6a28", 1)], 0, 0, 1, 1) +
         lgrad("m3", [(0, "#84e070", 1), (1, "#2a8a34", 1)], 0, 0, 1, 1))
    o1, b1, c1 = leaf_parts(124, 150, 126, 44, -96, "m1", 52)
    o2, b2, c2 = leaf_parts(122, 176, 118, 42, -160, "m2", 53)
    o3, b3, c3 = leaf_parts(134, 176, 118, 42, -20, "m3", 54)
    stem = ('<path d="M128,236 C126,210 126,190 126,150" fill="none" stroke="#2f7a22" stroke-width="9" stroke-linecap="round"/>'
            '<path d="M128,236 C126,210 126,190 126,150" fill="none" stroke="#8ad66a" stroke-width="2.5" stroke-linecap="round"/>')
    body = stem + "\n" + "\n".join(b2 + b3 + b1)
    return svg("mint", d + c1 + c2 + c3, body, "sprig of mint"), poly_collider(o1 + o2 + o3 + [(128, 236)])


def olive():
    rx, ry = 104, 74
    pts = [(C + rx * math.cos(2 * math.pi * i / 96), C + ry * math.sin(2 * math.pi * i / 96)) for i in range(96)]
    d = (rgrad("ol", [(0, "#c8dc5a", 1), (0.5, "#8eaa26", 1), (1, "#4e6410", 1)], 0.38, 0.35, 0.7) +
         rgrad("pim", [(0, "#ff6a4a", 1), (0.7, "#d8261a", 1), (1, "#8a0e08", 1)]) + blur("b2", 2.2) + blur("b5", 5))
    b = [f'<path d="{P(pts)}" fill="url(#ol)"/>',
         f'<path d="{P(pts)}" fill="none" stroke="#2e3c06" stroke-opacity="0.65" stroke-width="3"/>']
    # the stuffed end, with the red pepper inside
    b.append(f'<ellipse cx="{C + rx - 22:.1f}" cy="{C:.1f}" rx="20" ry="34" fill="#5a6e12"/>')
    b.append(f'<ellipse cx="{C + rx - 20:.1f}" cy="{C:.1f}" rx="15" ry="27" fill="url(#pim)"/>')
    b.append(f'<path d="M{C + rx - 26:.1f},{C - 18:.1f} Q{C + rx - 14:.1f},{C - 6:.1f} {C + rx - 24:.1f},{C + 10:.1f}" fill="none" stroke="#ffb0a0" stroke-opacity="0.7" stroke-width="2.5"/>')
    b.append(f'<ellipse cx="{C + rx - 22:.1f}" cy="{C:.1f}" rx="20" ry="34" fill="none" stroke="#2e3c06" stroke-opacity="0.6" stroke-width="2.5"/>')
    b.append('<ellipse cx="84" cy="96" rx="40" ry="16" fill="#fff" fill-opacity="0.55" transform="rotate(-12 84 96)" filter="url(#b5)"/>')
    b.append('<ellipse cx="74" cy="94" rx="12" ry="5" fill="#fff" fill-opacity="0.9" transform="rotate(-12 74 94)" filter="url(#b2)"/>')
    b.append(f'<path d="M70,186 Q128,206 188,184" fill="none" stroke="#e8f0a0" stroke-opacity="0.3" stroke-width="5" stroke-linecap="round" filter="url(#b2)"/>')
    return svg("olive", d, "\n".join(b), "green olive stuffed with pepper"), poly_collider(pts)


def berry_ball(cx, cy, r, gid, calyx=True):
    b = [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{gid})"/>',
         f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#bloom)"/>',
         f'<circle cx="{cx}" cy="{cy}" r="{r - 1.5}" fill="none" stroke="#0e1030" stroke-opacity="0.6" stroke-width="3"/>']
    if calyx:
        star = []
        for i in range(10):
            a = math.radians(-90 + 36 * i)
            rr = r * (0.26 if i % 2 == 0 else 0.12)
            star.append((cx + rr * math.cos(a), cy - r * 0.35 + rr * math.sin(a) * 0.7))
        b.append(f'<path d="{P(star)}" fill="#1a1838" stroke="#6a70a8" stroke-opacity="0.6" stroke-width="1.5"/>')
        b.append(f'<ellipse cx="{cx}" cy="{cy - r * 0.35:.1f}" rx="{r * 0.08:.1f}" ry="{r * 0.05:.1f}" fill="#3a3a60"/>')
    b.append(f'<ellipse cx="{cx - r * 0.4:.1f}" cy="{cy - r * 0.1:.1f}" rx="{r * 0.2:.1f}" ry="{r * 0.1:.1f}" fill="#fff" fill-opacity="0.5" '
             f'transform="rotate(-50 {cx - r * 0.4:.1f} {cy - r * 0.1:.1f})" filter="url(#b2)"/>')
    return b


def blueberries(cluster):
    d = (rgrad("bb", [(0, "#7a88d8", 1), (0.5, "#3c4896", 1), (1, "#161a48", 1)], 0.4, 0.38, 0.65) +
         rgrad("bloom", [(0, "#d8e0ff", 0.0), (0.7, "#c8d0f0", 0.18), (1, "#e0e6ff", 0.4)]) + blur("b2", 2))
    b = []
    if cluster:
        balls = [(84, 158, 62), (172, 160, 60), (128, 86, 60)]
        for x, y, r in balls:
            b += berry_ball(x, y, r, "bb")
        outline = [(x + r * math.cos(2 * math.pi * i / 40), y + r * math.sin(2 * math.pi * i / 40)) for x, y, r in balls for i in range(40)]
        return svg("blueberry", d, "\n".join(b), "three blueberries"), poly_collider(outline)
    b += berry_ball(C, C, 100, "bb")
    return svg("blueberry", d, "\n".join(b), "blueberry"), {"kind": "circle", "radius": round(100 / S, 3)}


def raspberry():
    rnd = random.Random(61)
    R = 100
    d = (rgrad("dr", [(0, "#ff7a98", 1), (0.5, "#d81e4a", 1), (1, "#7a0424", 1)], 0.4, 0.36, 0.62) +
         rgrad("rb", [(0, "#a0102e", 1), (1, "#4a0012", 1)]) + blur("b1", 0.7) + blur("b3", 3))
    outline = [(C + R * math.cos(2 * math.pi * i / 80), C + 2 + R * 1.04 * math.sin(2 * math.pi * i / 80)) for i in range(80)]
    b = [f'<path d="{P(outline)}" fill="url(#rb)"/>']
    cells = []
    n = 150
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(n):
        zz = 1 - (i + 0.5) / n * 2          # evenly spread over the whole ball
        rr = math.sqrt(1 - zz * zz)
        th = golden * i
        px, py, pz = rr * math.cos(th), zz, rr * math.sin(th)
        if pz < -0.05:
            continue                          # the far side is hidden
        x = C + R * 0.9 * px
        y = C + 2 + R * 0.94 * -py
        size = 16.5 + rnd.uniform(-1.5, 1.5)
        fx = math.sqrt(max(0.0, 1 - px * px))
        fy = math.sqrt(max(0.0, 1 - py * py))
        cells.append((pz, x, y, size * max(0.45, (pz + 0.15) ** 0.5 if fx > fy else fx ** 0.6),
                      size * max(0.45, (pz + 0.15) ** 0.5 if fy > fx else fy ** 0.6)))
    cells.sort()
    out = []
    for z, x, y, rx, ry in cells:
        out.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="url(#dr)" stroke="#5a0016" stroke-opacity="0.55" stroke-width="1.5"/>'
                   f'<ellipse cx="{x - rx * 0.3:.1f}" cy="{y - ry * 0.34:.1f}" rx="{rx * 0.24:.1f}" ry="{ry * 0.2:.1f}" fill="#fff" fill-opacity="{0.35 + 0.4 * z:.2f}"/>')
    b.append("".join(out))
    hairs = []
    for i in range(50):
        a = rnd.uniform(0, 2 * math.pi)
        rr = rnd.uniform(0, R * 0.9)
        x, y = C + rr * math.cos(a), C + rr * math.sin(a)
        t = rnd.uniform(0, 2 * math.pi)
        hairs.append(f'<path d="M{x:.1f},{y:.1f} l{4 * math.cos(t):.1f},{4 * math.sin(t):.1f}" stroke="#ffe0e8" stroke-opacity="0.55" stroke-width="0.9"/>')
    b.append("".join(hairs))
    b.append(f'<path d="{P(outline)}" fill="none" stroke="#3a000c" stroke-opacity="0.5" stroke-width="3"/>')
    b.append(f'<ellipse cx="{C - 36}" cy="{C - 40}" rx="30" ry="18" fill="#fff" fill-opacity="0.2" transform="rotate(-35 {C - 36} {C - 40})" filter="url(#b3)"/>')
    return svg("raspberry", d, "\n".join(b), "raspberry"), {"kind": "circle", "radius": round(R / S, 3)}


def pineapple():
    rnd = random.Random(71)
    apex = (C, 26)
    Rr, half = 210, 33
    arc = [(apex[0] + Rr * math.sin(math.radians(a)), apex[1] + Rr * math.cos(math.radians(a))) for a in range(half, -half - 1, -2)]
    outline = [apex] + arc
    inner_arc = [(apex[0] + (Rr - 26) * math.sin(math.radians(a)), apex[1] + (Rr - 26) * math.cos(math.radians(a))) for a in range(half - 1, -half, -2)]
    d = (rgrad("pf", [(0, "#fff6c0", 1), (0.35, "#ffe26a", 1), (1, "#f5b81e", 1)], 0.5, 0.1, 0.95) +
         lgrad("rind", [(0, "#9a6a1a", 1), (1, "#5a3a0c", 1)]) + blur("b1", 0.9) + blur("b3", 3) +
         f'<clipPath id="flesh"><path d="{P([apex] + inner_arc)}"/></clipPath>')
    b = [f'<path d="{P(outline)}" fill="url(#rind)"/>',
         f'<path d="{P([apex] + inner_arc)}" fill="url(#pf)"/>']
    fib = []
    for a in range(-half + 3, half - 2, 4):
        x2 = apex[0] + (Rr - 28) * math.sin(math.radians(a))
        y2 = apex[1] + (Rr - 28) * math.cos(math.radians(a))
        fib.append(f'<path d="M{apex[0]:.1f},{apex[1] + 40:.1f} L{x2:.1f},{y2:.1f}" stroke="#e8a010" stroke-opacity="0.35" stroke-width="2"/>')
    for i in range(70):
        a = math.radians(rnd.uniform(-half + 4, half - 4))
        rr = rnd.uniform(60, Rr - 34)
        x, y = apex[0] + rr * math.sin(a), apex[1] + rr * math.cos(a)
        fib.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="1.8" ry="6" fill="#fffbe0" fill-opacity="0.6" transform="rotate({-math.degrees(a):.0f} {x:.1f} {y:.1f})"/>')
    # the pale woody core at the tip and a row of eyes under the rind
    fib.append(f'<path d="M{apex[0] - 20:.1f},{apex[1] + 30:.1f} L{apex[0]:.1f},{apex[1]:.1f} L{apex[0] + 20:.1f},{apex[1] + 30:.1f} Q{apex[0]:.1f},{apex[1] + 66:.1f} {apex[0] - 20:.1f},{apex[1] + 30:.1f} Z" fill="#fff8dc" fill-opacity="0.9"/>')
    for a in range(-half + 5, half - 3, 9):
        x = apex[0] + (Rr - 40) * math.sin(math.radians(a))
        y = apex[1] + (Rr - 40) * math.cos(math.radians(a))
        fib.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="5" ry="3.5" fill="#c88a1a" fill-opacity="0.6"/>')
    b.append('<g clip-path="url(#flesh)">' + "".join(fib) + "</g>")
    # diamond scales of the rind
    sc = []
    for a in range(-half, half - 6, 7):
        p0 = (apex[0] + (Rr - 24) * math.sin(math.radians(a)), apex[1] + (Rr - 24) * math.cos(math.radians(a)))
        p1 = (apex[0] + (Rr - 2) * math.sin(math.radians(a + 3.5)), apex[1] + (Rr - 2) * math.cos(math.radians(a + 3.5)))
        p2 = (apex[0] + (Rr - 24) * math.sin(math.radians(a + 7)), apex[1] + (Rr - 24) * math.cos(math.radians(a + 7)))
        sc.append(f'<path d="{P([p0, p1, p2], False)}" fill="none" stroke="#2e1c04" stroke-opacity="0.6" stroke-width="2"/>')
        sc.append(f'<circle cx="{(p0[0] + p1[0] + p2[0]) / 3:.1f}" cy="{(p0[1] + p1[1] + p2[1]) / 3:.1f}" r="2.5" fill="#c8a040" fill-opacity="0.8"/>')
    b.append("".join(sc))
    b.append(f'<path d="{P(inner_arc, False)}" fill="none" stroke="#f0c850" stroke-opacity="0.8" stroke-width="2.5"/>')
    b.append(f'<path d="{P(outline)}" fill="none" stroke="#4a2e06" stroke-opacity="0.7" stroke-width="3" stroke-linejoin="round"/>')
    b.append(f'<path d="M{apex[0] - 8:.1f},{apex[1] + 30:.1f} L{apex[0] - 70:.1f},{apex[1] + 150:.1f}" stroke="#fff" stroke-opacity="0.45" stroke-width="4" stroke-linecap="round" filter="url(#b1)"/>')
    return svg("pineapple", d, "\n".join(b), "pineapple wedge"), poly_collider(outline)


def cinnamon():
    rnd = random.Random(81)
    x0, x1, y0, y1 = 14, 242, 94, 162
    h = y1 - y0
    d = (lgrad("cn", [(0, "#c07a44", 1), (0.25, "#9a5228", 1), (0.7, "#6e3414", 1), (1, "#4a200a", 1)]) +
         rgrad("end", [(0, "#5a2a10", 1), (0.7, "#8a4a22", 1), (1, "#b06a3a", 1)]) + blur("b1", 0.8))
    b = [f'<rect x="{x0 + 10}" y="{y0}" width="{x1 - x0 - 20}" height="{h}" rx="6" fill="url(#cn)"/>']
    lines = []
    for i in range(22):
        y = rnd.uniform(y0 + 4, y1 - 4)
        xa = rnd.uniform(x0 + 14, x1 - 80)
        xb = min(x1 - 14, xa + rnd.uniform(40, 140))
        lines.append(f'<path d="M{xa:.1f},{y:.1f} L{xb:.1f},{y + rnd.uniform(-1.5, 1.5):.1f}" stroke="{rnd.choice(["#3a1606", "#d8965a"])}" '
                     f'stroke-opacity="{rnd.uniform(0.2, 0.45):.2f}" stroke-width="{rnd.uniform(1, 2.2):.1f}" stroke-linecap="round"/>')
    b.append('<g filter="url(#b1)">' + "".join(lines) + "</g>")
    # the rolled seam along the top and the shine under it
    b.append(f'<path d="M{x0 + 14},{y0 + 16} L{x1 - 14},{y0 + 18}" stroke="#3a1606" stroke-opacity="0.6" stroke-width="3"/>')
    b.append(f'<path d="M{x0 + 16},{y0 + 8} L{x1 - 16},{y0 + 9}" stroke="#f0b880" stroke-opacity="0.55" stroke-width="3" stroke-linecap="round"/>')
    b.append(f'<rect x="{x0 + 10}" y="{y0}" width="{x1 - x0 - 20}" height="{h}" rx="6" fill="none" stroke="#2e1204" stroke-opacity="0.7" stroke-width="3"/>')
    # both ends: the curled bark
    for ex in (x0 + 12, x1 - 12):
        b.append(f'<ellipse cx="{ex}" cy="{(y0 + y1) / 2}" rx="12" ry="{h / 2}" fill="url(#end)" stroke="#2e1204" stroke-opacity="0.7" stroke-width="2.5"/>')
        sp = []
        for i in range(60):
            t = i / 59
            a = t * 4 * math.pi
            rr = (1 - t) * h / 2 * 0.9
            sp.append((ex + rr * 0.26 * math.cos(a), (y0 + y1) / 2 + rr * math.sin(a)))
        b.append(f'<path d="{P(sp, False)}" fill="none" stroke="#3a1606" stroke-opacity="0.75" stroke-width="2"/>')
    return svg("cinnamon", d, "\n".join(b), "cinnamon stick"), {"kind": "box", "width": round((x1 - x0) / S, 3), "height": round(h / S, 3)}


def marshmallow(pink):
    rnd = random.Random(91 + pink)
    if not pink:
        cx, top, bot, rx, ry = C, 62, 198, 84, 30
        fill0, fill1, fill2, edge = "#ffffff", "#f4f0f4", "#d8d0dc", "#9a8aa0"
    else:
        cx, top, bot, rx, ry = C, 70, 190, 90, 32
        fill0, fill1, fill2, edge = "#ffe6f0", "#ffc0d8", "#f08ab4", "#b0507a"
    side = ([(cx - rx, top)] + [(cx + rx * math.cos(math.radians(a)), bot + ry * math.sin(math.radians(a))) for a in range(180, -1, -5)] +
            [(cx + rx, top)])
    topface = [(cx + rx * math.cos(2 * math.pi * i / 72), top + ry * math.sin(2 * math.pi * i / 72)) for i in range(72)]
    outline = side + topface
    d = (lgrad("ms", [(0, fill1, 1), (0.3, fill0, 1), (0.75, fill1, 1), (1, fill2, 1)], 0, 0, 1, 0) +
         rgrad("mt", [(0, fill0, 1), (0.8, fill0, 1), (1, fill1, 1)]) + blur("b2", 2) + blur("b4", 4))
    b = [f'<path d="{P(side)}" fill="url(#ms)"/>',
         f'<path d="{P(topface)}" fill="url(#mt)"/>']
    dust = []
    for i in range(90):
        x = cx + rnd.uniform(-rx + 6, rx - 6)
        y = rnd.uniform(top - ry + 8, bot + ry * 0.6)
        dust.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rnd.uniform(0.6, 1.6):.1f}" fill="{rnd.choice([fill2, "#ffffff"])}" fill-opacity="0.55"/>')
    b.append("".join(dust))
    b.append(f'<path d="{P(topface)}" fill="none" stroke="{edge}" stroke-opacity="0.35" stroke-width="2.5"/>')
    b.append(f'<path d="{P(side)}" fill="none" stroke="{edge}" stroke-opacity="0.6" stroke-width="3" stroke-linejoin="round"/>')
    b.append(f'<ellipse cx="{cx - 30:.1f}" cy="{top - 6:.1f}" rx="34" ry="9" fill="#fff" fill-opacity="0.8" filter="url(#b4)"/>')
    b.append(f'<rect x="{cx - rx + 14:.1f}" y="{top + 24:.1f}" width="14" height="{bot - top - 20:.1f}" rx="7" fill="#fff" fill-opacity="0.6" filter="url(#b4)"/>')
    note = "pink marshmallow" if pink else "marshmallow"
    return svg("marshmallow", d, "\n".join(b), note), poly_collider(outline)


def build():
    out = []

    def add(name, res):
        s, coll = res
        out.append((name, s, coll))
    add("add_lemon_a", citrus_round("lemon", 11))
    add("add_lemon_b", citrus_half("lemon", 12))
    add("add_lime_a", citrus_round("lime", 13))
    add("add_lime_b", lime_wedge(14))
    add("add_orange_a", citrus_round("orange", 15))
    add("add_orange_b", citrus_half("orange", 16))
    add("add_ice_a", ice_a())
    add("add_ice_b", ice_b())
    add("add_ice_c", ice_c())
    add("add_strawberry_a", strawberry_whole())
    add("add_strawberry_b", strawberry_half())
    add("add_cherry_a", cherry())
    add("add_mint_a", mint_single())
    add("add_mint_b", mint_sprig())
    add("add_olive_a", olive())
    add("add_blueberry_a", blueberries(True))
    add("add_blueberry_b", blueberries(False))
    add("add_raspberry_a", raspberry())
    add("add_pineapple_a", pineapple())
    add("add_cinnamon_a", cinnamon())
    add("add_marshmallow_a", marshmallow(False))
    add("add_marshmallow_b", marshmallow(True))
    return out
