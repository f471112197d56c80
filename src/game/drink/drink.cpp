/*
 * Turns a rectangular vessel with the device's gravity and keeps a level liquid surface inside it.
 * Starting up adds the wave and the audio sources, then links four corner marks into a ring that
 * later steps read. Frames handle what is sensed and heard: the shake filter, the slosh and the
 * mute switch. Fixed steps handle the shape: refit the view, turn the root, then place the surface
 * from the turned corners. Both read relativeSpace, the filled share of the vessel, from which the
 * area in space is worked out anew each fixed step.
 */
#include "game/drink/drink.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text.h"
#include "game/ads/ad_controller.h"
#include "game/audio/sound_controller.h"
#include "game/drink/drink_math.h"
#include "game/drink/surface_wave.h"
#include "game/drink/thing.h"
#include "game/drink/drink_hud.h"
#include "game/wallet/wallet.h"

namespace {

// Without an input device gravity points straight down, so the tilt target is 0 and the drink
// stands upright.
eng::Vec3 reading(const eng::Engine& engine) {
    const eng::Input* in = engine.input();
    return in ? in->acceleration() : eng::Vec3{0.f, -1.f, 0.f};
}

}  // namespace

void Drink::onStart() {
    if (waterline) wave_ = waterline->addComponent<SurfaceWave>();
    // Things float on the waving surface, not only on its level.
    if (auto* fluid = object().getComponent<eng::FluidVolume>(); fluid && wave_) fluid->setSurfaceRelief(wave_);
    InitSounds();
    InitCorners();
    const float inLength = inSound ? inSound->length() : 0.f;
    // Spreads a share of 0.8 over the length of the pouring sound: a 2 s clip gives 0.4 a second.
    // No clip gives 0, not a division by zero.
    fillRate = inLength > 0.f ? 0.8f / inLength : 0.f;
    outflowRate = 0.5f;
    relativeSpace = 0.f;
    space = 0.f;
    isFilling = false;
    isEmpty = false;
    Fill();
    lowPassFilterFactor = accelerometerUpdateInterval / lowPassKernelWidthInSeconds;
    // Squared in place, 2 to 4, because shakeStep compares squared lengths; a second run would
    // square it again.
    shakeDetectionThreshold *= shakeDetectionThreshold;
    lowPassValue = reading(engine());
}

void Drink::onFrame() {
    UpdateShaking();
    Filling();
    UpdateSlosh();
    UpdateSrc();
}

void Drink::onFixedStep() {
    RefitViewIfChanged();
    // Must follow the refit, which may change maxSpace, and precede UpdateLiquid, which reads
    // space. A share of 0.5 in an area of 60 gives 30.
    space = relativeSpace * maxSpace;
    UpdateAcceleration();
    UpdateLiquid();
}

// ------------------------------------------------------------------ sounds

void Drink::InitSounds() {
    eng::SceneObject& root = object();
    inAudioSource = root.addComponent<eng::AudioSource>();
    inAudioSource->setPlayOnAwake(false);
    inAudioSource->setClip(inSound);
    outAudioSource = root.addComponent<eng::AudioSource>();
    outAudioSource->setPlayOnAwake(false);
    outAudioSource->setLoop(true);
    outAudioSource->setClip(outSound);
    shakeAudioSource = root.addComponent<eng::AudioSource>();
    shakeAudioSource->setPlayOnAwake(false);
    shakeAudioSource->setClip(shakeSound ? shakeSound : bubblesSound);
    sloshAudioSource = root.addComponent<eng::AudioSource>();
    sloshAudioSource->setPlayOnAwake(false);
    sloshAudioSource->setClip(sloshSound);
}

