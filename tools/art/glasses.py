"""The 23 glasses of the shop, by number."""
from geom import pchip, lines, round_bottom, join, offset
from glassart import Glass

FOOT_Y = 1790


def tumbler(name, cx, pts, t, yb=FOOT_Y, extra_outer=None, **kw):
    inner = pchip(pts)
    y1, r1 = inner[-1]
    R = r1 + t
    base = extra_outer or [(y1 + 2, R), (yb - 22, R - 1), (yb - 6, R - 6), (yb, R - 14)]
    outer = join(offset(inner, t), base)
    return Glass(name, cx, inner, outer, t, flat=(y1, yb), **kw)


def fillet_y(bowl_outer, r):
    """Height below the widest point where the bowl's outer radius has shrunk to r."""
    i = max(range(len(bowl_outer)), key=lambda j: bowl_outer[j][1])
    for y, rr in bowl_outer[i:]:
        if rr <= r:
            return y
    return bowl_outer[-1][0]


def stem_and_foot(bowl_outer, stem, foot_y0, foot_r, foot_y1=FOOT_Y, domed=False):
    """stem: (y, r) points below the bowl, the first given by its radius alone (y None): the stem
    starts where the bowl has narrowed to it, so the joint flows out of the bowl's outline."""
    rs = stem[-1][1]
    if stem[0][0] is None:
        stem = [(fillet_y(bowl_outer, stem[0][1]), stem[0][1])] + stem[1:]
    s = pchip(stem + [(foot_y0, rs)])
    if domed:
        f = pchip([(foot_y0, rs), (foot_y0 + 40, rs + 18), (foot_y1 - 60, foot_r * 0.55), (foot_y1 - 14, foot_r - 4),
                   (foot_y1 - 6, foot_r), (foot_y1, foot_r - 4)])
    else:
        f = pchip([(foot_y0, rs), (foot_y0 + 22, rs + 14), (foot_y1 - 24, foot_r * 0.62), (foot_y1 - 12, foot_r - 5),
                   (foot_y1 - 5, foot_r), (foot_y1, foot_r - 4)])
    return [(s, "stem"), (f, "foot")]


def stemmed(name, cx, bowl_pts, bottom_y, t, tb, rs, foot_y0, foot_r, stem=None, domed=False, **kw):
    upper = pchip(bowl_pts)
    yb0, rb0 = upper[-1]
    inner = join(upper, round_bottom(yb0, rb0, bottom_y))
    outer = join(offset(upper, t), round_bottom(yb0, rb0 + t, bottom_y + tb))
    st = stem or [(None, rs * 2.6), (bottom_y + tb + 50, rs * 1.15), (bottom_y + tb + 140, rs)]
    parts = stem_and_foot(outer, st, foot_y0, foot_r, domed=domed)
    return Glass(name, cx, inner, outer, t, parts=parts, **kw)


