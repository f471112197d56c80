/*
 * Times two kinds of work inside the calling process and returns the microseconds of each single
 * write or frame. Settings writes go in alternating blocks through the engine's store and through
 * a bare prepared SQLite statement, each with its own database under the scratch directory.
 * Physics frames run a Box2D world of floating bodies, where fixed steps read the liquid surface
 * that the constructor or the previous frame solved. Set-up and warm-up stay outside the timed
 * spans.
 */
#include "floors_inprocess.h"

#include <box2d/box2d.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/physics/fluid_geometry.h"
#include "engine/settings/settings_store.h"
#include "game/drink/drink_math.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The same table, the same pragmas and the same write as the store's, with nothing around it:
// one prepared upsert kept for every write.
class BareUpsert {
public:
    // The statement is finalized first, because sqlite3_close refuses to close a connection that
    // still has one. A failed open can leave a handle too, so db_ is tested on its own.
    ~BareUpsert() {
        if (upsert_) sqlite3_finalize(upsert_);
        if (db_) sqlite3_close(db_);
    }
    // Call once, and call setInt only after this returned true, as the statement exists only then.
    bool open(const std::string& path, std::string& error) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return fail(error);
        // With WAL and synchronous=NORMAL a commit appends to the log without a sync of its own;
        // syncs come at checkpoints. Both settings weigh heavily on the measured time.
        const char* setup =
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, text TEXT, num INTEGER)";
        if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(error);
        if (sqlite3_prepare_v2(db_,
                               "INSERT INTO entries(key, kind, text, num) VALUES(?1, ?2, NULL, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, text = excluded.text, num = excluded.num",
                               -1, &upsert_, nullptr) != SQLITE_OK)
            return fail(error);
        return true;
    }
    // No transaction is opened around it, so each call commits by itself and its time includes
    // that commit.
    bool setInt(const std::string& key, int64_t value) {
        // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so key must stay alive
        // until the step is done. The next call binds afresh before it steps.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, 1);
        sqlite3_bind_int64(upsert_, 3, value);
        const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
        // Runs after a failed step as well; a statement that has not been reset rejects new
        // bindings.
        sqlite3_reset(upsert_);
        return ok;
    }