void Drink::UpdateSlosh() {
    // Once a strong wave rises, not again until it has calmed down: one slosh a jolt, never one
    // a frame; louder for a stronger wave.
    if (!wave_ || !sloshAudioSource || !sloshSound) return;
    const float e = wave_->energy();
    if (e < kSloshRearm) sloshArmed_ = true;
    // A wave that peaks while the clip still plays stays armed, so it can sound once the clip
    // ends.
    if (!sloshArmed_ || e < kSloshEnergy || sloshAudioSource->isPlaying()) return;
    sloshArmed_ = false;
    // Energy 3 plays at 0.55, and full volume is reached at 30.
    sloshAudioSource->setVolume(std::clamp(0.5f + e / (20.f * kSloshEnergy), 0.5f, 1.f));
    sloshAudioSource->play();
}

void Drink::UpdateSrc() {
    SoundController* sc = SoundController::Instance(engine()).get();
    if (!sc) return;
    const bool mute = sc->isMute();
    for (eng::AudioSource* s : {inAudioSource, outAudioSource, shakeAudioSource, sloshAudioSource})
        if (s) s->setMute(mute);
}

// ------------------------------------------------------------------ vessel and surface

eng::Vec2 Drink::ScreenSize() const {
    return cam ? cam->screenSize() : eng::Vec2{};
}

float Drink::BannerHeight() const {
    const AdController* ads = AdController::Instance(engine()).get();
    return ads ? static_cast<float>(ads->bannerHeightPx()) : 0.f;
}

void Drink::FitView() {
    // The drink's camera takes the main camera's scale and height, fitted to the part of the
    // screen the banner leaves, so that the vessel around its view is that part.
    eng::Camera* main = eng::Camera::main(engine());
    // Recorded before the early return: with no camera, a banner would otherwise look like a
    // change at every fixed step.
    fittedScreen_ = ScreenSize();
    fittedBanner_ = BannerHeight();
    if (!cam) return;
    const float mainOrtho = main ? main->orthographicSize : cam->orthographicSize;
    const float mainY = main ? main->object().position().y : 0.f;
    // With a 1920 px high screen, a main size of 5 and a 192 px banner, a unit is 192 px. Banner
    // and two 0.6 unit margins leave 1497.6 px, so the size becomes 3.9.
    const drink_math::ViewFit f = drink_math::fitGameView(fittedScreen_, fittedBanner_, mainOrtho, mainY);
    cam->viewport = {f.x, f.y, f.w, f.h};
    cam->orthographicSize = f.orthographicSize;
    const eng::Vec3 lp = cam->object().localPosition();
    cam->object().setLocalPosition({0.f, f.cameraY, lp.z});
}

void Drink::LayOutVessel() {
    // The marks are laid out in the drink's own frame: at start the root is unturned, so these
    // are their world positions; a later fit lays them out the same way, turned with the root.
    const eng::Vec3 root = object().position();
    const float o = cam ? cam->orthographicSize : 5.f;
    const float r = cam ? cam->aspect() : 0.5625f;
    const float cy = root.y + (cam ? cam->object().localPosition().y : 0.f);
    const float z = waterline ? waterline->position().z : root.z;
    const drink_math::VesselLayout v = drink_math::layoutVessel(o, r, cy, z);
    // Calls through the mark unchecked, so all four corner marks must be set before the drink
    // starts.
    auto place = [&root](eng::SceneObject* mark, eng::Vec3 at) { mark->setLocalPosition(at - root); };
    place(pointLeftBottom, v.leftBottom);
    place(pointRightBottom, v.rightBottom);
    place(pointRightTop, v.rightTop);
    place(pointLeftTop, v.leftTop);
    width = v.width;
    height = v.height;
    maxSpace = v.maxSpace;
    ++layouts_;
}

void Drink::InitCorners() {
    FitView();
    LayOutVessel();
    // Corners hold the mark objects, not copies of their positions, so a later layout or turn
    // needs no new ring.
    ring_ = {CornerPoint(pointLeftBottom), CornerPoint(pointRightBottom), CornerPoint(pointRightTop),
             CornerPoint(pointLeftTop)};
    for (int i = 0; i < 4; ++i) {
        points[static_cast<size_t>(i)] = &ring_[static_cast<size_t>(i)];
        ring_[static_cast<size_t>(i)].left = &ring_[static_cast<size_t>((i + 3) % 4)];
        ring_[static_cast<size_t>(i)].right = &ring_[static_cast<size_t>((i + 1) % 4)];
    }
}

