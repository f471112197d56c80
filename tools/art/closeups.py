"""The 23 glasses as the game shows them: close-ups whose see-through interior is the drink's view.

The drink's vessel fills the whole view, so each picture frames its glass so closely that the walls
run along the frame's sides, the inside bottom touches the frame's bottom edge and the rim lies on
the top edge (the rim's ellipse is centred on y = 0). What makes a glass itself is then what the
walls do on their way down (a pint's taper, a nonic's bulge, a wine bowl's curve, a martini's
cone), what is on the glass in front of the drink (dimples, cuts, ribs, threads, a handle turned
towards the viewer) and its rim (gold, salt, sugar, pewter).

Glasses with a bowl, a cone or a stem cannot frame the drink that way: the liquid lies in the
vessel's bottom corners, outside any bowl. Their close-ups (OUTLINED) show the whole glass as its
shop icon does, rim on the top edge and foot on the bottom one, drawn over the drink in outline and
translucent shading; the frame is see-through everywhere, only a light wash outside the bowl sets
it off, so the last sip shows in the corners at any tilt.

The interior's outline is written to data/glass_interiors.json: the game's vessel walls are made
from it, and a test checks it against the view.
"""
from geom import W, H, k_at, pchip, join, offset, round_bottom
from glassart import Glass

# Close-ups drawn as the whole glass in outline over a see-through frame (see above).
OUTLINED = {"red wine glass", "white wine glass", "champagne flute", "champagne coupe", "martini glass",
            "margarita glass", "hurricane glass", "brandy snifter", "goblet", "glass tea cup", "tulip glass",
            "sugar-rimmed cocktail glass"}

# The inside bottom reaches a little past the frame so no row of pixels shows below it.
BOTTOM = H + 2


def flat_floor(r1):
    """Height of a flat inside bottom of radius r1 whose near edge just reaches BOTTOM."""
    y = BOTTOM
    for _ in range(8):
        y = BOTTOM - k_at(y) * r1
    return y


def tumbler(name, pts, t, **kw):
    """Straight-sided glass; pts are (y, r) of the inside wall from the rim (y = 0) down, the last
    radius being the flat bottom's; its height is placed so the bottom touches the frame's edge."""
    r1 = pts[-1][1]
    y1 = flat_floor(r1)
    scale = y1 / pts[-1][0]
    inner = pchip([(y * scale, r) for y, r in pts])
    outer = join(offset(inner, t), [(y1 + 4, r1 + t), (y1 + 240, r1 + t - 2)])
    return Glass(name, 540, inner, outer, t, closeup=True, **kw)


def bowl(name, pts, t, power=1.0, **kw):
    """A bowl: pts run from the rim to where the bottom starts to round off; the round bottom
    (a quarter ellipse, fuller for power below 1) meets the axis at the frame's bottom edge."""
    upper = pchip(pts)
    yb0, rb0 = upper[-1]
    inner = join(upper, round_bottom(yb0, rb0, BOTTOM, n=64, power=power))
    outer = join(offset(upper, t), round_bottom(yb0, rb0 + t, BOTTOM + t * 2.2, n=64, power=power))
    return Glass(name, 540, inner, outer, t, closeup=True, **kw)


def build(whole=None):
    """The close-ups in glass-number order; `whole` is the shop's list of whole glasses (glasses.build()),
    from which the outlined ones are drawn."""
    G = _framing()
    if whole:
        by_name = {w.name: w for w in whole}
        G = [outlined(by_name[g.name]) if g.name in OUTLINED else g for g in G]
    return G