def build():
    G = []
    G.append(tumbler("pint glass", 540, [(240, 445), (900, 402), (1680, 354)], 16, seed=100))
    G.append(tumbler("nonic pint", 540, [(230, 424), (330, 447), (430, 462), (540, 451), (760, 420), (1690, 346)], 16, seed=101))
    G.append(tumbler("dimpled beer mug", 470, [(270, 362), (1660, 362)], 26, seed=102,
                     handle=dict(ya=430, yb=1420, ext=205, th=84, p=3.0)))
    G.append(tumbler("pewter tankard", 470, [(300, 352), (1650, 380)], 20, deco=["pewterbase"], seed=103,
                     rim=dict(h=72), handle=dict(ya=400, yb=1390, ext=190, th=66, p=3.4, metal=True)))
    G.append(tumbler("old fashioned", 540, [(480, 462), (1460, 440)], 22, seed=104))
    G.append(tumbler("highball", 540, [(230, 380), (1640, 368)], 15, rim=dict(h=24), seed=105))
    G.append(tumbler("collins", 540, [(200, 364), (1660, 358)], 14, seed=106))
    G.append(stemmed("red wine glass", 540, [(260, 335), (450, 402), (650, 448), (830, 463)], 1240, 10, 22, 20,
                     1700, 330, seed=107))
    G.append(stemmed("white wine glass", 540, [(240, 300), (480, 354), (760, 392)], 1180, 9, 20, 18, 1710, 300, seed=108))
    G.append(stemmed("champagne flute", 540, [(200, 325), (480, 348), (820, 330), (1130, 250)], 1400, 9, 22, 17,
                     1720, 300, rim=dict(h=18), seed=109))
    G.append(stemmed("champagne coupe", 540, [(500, 470), (540, 474)], 1010, 10, 26, 19, 1710, 330,
                     rim=dict(h=16), seed=110))
    # martini: a straight cone
    inner = pchip([(330, 482), (1130, 0)])
    outer = pchip([(330, 492), (1168, 0)])
    G.append(Glass("martini glass", 540, inner, outer, 10,
                   parts=stem_and_foot(outer, [(None, 46), (1190, 20), (1280, 18)], 1720, 310),
                   rim=dict(h=12), seed=111))
    inner = join(pchip([(380, 482), (440, 474), (560, 420), (700, 302), (790, 212), (830, 200)]),
                 pchip([(830, 200), (880, 212), (960, 222)]), round_bottom(960, 222, 1130))
    outer = join(pchip([(380, 494), (440, 486), (560, 432), (700, 314), (790, 224), (830, 212)]),
                 pchip([(830, 212), (880, 224), (960, 234)]), round_bottom(960, 234, 1155))
    G.append(Glass("margarita glass", 540, inner, outer, 12,
                   parts=stem_and_foot(outer, [(None, 50), (1210, 22), (1300, 20)], 1720, 320),
                   rim=dict(h=36), seed=112))
    inner = join(pchip([(250, 420), (330, 405), (520, 330), (760, 272), (1000, 330), (1200, 372), (1290, 362)]),
                 round_bottom(1290, 362, 1470))
    outer = join(pchip([(250, 432), (330, 417), (520, 342), (760, 284), (1000, 342), (1200, 384), (1290, 374)]),
                 round_bottom(1290, 374, 1500))
    G.append(Glass("hurricane glass", 540, inner, outer, 12,
                   parts=stem_and_foot(outer, [(None, 70), (1530, 36), (1580, 34)], 1640, 330, domed=True), seed=113))
    G.append(stemmed("brandy snifter", 540, [(380, 330), (520, 410), (700, 470), (880, 492)], 1380, 11, 24, 26,
                     1700, 340, seed=114))
    G.append(stemmed("goblet", 540, [(300, 420), (520, 440), (760, 420)], 1200, 20, 40, 40, 1700, 320,
                     stem=[(None, 92), (1280, 46), (1380, 40), (1430, 80), (1480, 42), (1560, 38)], rim=dict(h=40), seed=115))
    G.append(tumbler("wide shot glass", 540, [(560, 430), (1450, 386)], 32, seed=116))
    G.append(tumbler("mason jar", 540, [(300, 332), (400, 334), (470, 386), (540, 410), (1640, 410)], 16, seed=117))
    inner = pchip([(640, 405), (780, 398), (1080, 360), (1330, 270), (1490, 160)])
    outer = join(offset(inner, 14), [(1492, 176), (1540, 186), (1570, 182), (1580, 170)])
    saucer = pchip([(1510, 520), (1545, 482), (1585, 330), (1610, 282), (1640, 272)])
    G.append(Glass("glass tea cup", 470, inner, outer, 14, flat=(1490, 1580), parts=[(saucer, "saucer")],
                   rim=dict(h=14), handle=dict(ya=740, yb=1200, ext=175, th=46, p=2.2, gold=True, inset=20),
                   seed=118))
    inner = pchip([(300, 360), (900, 362), (1350, 352), (1470, 300), (1520, 200)])
    outer = join(pchip([(300, 404), (1400, 398), (1600, 380), (1700, 330), (1760, 250)]))
    G.append(Glass("double-walled coffee mug", 470, inner, outer, 44, flat=(1520, 1760),
                   handle=dict(ya=470, yb=1320, ext=190, th=72, p=2.4), seed=119))
    G.append(tumbler("milk glass", 540, [(260, 405), (1660, 352)], 18, rim=dict(h=56), seed=120))
    tulip = [(240, 384), (330, 350), (520, 326), (760, 392), (950, 446), (1110, 376), (1240, 206), (1320, 50), (1336, 0)]
    inner = pchip(tulip)
    outer = pchip([(y + (14 if i == len(tulip) - 1 else 0), r + (0 if i == len(tulip) - 1 else 11)) for i, (y, r) in enumerate(tulip)])
    G.append(Glass("tulip glass", 540, inner, outer, 10,
                   parts=stem_and_foot(outer, [(None, 44), (1390, 19), (1460, 18)], 1710, 320), seed=121))
    inner = pchip([(330, 470), (480, 440), (720, 330), (960, 180), (1080, 70), (1120, 0)])
    outer = pchip([(330, 481), (480, 452), (720, 344), (960, 196), (1090, 86), (1150, 0)])
    G.append(Glass("sugar-rimmed cocktail glass", 540, inner, outer, 11,
                   parts=stem_and_foot(outer, [(None, 52), (1180, 20), (1330, 18), (1400, 34), (1470, 18), (1540, 17)], 1720, 310),
                   rim=dict(h=38), seed=122))
    return G