void Drink::RefitViewIfChanged() {
    // A banner that loads, fails or is removed, or a new window size, changes the game view: the
    // vessel follows it, holding the same share of liquid.
    if (!points[0] || (ScreenSize() == fittedScreen_ && BannerHeight() == fittedBanner_)) return;
    FitView();
    LayOutVessel();
}

void Drink::UpdateLiquid() {
    if (!points[0]) return;
    // Lowest corner first; a tie keeps the one that comes first in ring order.
    int k = 0;
    for (int i = 0; i < 4; ++i)
        if (points[static_cast<size_t>(i)]->point->position().y < points[static_cast<size_t>(k)]->point->position().y) k = i;
    CornerPoint* p0 = points[static_cast<size_t>(k)];
    // Both branches end at the corner opposite the lowest. Upright, the two floor corners tie and
    // lower left wins; its right neighbour, lower right, comes second, then upper left, then upper
    // right.
    CornerPoint* L = p0->left;
    CornerPoint* R = p0->right;
    std::array<eng::Vec3, 4> seq;
    if (L->point->position().y < R->point->position().y)
        seq = {p0->point->position(), L->point->position(), R->point->position(), R->right->point->position()};
    else
        seq = {p0->point->position(), R->point->position(), L->point->position(), L->left->point->position()};
    UpdateLiquid(seq);

    // Enabled only after the surface has been placed, so a picture that starts disabled first
    // shows in the right spot.
    if (auto* sr = object().getComponent<eng::SpriteRenderer>(); sr && !sr->enabled()) sr->setEnabled(true);
    if (waterline)
        if (auto* wr = waterline->getComponent<eng::SpriteRenderer>(); wr && !wr->enabled()) wr->setEnabled(true);
}

void Drink::UpdateLiquid(const std::array<eng::Vec3, 4>& pointSeq) {
    if (!waterline) return;
    waterline->setPosition(drink_math::surfacePosition(pointSeq, space, maxSpace));
    waterline->setRotation(0.f);
    // Needs the waterline's new height. A surface at 4 between rim corners at 3 and 5 gives 0.5.
    bandwidth = drink_math::bandwidth(waterline->position().y, points[2]->point->position().y,
                                      points[3]->point->position().y);
    if (wave_) {
        std::array<eng::Vec3, 4> ring;
        for (size_t i = 0; i < 4; ++i) ring[i] = points[i]->point->position();
        const eng::Vec3 at = waterline->position();
        wave_->step(ring, at.x, at.y, angleVelocity, engine().time().fixedDeltaTime);
    }
}

// ------------------------------------------------------------------ motion

void Drink::UpdateShaking() {
    acceleration = reading(engine());
    // The filter first takes in 1/60 of the new reading, which shrinks the departure. From rest, a
    // sideways jump of 2.5 g leaves about 2.46 and counts as a shake; a jump of 2 g leaves 1.97
    // and does not.
    const drink_math::ShakeSample s =
        drink_math::shakeStep(acceleration, lowPassValue, lowPassFilterFactor, shakeDetectionThreshold);
    lowPassValue = s.lowPassValue;
    deltaAcceleration = s.deltaAcceleration;
    isShaked = s.isShaked;
    if (isShaked && wave_) wave_->shake(deltaAcceleration);
    // A shake can last several frames; the playing check keeps the clip from restarting in each of
    // them.
    if (isShaked && shakeAudioSource && !shakeAudioSource->isPlaying() && relativeSpace > 0.3f) shakeAudioSource->play();
}

void Drink::UpdateAcceleration() {
    const float target = drink_math::tiltTarget(reading(engine()));
    const float current = object().rotation();
    // Takes the shorter way round: from 170 towards -170 it aims at 190. The angleVelocity it
    // updates carries over to the next step and also feeds the wave.
    const float next = drink_math::smoothAngle(current, target, angleVelocity, engine().time().fixedDeltaTime);
    object().setRotation(next);
}
