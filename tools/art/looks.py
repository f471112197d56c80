"""What each glass looks like apart from its shape: tint, rim, decoration.

The close-up the game shows and the shop's icon of the whole glass both take their look from
here, so a player links the button to the picture: the same glass colour, the same rim, the same
print or cut on the front.

  deco       decorations drawn on the glass (see glassart.draw_decorations)
  tint       colour of the glass itself; with wash > 0 the drink seen through it takes it on
  wash       opacity of that tint over the drink (0 for clear glass)
  part_tint  colour of a stem and foot
  base_tint  colour of a thick base
  rim        kind of rim band (gold, silver, red, pewter, dots, salt, sugar)
"""

LOOK = {
    "pint glass": dict(deco=["pourline"]),
    "nonic pint": dict(deco=["bulge"]),
    "dimpled beer mug": dict(deco=["dimples"]),
    "pewter tankard": dict(deco=["facets"], rim="pewter"),
    "old fashioned": dict(deco=["cut"]),
    "highball": dict(deco=["ribs"], rim="red"),
    "collins": dict(deco=["tintbase"], tint="#3a6cf0", wash=0.22, base_tint="#2a5fd6"),
    "red wine glass": dict(deco=["grapes"]),
    "white wine glass": dict(tint="#4fb85a", wash=0.26, part_tint="#3f9a4a"),
    "champagne flute": dict(deco=["fizzline"], rim="gold"),
    "champagne coupe": dict(deco=["etch"], rim="gold"),
    "martini glass": dict(rim="silver"),
    "margarita glass": dict(part_tint="#5fbf4a", rim="salt"),
    "hurricane glass": dict(deco=["palm"], part_tint="#d9912a"),
    "brandy snifter": dict(deco=["panelcut"], tint="#f2c27a", wash=0.1),
    "goblet": dict(tint="#ff8fa8", wash=0.24, part_tint="#b01a2e", rim="gold"),
    "wide shot glass": dict(deco=["facets"]),
    "mason jar": dict(deco=["threads", "emboss"], tint="#c6fff0", wash=0.08),
    "glass tea cup": dict(rim="gold"),
    "double-walled coffee mug": dict(deco=["doublewall"]),
    "milk glass": dict(rim="dots"),
    "tulip glass": dict(deco=["crest"], part_tint="#3a3640"),
    "sugar-rimmed cocktail glass": dict(rim="sugar"),
}


def apply(name, deco, tint, part_tint, base_tint, rim):
    """The look of the glass called name, on top of what its shape builder gave (extra deco such as
    a tankard's pewter base, a rim's height)."""
    look = LOOK.get(name, {})
    deco = set(deco) | set(look.get("deco", ()))
    tint = look.get("tint", tint)
    part_tint = look.get("part_tint", part_tint)
    base_tint = look.get("base_tint", base_tint)
    rim = dict(rim or {})
    if "rim" in look:
        rim["kind"] = look["rim"]
    return deco, tint, part_tint, base_tint, rim, look.get("wash", 0.0)
