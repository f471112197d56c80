// The drink in the glass: a flat body of liquid in a rectangular vessel that turns with the
// device, keeps a level surface, pours in on a shake, runs out over the rim and pays for an empty glass.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/drink/drink_math.h"

namespace eng {
class AudioSource;
class Camera;
class SceneObject;
}  // namespace eng
class SurfaceWave;

class Drink : public eng::Component {
public:
    /// One corner of the vessel in the ring (lower left, lower right, upper right, upper left).
    struct CornerPoint {
        explicit CornerPoint(eng::SceneObject* p) : point(p) {}
        eng::SceneObject* point;
        CornerPoint* left = nullptr;
        CornerPoint* right = nullptr;
    };
    /// One of the drink's own things: copied into the scene again at every pour while missing.
    /// The copy is made from the object template at `prefab`, placed where the thing lies in the
    /// drink's template.
    struct Things {
        std::string prefab;
        eng::Vec3 prefabPosition{};
        float prefabRotation = 0.f;
        eng::Ref<eng::SceneObject> thing;
    };

    // --- set in the template
    eng::SceneObject* LeftBordToCreate = nullptr;
    eng::SceneObject* RightBordToCreate = nullptr;
    eng::SceneObject* waterline = nullptr;
    eng::Camera* cam = nullptr;
    eng::SceneObject* pointLeftBottom = nullptr;
    eng::SceneObject* pointRightBottom = nullptr;
    eng::SceneObject* pointRightTop = nullptr;
    eng::SceneObject* pointLeftTop = nullptr;
    eng::ClipPtr inSound;
    eng::ClipPtr outSound;
    eng::ClipPtr bubblesSound;
    eng::ClipPtr shakeSound;
    eng::ClipPtr sloshSound;  // the liquid swinging after a jolt (ours: the issue of waves)
    eng::ClipPtr thingsSound;
    std::vector<Things> things;

    // --- state
    std::array<CornerPoint*, 4> points{};
    float width = 0.f;
    float height = 0.f;
    float maxSpace = 0.f;
    float space = 0.f;
    float relativeSpace = 0.f;
    bool isFilling = false;
    float fillRate = 0.f;
    float bandwidth = 0.f;
    float outflowRate = 0.f;
    bool isEmpty = false;
    eng::AudioSource* inAudioSource = nullptr;
    eng::AudioSource* outAudioSource = nullptr;
    eng::AudioSource* shakeAudioSource = nullptr;
    eng::AudioSource* sloshAudioSource = nullptr;
    float timer = 0.f;
    float angleVelocity = 0.f;
    float lowPassFilterFactor = 0.f;
    eng::Vec3 lowPassValue{};
    eng::Vec3 acceleration{};
    eng::Vec3 deltaAcceleration{};
    bool isShaked = false;
    bool addedScores = false;
    bool isC_thing = false;

    /// The waves on the surface (on the waterline), made at start; none without a waterline.
    SurfaceWave* wave() const { return wave_; }
    /// Wave energy above which the slosh sounds, and below which it may sound again.
    static constexpr float kSloshEnergy = 3.f;
    static constexpr float kSloshRearm = 1.f;

    /// Copies the game's mute switch onto the drink's three sources.
    void UpdateSrc();
    /// How many times the vessel has been laid out (once at start, again whenever the game view
    /// changed): what depends on its shape rebuilds when this moves.
    int layouts() const { return layouts_; }

protected:
    void onStart() override;
    void onFrame() override;
    void onFixedStep() override;

private:
    void InitSounds();
    void InitCorners();
    void FitView();
    void LayOutVessel();
    void RefitViewIfChanged();
    eng::Vec2 ScreenSize() const;
    float BannerHeight() const;
    void Fill();
    void Filling();
    void CheckThings();
    void UpdateShaking();
    void UpdateAcceleration();
    void UpdateLiquid();
    void UpdateLiquid(const std::array<eng::Vec3, 4>& pointSeq);

    float accelerometerUpdateInterval = 1.0f / 60.0f;
    float lowPassKernelWidthInSeconds = 1.0f;
    float shakeDetectionThreshold = drink_math::kShakeDetectionThreshold;
    std::array<CornerPoint, 4> ring_{CornerPoint(nullptr), CornerPoint(nullptr), CornerPoint(nullptr),
                                     CornerPoint(nullptr)};
    eng::Vec2 fittedScreen_{};  // the screen and banner the view was last fitted to
    float fittedBanner_ = 0.f;
    int layouts_ = 0;
    SurfaceWave* wave_ = nullptr;
    bool sloshArmed_ = true;  // the wave has been calm since the slosh last sounded
    void UpdateSlosh();
    bool thingFalseLogged_ = false;  // "thing false" was written in this stay in the empty state
};
