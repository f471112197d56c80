"""The out-of-focus bar behind every glass picture: the same room for every glass."""
import random

from geom import W, H

COUNTER_Y = 1400


def defs():
    return f"""
    <linearGradient id="bdWall" x1="0" y1="0" x2="0" y2="{COUNTER_Y}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#170c07"/>
      <stop offset="0.35" stop-color="#24130b"/>
      <stop offset="0.75" stop-color="#341c10"/>
      <stop offset="1" stop-color="#2a160c"/>
    </linearGradient>
    <linearGradient id="bdCounter" x1="0" y1="{COUNTER_Y}" x2="0" y2="{H}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#6a3d22"/>
      <stop offset="0.06" stop-color="#4a2814"/>
      <stop offset="0.45" stop-color="#2e170a"/>
      <stop offset="1" stop-color="#160a04"/>
    </linearGradient>
    <linearGradient id="bdShelfGlow" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffb45a" stop-opacity="0"/>
      <stop offset="0.7" stop-color="#ffb45a" stop-opacity="0.55"/>
      <stop offset="1" stop-color="#ffd79a" stop-opacity="0.85"/>
    </linearGradient>
    <radialGradient id="bdLamp" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#ffe2a8" stop-opacity="0.7"/>
      <stop offset="0.3" stop-color="#ffb260" stop-opacity="0.3"/>
      <stop offset="1" stop-color="#ff9a40" stop-opacity="0"/>
    </radialGradient>
    <radialGradient id="bdVig" cx="540" cy="860" r="1250" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#000000" stop-opacity="0"/>
      <stop offset="0.5" stop-color="#000000" stop-opacity="0.05"/>
      <stop offset="0.85" stop-color="#050201" stop-opacity="0.55"/>
      <stop offset="1" stop-color="#050201" stop-opacity="0.75"/>
    </radialGradient>
    <linearGradient id="bdBottleHi" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0"/>
      <stop offset="0.2" stop-color="#ffffff" stop-opacity="0.35"/>
      <stop offset="0.35" stop-color="#ffffff" stop-opacity="0"/>
      <stop offset="0.85" stop-color="#ffffff" stop-opacity="0.12"/>
      <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
    </linearGradient>
    <filter id="bdFar" x="-5%" y="-5%" width="110%" height="110%" filterUnits="objectBoundingBox">
      <feGaussianBlur stdDeviation="11"/>
    </filter>
    <filter id="bdGlow" x="-30%" y="-30%" width="160%" height="160%">
      <feGaussianBlur stdDeviation="30"/>
    </filter>
    <filter id="bdBokeh" x="-30%" y="-30%" width="160%" height="160%">
      <feGaussianBlur stdDeviation="2.5"/>
    </filter>
    <filter id="bdSoft" x="-20%" y="-200%" width="140%" height="500%">
      <feGaussianBlur stdDeviation="4"/>
    </filter>
    <filter id="bdShadow" x="-30%" y="-100%" width="160%" height="300%">
      <feGaussianBlur stdDeviation="16"/>
    </filter>
    <filter id="bdShadowTight" x="-30%" y="-100%" width="160%" height="300%">
      <feGaussianBlur stdDeviation="5"/>
    </filter>
"""


BOTTLE_COLOURS = ["#b8651e", "#8a4514", "#c98a3a", "#3a6a34", "#d8c08a", "#7e231c", "#a0541a",
                  "#e0b060", "#2e4f6a", "#5c2a12"]


def _bottles(rnd, shelf_y):
    out = []
    x = -30 + rnd.uniform(0, 40)
    while x < W + 30:
        w = rnd.uniform(58, 104)
        hb = rnd.uniform(120, 210)
        hs = rnd.uniform(30, 60)
        hn = rnd.uniform(40, 90)
        nw = w * rnd.uniform(0.24, 0.34)
        col = rnd.choice(BOTTLE_COLOURS)
        yb = shelf_y
        yt = yb - hb
        cxb = x + w / 2
        d = (f"M{x:.1f},{yb:.1f} L{x:.1f},{yt + 14:.1f} Q{x:.1f},{yt:.1f} {x + 14:.1f},{yt:.1f} "
             f"C{x + w * 0.2:.1f},{yt - hs * 0.6:.1f} {cxb - nw / 2:.1f},{yt - hs * 0.5:.1f} {cxb - nw / 2:.1f},{yt - hs:.1f} "
             f"L{cxb - nw / 2:.1f},{yt - hs - hn:.1f} L{cxb + nw / 2:.1f},{yt - hs - hn:.1f} "
             f"L{cxb + nw / 2:.1f},{yt - hs:.1f} C{cxb + nw / 2:.1f},{yt - hs * 0.5:.1f} {x + w * 0.8:.1f},{yt - hs * 0.6:.1f} {x + w - 14:.1f},{yt:.1f} "
             f"Q{x + w:.1f},{yt:.1f} {x + w:.1f},{yt + 14:.1f} L{x + w:.1f},{yb:.1f} Z")
        op = rnd.uniform(0.55, 0.9)
        out.append(f'<path d="{d}" fill="{col}" fill-opacity="{op:.2f}"/>')
        out.append(f'<path d="{d}" fill="url(#bdBottleHi)"/>')
        # the cap and a label catching the light
        out.append(f'<rect x="{cxb - nw / 2 - 3:.1f}" y="{yt - hs - hn - 16:.1f}" width="{nw + 6:.1f}" height="18" '
                   f'fill="#2a1a10" fill-opacity="0.8"/>')
        if rnd.random() < 0.7:
            lh = hb * rnd.uniform(0.3, 0.45)
            out.append(f'<rect x="{x + 6:.1f}" y="{yb - hb * 0.62:.1f}" width="{w - 12:.1f}" height="{lh:.1f}" '
                       f'fill="#f0dcb0" fill-opacity="{rnd.uniform(0.18, 0.4):.2f}"/>')
        x += w + rnd.uniform(6, 38)
    return out