def _framing():
    G = []
    G.append(tumbler("pint glass", [(0, 534), (900, 512), (1857, 478)], 16, seed=100))
    G.append(tumbler("nonic pint", [(0, 525), (110, 533), (230, 538), (360, 532), (900, 508), (1857, 474)], 16, seed=101))
    G.append(tumbler("dimpled beer mug", [(0, 530), (1857, 526)], 26, seed=102,
                     handle=dict(front=True, x=300, ya=330, yb=1380, ext=190, th=96, p=3.0)))
    G.append(tumbler("pewter tankard", [(0, 524), (1857, 534)], 20, seed=103,
                     rim=dict(h=78),
                     handle=dict(front=True, x=330, ya=300, yb=1300, ext=170, th=70, p=3.4, metal=True)))
    G.append(tumbler("old fashioned", [(0, 536), (1857, 526)], 22, seed=104))
    G.append(tumbler("highball", [(0, 532), (1857, 524)], 15, rim=dict(h=30), seed=105))
    G.append(tumbler("collins", [(0, 533), (1857, 528)], 14, seed=106))
    G.append(bowl("red wine glass", [(0, 524), (300, 552), (700, 580), (1050, 572), (1300, 520)], 10, power=0.62,
                  seed=107))
    G.append(bowl("white wine glass", [(0, 526), (450, 540), (900, 536), (1250, 505)], 9, power=0.66, seed=108))
    G.append(bowl("champagne flute", [(0, 532), (500, 520), (1100, 478), (1450, 430)], 9, power=0.6,
                  rim=dict(h=22), seed=109))
    G.append(bowl("champagne coupe", [(0, 536), (300, 534), (700, 522)], 10, power=0.5,
                  rim=dict(h=20), seed=110))
    G.append(bowl("martini glass", [(0, 537), (1250, 372)], 10, power=0.4, rim=dict(h=14), seed=111))
    G.append(bowl("margarita glass", [(0, 536), (250, 528), (600, 470), (850, 440), (1000, 425), (1150, 424)], 12,
                  power=0.45, rim=dict(h=44), seed=112))
    G.append(bowl("hurricane glass", [(0, 522), (220, 508), (700, 428), (1150, 470), (1420, 470)], 12, power=0.6, seed=113))
    G.append(bowl("brandy snifter", [(0, 524), (350, 572), (800, 610), (1250, 585), (1400, 540)], 11, power=0.68,
                  seed=114))
    G.append(bowl("goblet", [(0, 522), (800, 522), (1250, 500)], 36, power=0.62,
                  rim=dict(h=44), seed=115))
    G.append(tumbler("wide shot glass", [(0, 536), (1857, 506)], 32, seed=116))
    G.append(tumbler("mason jar", [(0, 522), (90, 523), (170, 536), (1857, 536)], 16, seed=117))
    G.append(bowl("glass tea cup", [(0, 536), (600, 528), (1150, 486), (1450, 420)], 14, power=0.55,
                  rim=dict(h=16),
                  handle=dict(front=True, x=330, ya=520, yb=1250, ext=150, th=52, p=2.2, gold=True), seed=118))
    G.append(tumbler("double-walled coffee mug", [(0, 522), (1857, 522)], 44, seed=119,
                     handle=dict(front=True, x=300, ya=400, yb=1400, ext=180, th=80, p=2.4)))
    G.append(tumbler("milk glass", [(0, 534), (1857, 504)], 18, rim=dict(h=60), seed=120))
    G.append(bowl("tulip glass", [(0, 522), (220, 500), (700, 566), (1150, 560), (1420, 500)], 10, power=0.62, seed=121))
    G.append(bowl("sugar-rimmed cocktail glass", [(0, 537), (450, 488), (900, 418), (1250, 375)], 11, power=0.4,
                  rim=dict(h=42), seed=122))
    return G


def outlined(whole):
    """The whole glass `whole` (as the shop icon draws it) stretched over the frame: the rim's outer
    edge across the full width on the top edge, the lowest part (foot or saucer) on the bottom one."""
    y0 = whole.outer[0][0]
    x0, _, x1, y1 = whole.all_box()
    sx = (W / 2) / whole.outer[0][1]
    sy = BOTTOM / (y1 - y0)

    def prof(p):
        return [((y - y0) * sy, r * sx) for y, r in p]

    handle = None
    if whole.handle:
        h = dict(whole.handle)
        h.update(ya=(h["ya"] - y0) * sy, yb=(h["yb"] - y0) * sy, ext=h["ext"] * sx, th=h["th"] * sx,
                 inset=h.get("inset", 30) * sx)
        if "x" in h:
            h["x"] = h["x"] * sx
        handle = h
    flat = None if whole.flat is None else ((whole.flat[0] - y0) * sy, (whole.flat[1] - y0) * sy)
    g = Glass(whole.name, W / 2, prof(whole.inner), prof(whole.outer), whole.t * sx,
              parts=[(prof(p), kind) for p, kind in whole.parts], flat=flat, handle=handle,
              rim={k: (v * sy if k == "h" else v) for k, v in whole.rim.items() if k != "kind"},
              seed=whole.seed, closeup=True)
    g.outlined = True
    return g


def interior(g):
    """The inside wall as the drink's view sees it: fractions (u across, v down) of the frame from the
    left rim corner down, across the bottom and up to the right rim corner; only what lies within
    the frame's height (v >= 0) is kept, the rim corners are where the wall meets the top edge,
    and a wall that swells past the frame's sides is held at them. An outlined glass is see-through
    to the frame's edges, which are then its walls."""
    if getattr(g, "outlined", False):
        return [(0.0, 0.0), (0.0, 1.0), (1.0, 1.0), (1.0, 0.0)]
    left, right = g.outline
    pts = left + right
    out = []
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if y0 < 0 <= y1 or y1 < 0 <= y0:
            s = (0 - y0) / (y1 - y0)
            out.append((x0 + (x1 - x0) * s, 0.0))
        if y1 >= 0:
            out.append((x1, y1))
    # drop the near-duplicates the crossing may leave
    pruned = []
    for p in out:
        if not pruned or abs(p[0] - pruned[-1][0]) > 0.05 or abs(p[1] - pruned[-1][1]) > 0.05:
            pruned.append(p)
    # Where a bellied bowl swells past the frame the view's edge is the wall the player sees.
    return [(round(min(max(x, 0.0), W) / W, 5), round(y / H, 5)) for x, y in pruned]