private:
    bool fail(std::string& error) {
        error = std::string("bare SQLite: ") + (db_ ? sqlite3_errmsg(db_) : "cannot open");
        return false;
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace

// block must be above zero or the loop makes no progress. On an error the times gathered so far
// are returned together with the message.
WriteTimes timeSettingsWrites(const std::string& scratchDir, int writes, int block) {
    WriteTimes out;
    namespace fs = std::filesystem;
    const fs::path storeDir = fs::path(scratchDir) / "store", bareDir = fs::path(scratchDir) / "bare";
    std::error_code ec;
    fs::create_directories(storeDir, ec);
    fs::create_directories(bareDir, ec);
    std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::open(storeDir.string());
    if (!store || !store->isPersistent()) {
        out.error = "the settings store could not open a database in " + storeDir.string();
        return out;
    }
    BareUpsert bare;
    if (!bare.open((bareDir / "settings.db").string(), out.error)) return out;
    // What the game writes: an unlock flag or the mute state, a few keys in turn.
    const std::string keys[] = {"ItemLock_1", "ItemLock_2", "mute_sound", "glass_3_itsglassCall"};
    out.store.reserve(static_cast<size_t>(writes));
    out.bare.reserve(static_cast<size_t>(writes));
    // Alternating blocks spread a slow change in the machine's load over both sides. With 10
    // writes and a block of 4 the blocks are 4, 4 and 2.
    for (int done = 0; done < writes; done += block) {
        const int n = std::min(block, writes - done);
        for (int i = 0; i < n; ++i) {
            const int64_t v = done + i;
            const auto t0 = Clock::now();
            store->setInt(keys[v % 4], v);
            out.store.push_back(microsSince(t0));
        }
        for (int i = 0; i < n; ++i) {
            // The same running number as in the store's block, so both sides write identical keys
            // and values. Write 5, for example, puts 5 under keys[1].
            const int64_t v = done + i;
            const auto t0 = Clock::now();
            if (!bare.setInt(keys[v % 4], v)) {
                out.error = "bare SQLite: a write failed";
                return out;
            }
            // The elapsed time is taken before push_back runs, so the append is not part of it.
            out.bare.push_back(microsSince(t0));
        }
    }
    return out;
}

namespace {

constexpr float kStep = 0.02f;
constexpr float kFrame = 1.f / 60.f;
constexpr float kDensity = 10.f, kLinearDrag = 2.5f, kAngularDrag = 4.f;

// The drink's vessel around a view of orthographic size 5 at 9:16, walled on three sides, the
// liquid's surface solved every frame from its fill, and the things pushed up by the part of them
// below that surface: the same geometry functions the engine's buoyancy uses.
struct BarePhysics {
    b2World world{b2Vec2(0.f, -9.81f)};
    std::vector<b2Body*> things;
    std::array<eng::Vec3, 4> ring{};
    float maxSpace = 0.f;
    float space = 0.f;
    float surfaceY = 0.f;
    // Simulated time not yet stepped, less than one kStep between frames.
    float accumulator = 0.f;

    // The order matters: solveSurface needs ring, space and maxSpace, and the bodies are placed
    // relative to the surfaceY it sets.
    explicit BarePhysics(int count) {
        const drink_math::VesselLayout v = drink_math::layoutVessel(5.f, 9.f / 16.f, 0.f, 0.f);
        ring = v.ring();
        maxSpace = v.maxSpace;
        space = 0.8f * maxSpace;
        b2BodyDef wallDef;
        b2Body* walls = world.CreateBody(&wallDef);
        // Box2D's chains are one-sided, solid to the right of their direction: round from the
        // right rim down and over to the left one, so the inside is what they hold.
        const b2Vec2 chain[4] = {{v.rightTop.x, v.rightTop.y}, {v.rightBottom.x, v.rightBottom.y},
                                 {v.leftBottom.x, v.leftBottom.y}, {v.leftTop.x, v.leftTop.y}};
        b2ChainShape wallShape;
        wallShape.CreateChain(chain, 4, chain[0], chain[3]);
        walls->CreateFixture(&wallShape, 0.f);
        solveSurface();
        for (int i = 0; i < count; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // Six to a row, rows 1.2 apart. Body 7 is column 1 of row 1: x = -1.35, y = surfaceY +
            // 1.7.
            def.position.Set(-2.25f + 0.9f * static_cast<float>(i % 6), surfaceY + 0.5f + 1.2f * static_cast<float>(i / 6));
            b2Body* b = world.CreateBody(&def);
            float area;
            if (i % 2 == 0) {
                b2CircleShape c;
                c.m_radius = 0.46f;
                area = 3.14159265f * c.m_radius * c.m_radius;
                b->CreateFixture(&c, 1.f);
            } else {
                b2PolygonShape p;
                p.SetAsBox(0.35f, 0.35f);
                area = 0.49f;
                b->CreateFixture(&p, 1.f);
            }
            b2MassData md;
            b->GetMassData(&md);
            // Density relative to the liquid rises with the index: body 0 has 0.6 and floats about
            // 60% immersed, body 20 matches the liquid, and later ones sink.
            const float mass = (0.6f + 0.02f * static_cast<float>(i)) * kDensity * area;
            // Inertia is scaled by new mass over old, so this must come before md.mass is
            // overwritten.
            md.I *= mass / md.mass;
            md.mass = mass;
            b->SetMassData(&md);
            things.push_back(b);
        }
    }

    void solveSurface() {
        const std::array<eng::Vec3, 4> seq = drink_math::orderedCorners(ring);
        surfaceY = drink_math::surfacePosition(seq, space, maxSpace).y;
    }

    // The part of a body below the surface, inside the vessel.
    eng::AreaCentroid wetPart(const b2Body& b, const eng::Vec2* region, int regionCount) const {
        eng::Vec2 shape[eng::kMaxClipVertices], wet[eng::kMaxClipVertices];
        float area = 0.f;
        eng::Vec2 moment{};
        const b2Transform& xf = b.GetTransform();
        for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
            int n = 0;
            if (f->GetType() == b2Shape::e_circle) {
                const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
                const b2Vec2 p = b2Mul(xf, c->m_p);
                eng::circlePolygon({p.x, p.y}, c->m_radius, shape);
                n = eng::kCircleSides;
            } else {
                const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
                n = p->m_count;
                for (int i = 0; i < n; ++i) {
                    const b2Vec2 q = b2Mul(xf, p->m_vertices[i]);
                    shape[i] = {q.x, q.y};
                }
            }
            const int m = eng::clipPolygon(shape, n, region, regionCount, wet, eng::kMaxClipVertices);
            const eng::AreaCentroid part = eng::polygonAreaCentroid(wet, m);
            area += part.area;
            moment += part.centroid * part.area;
        }
        eng::AreaCentroid out;
        if (area > 0.f) out = {area, moment / area};
        return out;
    }

    // Forces are gathered for all bodies first and used up by the single world step at the end.
    void fixedStep() {
        eng::Vec2 vessel[4], region[eng::kMaxClipVertices];
        for (int i = 0; i < 4; ++i) vessel[i] = {ring[static_cast<size_t>(i)].x, ring[static_cast<size_t>(i)].y};
        const int regionCount = eng::clipBelow(vessel, 4, surfaceY, region, eng::kMaxClipVertices);
        for (b2Body* b : things) {
            // Sleeping bodies are skipped, and the forces below pass false for waking, so a
            // settled body can stay asleep.
            if (!b->IsAwake()) continue;
            const eng::AreaCentroid part = wetPart(*b, region, regionCount);
            if (part.area <= 0.f) continue;
            const b2Vec2 at(part.centroid.x, part.centroid.y);
            // Lift equals the weight of the displaced liquid: a fully immersed 0.49 square gets
            // 9.81 * 10 * 0.49, about 48. Applied at the wet centroid rather than the centre of
            // mass, it also turns the body.
            b->ApplyForce(b2Vec2(0.f, 9.81f * kDensity * part.area), at, false);
            // The cap of 1 / kStep = 50 keeps drag from taking more than the whole velocity in one
            // step. At 2.5 it takes about 5%.
            const float rate = std::min(kLinearDrag, 1.f / kStep);
            b->ApplyForce(-rate * b->GetMass() * b->GetLinearVelocityFromWorldPoint(at), at, false);
            b->ApplyTorque(-std::min(kAngularDrag, 1.f / kStep) * b->GetInertia() * b->GetAngularVelocity(), false);
        }
        world.Step(kStep, 8, 3);
    }

    // A frame is shorter than a step, so the first frame takes none, and six frames hold about
    // five. Timed frames therefore differ in how much work they do.
    void frame() {
        accumulator += kFrame;
        while (accumulator >= kStep) {
            fixedStep();
            accumulator -= kStep;
        }
        solveSurface();
    }
};

}  // namespace

// between may be empty. It runs before the clock starts, so its cost is not counted, and it is not
// called during warm-up.
std::vector<double> timeBarePhysicsFrames(int count, int warmupFrames, int frames, const std::function<void()>& between) {
    BarePhysics p(count);
    for (int i = 0; i < warmupFrames; ++i) p.frame();
    std::vector<double> out;
    out.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        if (between) between();
        const auto t0 = Clock::now();
        p.frame();
        out.push_back(microsSince(t0));
    }
    return out;
}

}  // namespace bench