def body(shadow=""):
    rnd = random.Random(20240611)
    parts = [f'<rect width="{W}" height="{COUNTER_Y + 20}" fill="url(#bdWall)"/>']
    # back bar: lit shelves with bottles standing against the glow
    far = []
    for sy in (330, 760, 1190):
        far.append(f'<rect x="-40" y="{sy - 250}" width="{W + 80}" height="250" fill="url(#bdShelfGlow)" opacity="0.55"/>')
        far.extend(_bottles(rnd, sy))
        far.append(f'<rect x="-40" y="{sy}" width="{W + 80}" height="26" fill="#2b170b"/>')
        far.append(f'<rect x="-40" y="{sy}" width="{W + 80}" height="5" fill="#e0a060" fill-opacity="0.6"/>')
        far.append(f'<rect x="-40" y="{sy + 26}" width="{W + 80}" height="60" fill="#0d0603" fill-opacity="0.5"/>')
    # a post of the back bar on each side
    far.append(f'<rect x="-40" y="0" width="90" height="{COUNTER_Y}" fill="#1a0d06" fill-opacity="0.85"/>')
    far.append(f'<rect x="1030" y="0" width="90" height="{COUNTER_Y}" fill="#1a0d06" fill-opacity="0.85"/>')
    parts.append('<g filter="url(#bdFar)">' + "".join(far) + "</g>")
    # hanging lamps and their glow
    parts.append(f'<ellipse cx="240" cy="40" rx="420" ry="300" fill="url(#bdLamp)"/>')
    parts.append(f'<ellipse cx="880" cy="110" rx="330" ry="250" fill="url(#bdLamp)" opacity="0.8"/>')
    parts.append('<g filter="url(#bdGlow)"><ellipse cx="240" cy="20" rx="90" ry="40" fill="#fff1cc" fill-opacity="0.9"/>'
                 '<ellipse cx="880" cy="95" rx="70" ry="32" fill="#fff1cc" fill-opacity="0.8"/></g>')
    # out-of-focus lights
    bok = []
    palette = ["#ffd39a", "#ffb060", "#ff8f45", "#fff0d2", "#ffc878"]
    spots = []
    for _ in range(46):
        x = rnd.uniform(-40, W + 40)
        y = rnd.uniform(-20, COUNTER_Y - 60)
        r = rnd.uniform(16, 72) * (0.7 + 0.5 * (1 - y / COUNTER_Y))
        c = rnd.choice(palette)
        op = rnd.uniform(0.10, 0.32)
        spots.append((x, y, r, c, op))
        bok.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="{c}" fill-opacity="{op:.2f}" '
                   f'stroke="{c}" stroke-opacity="{min(0.6, op * 1.6):.2f}" stroke-width="2.5"/>')
    parts.append('<g filter="url(#bdBokeh)">' + "".join(bok) + "</g>")
    # the counter the glass stands on
    parts.append(f'<rect x="0" y="{COUNTER_Y - 30}" width="{W}" height="40" fill="#0b0502" fill-opacity="0.8" filter="url(#bdSoft)"/>')
    parts.append(f'<rect x="0" y="{COUNTER_Y}" width="{W}" height="{H - COUNTER_Y}" fill="url(#bdCounter)"/>')
    parts.append(f'<rect x="0" y="{COUNTER_Y}" width="{W}" height="4" fill="#ffcf94" fill-opacity="0.45"/>')
    grain = []
    for i in range(26):
        x0 = rnd.uniform(-900, W + 900)
        op = rnd.uniform(0.05, 0.14)
        grain.append(f'<path d="M{540 + (x0 - 540) * 0.25:.1f},{COUNTER_Y} L{x0:.1f},{H}" stroke="#0a0402" '
                     f'stroke-opacity="{op:.2f}" stroke-width="{rnd.uniform(2, 7):.1f}" fill="none"/>')
    parts.append('<g filter="url(#bdBokeh)">' + "".join(grain) + "</g>")
    # the lights reflected in the varnish
    refl = []
    for x, y, r, c, op in spots:
        if y > 700 and rnd.random() < 0.8:
            ry = 40 + (y - 700) * 0.08
            refl.append(f'<ellipse cx="{x:.1f}" cy="{COUNTER_Y + 30 + (COUNTER_Y - y) * 0.08:.1f}" rx="{r * 0.8:.1f}" '
                        f'ry="{ry:.1f}" fill="{c}" fill-opacity="{op * 0.55:.2f}"/>')
    refl.append(f'<ellipse cx="260" cy="{COUNTER_Y + 120}" rx="260" ry="70" fill="#ffb868" fill-opacity="0.10"/>')
    refl.append(f'<ellipse cx="860" cy="{COUNTER_Y + 100}" rx="200" ry="55" fill="#ffb868" fill-opacity="0.08"/>')
    parts.append('<g filter="url(#bdGlow)">' + "".join(refl) + "</g>")
    parts.append(shadow)
    parts.append(f'<rect width="{W}" height="{H}" fill="url(#bdVig)"/>')
    return "\n".join(parts)
