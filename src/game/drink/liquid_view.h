// How the liquid looks: a body below the surface shaded from the drink's top colour to its
// bottom colour, a head of foam or a bright meniscus at the surface, and bubbles that rise in
// world-up for fizzy drinks. It lives on the `waterline`, whose frame stays level in the world,
// and shows only while the waterline's own renderer is on. The body takes the material of the
// drink's own picture (its parent's sprite renderer), so a see-through material there lets
// what lies behind the drink show through the liquid while the surface band stays as it is.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class PolygonRenderer;
class SpriteRenderer;
}  // namespace eng
class SurfaceWave;
class SurfaceStrip;

class LiquidView : public eng::Component {
public:
    enum class Surface { Foam, Meniscus };

    eng::Color top{1.f, 1.f, 1.f, 1.f};
    eng::Color bottom{0.8f, 0.8f, 0.8f, 1.f};
    Surface surface = Surface::Meniscus;
    eng::Color surfaceColor{1.f, 1.f, 1.f, 1.f};
    float surfaceHeight = 0.15f;  // world units of the foam head or meniscus band
    bool fizzy = false;
    eng::Color bubbleColor{1.f, 1.f, 1.f, 0.7f};
    int drawLayer = 0;
    int sortingOrder = 0;

    /// How far below the surface the body reaches: the view's diagonal (about 11.5 units for a
    /// 9:16 view of orthographic size 5) and a margin, so no turn shows its lower edge. Larger
    /// costs fill rate for nothing.
    static constexpr float kDepth = 13.5f;
    /// Half the body's width: half the view's diagonal and a margin, for the same reason.
    static constexpr float kHalfWidth = 7.f;
    /// Points along the surface: the body's two edges and the wave's columns.
    static constexpr int kWaveXs = 48 + 3;
    /// Screen pixels over which the surface's edge fades out.
    static constexpr float kSoftEdgePixels = 1.5f;

protected:
    void onStart() override;
    void onFrame() override;

private:
    struct Bubble {
        eng::SpriteRenderer* renderer;
        float speed;
        float phase;
        float baseX;
    };
    struct Band {
        eng::SpriteRenderer* renderer;
        float x;           // its place along the level surface
        float h = 0.f;     // the wave's height there at this frame
        float slope = 0.f;  // and its slope (0 for the waterline's own piece, which is not turned)
    };
    void respawn(Bubble& b, bool anywhere);
    void setShown(bool on);
    void makeWaveParts();
    void followWave();

    SurfaceWave* wave_ = nullptr;                 // the drink's, on the same waterline
    SurfaceStrip* crest_ = nullptr;               // the liquid between the body's top and the wave
    SurfaceStrip* edge_ = nullptr;                // the soft edge along the surface, level or waving
    SurfaceStrip* waveBand_ = nullptr;            // the meniscus along the wave, while it waves
    std::vector<Band> bands_;                     // the surface band's pieces
    eng::Vec2 centrePivot_{};                     // the waterline's own piece's pivot, level
    eng::Vec2 levelBandSize_{};                   // and its size
    bool waving_ = false;                         // drawn with a wave at the last frame

    eng::SpriteRenderer* surfaceRenderer_ = nullptr;  // the waterline's own renderer
    eng::SpriteRenderer* picture_ = nullptr;          // the drink root's picture, whose material the body follows
    eng::PolygonRenderer* body_ = nullptr;
    eng::SpriteRenderer* grain_ = nullptr;
    std::vector<eng::Component*> parts_;              // switched together with it
    std::vector<Bubble> bubbles_;
    bool shown_ = true;
};
