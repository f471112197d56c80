// The inside wall of every glass picture, as the art tools measure it (data/glass_interiors.json):
// the one source of both what the picture leaves see-through and where the vessel's walls stand.
#pragma once

#include <memory>
#include <string>

#include "game/drink/vessel_walls.h"

namespace scenes {

/// Parses the file's text: {"glasses": {"<picture>": {"wall": [[u, v], ...]}, ...}}, u across the
/// frame from its left edge, v down from its top edge, both fractions. An entry whose wall is not
/// at least two points of finite numbers within the frame (and a little beyond) is reported (one
/// log line naming it) and left out; the walls of a glass without an entry are the view's edges.
VesselWalls::Outlines parseGlassInteriors(const std::string& text, const std::string& source);

/// The outlines of the data folder, read once.
std::shared_ptr<const VesselWalls::Outlines> glassInteriors();

}  // namespace scenes
