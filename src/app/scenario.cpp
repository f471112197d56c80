/*
 * Turns the text of a scenario into a list of typed steps ordered by time, and maps keys to their
 * scenario names and back. parseScenario walks each step object's members: the one action sets the
 * step's kind and fills the fields that kind uses, while modifiers are skipped in the walk and
 * read by the action they belong to or after the loop. The small readers at the top check type and
 * range before converting, so a bad value becomes an error message instead of an exception. The
 * first error ends the parse and no steps are returned. The session recorder writes key names
 * through keyName, so the table here serves both directions.
 */
#include "app/scenario.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/ads/test_ad_service.h"

namespace app {
namespace {

using nlohmann::json;

// Farther than any screen reaches, well inside a float: no coordinate converts to infinity.
constexpr double kMaxCoordinate = 1e7;

// The type test comes first because get<double>() throws on a value that is not a number.
bool finiteWithin(const json& j, double limit) {
    return j.is_number() && std::isfinite(j.get<double>()) && std::abs(j.get<double>()) <= limit;
}

// Takes exactly two numbers and leaves out untouched on failure: [540, 960] is read, while [540],
// [540, "960"] and [1e8, 0] are refused.
bool readPoint(const json& j, eng::Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !finiteWithin(j[0], kMaxCoordinate) || !finiteWithin(j[1], kMaxCoordinate))
        return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// A reading as a number, or one that JSON cannot hold, by name: what a faulty sensor delivers.
bool readReading(const json& j, float& out) {
    if (j.is_number()) {
        // A number is a finite reading in float's range; the faulty ones are named.
        if (!finiteWithin(j, 1e30)) return false;
        out = j.get<float>();
        return true;
    }
    if (!j.is_string()) return false;
    // get_ref throws on any other type, so the string test above has to come first.
    const std::string& t = j.get_ref<const std::string&>();
    if (t == "nan") out = std::numeric_limits<float>::quiet_NaN();
    else if (t == "inf") out = std::numeric_limits<float>::infinity();
    else if (t == "-inf") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
}

// In the order of eng::Key.
const char* const kKeys[] = {"Escape", "Back", "Space", "Left", "Right", "Up", "Down", "Return", "F", "Tab", "Shift"};
// A key's position in the table is its enum value, so a key added without a name stops the build.
// Only the count is checked: two names in the wrong order would still compile.
static_assert(std::size(kKeys) == static_cast<size_t>(eng::Key::Count));

// Accepts a number without a fraction, however it is written: 540 and 540.0 pass, 2.5 fails
// because the cast gives 2.
bool readWhole(const json& j, double lo, double hi, double& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    // The range test runs before the cast, since converting a double outside the range of long
    // long is undefined. Written as a negation, it also turns away NaN.
    if (!(v >= lo && v <= hi) || v != static_cast<double>(static_cast<long long>(v))) return false;
    out = v;
    return true;
}

}  // namespace

// A value past the table, Key::Count included, gives "Escape", so the result is never null.
const char* keyName(eng::Key key) {
    const auto i = static_cast<size_t>(key);
    return i < std::size(kKeys) ? kKeys[i] : "Escape";
}

// The match is exact, including case. "Shift+Tab" is not in the table and gives nullopt;
// parseScenario accepts it separately.
std::optional<eng::Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kKeys); ++i)
        if (name == kKeys[i]) return static_cast<eng::Key>(i);
    return std::nullopt;
}

std::optional<std::vector<ScenarioStep>> parseScenario(const std::string& text, std::string& error) {
    // With exceptions switched off, malformed text comes back as a discarded value, which has to
    // be tested before anything else is asked of doc.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "scenario: not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_array()) {
        error = "scenario: the document must be a JSON array of steps";
        return std::nullopt;
    }
    std::vector<ScenarioStep> steps;
    // i counts from 0 in the document's own order. Sorting waits until after the loop, so the
    // number in a message points at the step as written.
    for (size_t i = 0; i < doc.size(); ++i) {
        const json& s = doc[i];
        auto fail = [&](const std::string& why) {
            error = "scenario step " + std::to_string(i) + ": " + why;
            return std::nullopt;
        };
        if (!s.is_object()) return fail("must be an object");
        // contains() must come before s["at"]: on a const object, operator[] with a missing key is
        // undefined behaviour. The same order is kept for the other optional members below.
        if (!s.contains("at") || !s["at"].is_number() || !std::isfinite(s["at"].get<double>()) || s["at"].get<double>() < 0)
            return fail("needs \"at\": seconds of game clock, finite and not negative");
        ScenarioStep st;
        st.at = s["at"].get<double>();
        // Counts every member that is neither "at" nor a modifier; the check after the loop wants
        // exactly 1.
        int actions = 0;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            const json& v = it.value();
            if (k == "at") continue;
            // Modifiers, checked with their action.
            if (k == "mouse" || k == "seconds" || k == "pos" || k == "finger" || k == "button") continue;
            ++actions;
            if (k == "accel") {
                float xyz[3];
                if (!v.is_array() || v.size() != 3 || !readReading(v[0], xyz[0]) || !readReading(v[1], xyz[1]) ||
                    !readReading(v[2], xyz[2]))
                    return fail("\"accel\" needs [x, y, z] in g (numbers, or \"nan\", \"inf\", \"-inf\")");
                st.kind = ScenarioStep::Kind::Accel;
                st.vec = {xyz[0], xyz[1], xyz[2]};
            } else if (k == "shake") {
                if (!v.is_boolean() || !v.get<bool>()) return fail("\"shake\" takes true");
                st.kind = ScenarioStep::Kind::Shake;
            } else if (k == "key" || k == "keyDown" || k == "keyUp") {
                // "Shift+Tab" is a press of both, as one step; a recorded session holds the two keys apart.
                // A press of Shift alone does nothing, so a "key" step takes it only with Tab.
                const std::string name = v.is_string() ? v.get<std::string>() : std::string();
                // So "key" refuses "Shift" and takes "Shift+Tab", while "keyDown" and "keyUp" do
                // the opposite. A value that is not a string became an empty name above and fails
                // here too.
                const bool known = k == "key" ? name == "Shift+Tab" || (name != "Shift" && keyFromName(name))
                                              : keyFromName(name).has_value();
                if (!known)
                    return fail("\"" + k + "\" needs one of Escape, Back, Space, Left, Right, Up, Down, Return, F, Tab, " +
                                (k == "key" ? "Shift+Tab" : "Shift"));
                st.kind = k == "key" ? ScenarioStep::Kind::Key : k == "keyDown" ? ScenarioStep::Kind::KeyDown
                                                                                : ScenarioStep::Kind::KeyUp;
                st.text = v.get<std::string>();
            } else if (k == "seed") {
                // The upper limit is the largest uint32_t, which a double holds exactly, so no
                // seed is rounded on its way through number.
                if (!readWhole(v, 0, 4294967295.0, st.number)) return fail("\"seed\" needs a whole number from 0 to 4294967295");
                if (st.at != 0) return fail("\"seed\" belongs at 0 s: the run is seeded before its first frame");
                st.kind = ScenarioStep::Kind::Seed;
            } else if (k == "view") {
                // Both sides are parsed into locals first; the limits and the whole-number test
                // mean the casts to int lose nothing.
                double w = 0, h = 0;
                if (!v.is_array() || v.size() != 2 || !readWhole(v[0], 64, 8192, w) || !readWhole(v[1], 64, 8192, h))
                    return fail("\"view\" needs [width, height]: whole pixels from 64 to 8192");
                st.kind = ScenarioStep::Kind::View;
                st.size[0] = static_cast<int>(w);
                st.size[1] = static_cast<int>(h);
            } else if (k == "dt") {
                if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1))
                    return fail("\"dt\" needs the frame's length in seconds, from 0 to 1");
                st.kind = ScenarioStep::Kind::FrameTime;
                st.number = v.get<double>();
            } else if (k == "pointer") {
                const std::string p = v.is_string() ? v.get<std::string>() : std::string();
                if (p == "down") st.phase = eng::TouchPhase::Began;
                else if (p == "move") st.phase = eng::TouchPhase::Moved;
                else if (p == "up") st.phase = eng::TouchPhase::Ended;
                else if (p == "cancel") st.phase = eng::TouchPhase::Canceled;
                else return fail("\"pointer\" takes \"down\", \"move\", \"up\" or \"cancel\"");
                // The position is a member of the step, not of v, which holds only the phase name.
                if (!s.contains("pos") || !readPoint(s["pos"], st.from))
                    return fail("\"pointer\" needs \"pos\": [x, y] screen pixels");
                // A "mouse" that is not a boolean counts as false here, but the check after the
                // loop still refuses the step.
                const bool mouse = s.contains("mouse") && s["mouse"].is_boolean() && s["mouse"].get<bool>();
                const char* idKey = mouse ? "button" : "finger";
                if (s.contains(idKey)) {
                    double id = 0;
                    // Finger ids may be any int, negative ones included, and the limits keep the
                    // cast below in range. Without an id the step keeps 0, as with the recorder's
                    // mouse moves, which name no button.
                    if (!readWhole(s[idKey], mouse ? 0 : -2147483648.0, mouse ? 2 : 2147483647.0, id))
                        return fail(mouse ? "\"button\" is 0 (left), 1 (right) or 2 (middle)"
                                          : "\"finger\" needs a whole number");
                    st.id = static_cast<int>(id);
                }
                if (mouse && st.phase == eng::TouchPhase::Canceled) return fail("a mouse pointer has no \"cancel\"");
                st.kind = ScenarioStep::Kind::Pointer;
            } else if (k == "tap") {
                // A name and a point are told apart by JSON type. An empty string falls through to
                // readPoint, which wants an array, and so ends in the error.
                if (v.is_string() && !v.get<std::string>().empty()) {
                    st.kind = ScenarioStep::Kind::TapName;
                    st.text = v.get<std::string>();
                } else if (readPoint(v, st.from)) {
                    st.kind = ScenarioStep::Kind::TapPoint;
                } else {
                    return fail("\"tap\" needs a button name or path, or [x, y] window pixels");
                }
            } else if (k == "drag") {
                if (!v.is_object() || !v.contains("from") || !v.contains("to") || !readPoint(v["from"], st.from) ||
                    !readPoint(v["to"], st.to))
                    return fail("\"drag\" needs {\"from\": [x, y], \"to\": [x, y]}");
                st.kind = ScenarioStep::Kind::Drag;
                // Optional: without it the drag keeps the step's default of 0.2 seconds.
                if (v.contains("seconds")) {
                    if (!v["seconds"].is_number() || !std::isfinite(v["seconds"].get<double>()) || v["seconds"].get<double>() < 0)
                        return fail("drag \"seconds\" must be a finite number >= 0");
                    st.seconds = v["seconds"].get<double>();
                }
                if (v.contains("mouse")) {
                    if (!v["mouse"].is_boolean()) return fail("drag \"mouse\" must be true or false");
                    st.mouse = v["mouse"].get<bool>();
                }
            } else if (k == "wheel") {
                if (!v.is_object() || !v.contains("point") || !readPoint(v["point"], st.from))
                    return fail("\"wheel\" needs {\"point\": [x, y], \"y\": notches} (and/or \"x\")");
                // Unknown members are refused, so a misspelt axis is an error and not a turn of 0
                // notches.
                for (auto w = v.begin(); w != v.end(); ++w)
                    if (w.key() != "point" && w.key() != "x" && w.key() != "y")
                        return fail("\"wheel\" takes only \"point\", \"x\" and \"y\"");
                for (const char* axis : {"x", "y"})
                    if (v.contains(axis) && (!v[axis].is_number() || !std::isfinite(v[axis].get<double>())))
                        return fail(std::string("wheel \"") + axis + "\" must be a number of notches");
                st.kind = ScenarioStep::Kind::Wheel;
                // value() would throw on an axis of the wrong type, hence the loop above. An axis
                // left out counts as 0: {"point": [10, 20], "y": -1} gives (0, -1, 0).
                st.vec = {v.value("x", 0.f), v.value("y", 0.f), 0.f};
            } else if (k == "lang") {
                if (!v.is_string() || v.get<std::string>().empty()) return fail("\"lang\" needs a language name");
                st.kind = ScenarioStep::Kind::Lang;
                st.text = v.get<std::string>();
            } else if (k == "snapshot") {
                // The label may be empty, unlike a language or a screenshot's file name.
                if (!v.is_string()) return fail("\"snapshot\" needs a label");
                st.kind = ScenarioStep::Kind::Snapshot;
                st.text = v.get<std::string>();
            } else if (k == "screenshot") {
                if (!v.is_string() || v.get<std::string>().empty()) return fail("\"screenshot\" needs a file name");
                st.kind = ScenarioStep::Kind::Screenshot;
                st.text = v.get<std::string>();
            } else if (k == "permission") {
                if (!v.is_string() || (v.get<std::string>() != "grant" && v.get<std::string>() != "deny"))
                    return fail("\"permission\" takes \"grant\" or \"deny\"");
                st.kind = ScenarioStep::Kind::Permission;
                st.text = v.get<std::string>();
            } else if (k == "quit") {
                if (!v.is_boolean() || !v.get<bool>()) return fail("\"quit\" takes true");
                st.kind = ScenarioStep::Kind::Quit;
            } else if (k == "ads") {
                // Settings are applied to a scratch object only to have them checked at parse
                // time; the step itself carries the JSON as text.
                plat::ads::TestAdSettings check;
                std::string why;
                if (!plat::ads::applyTestAdSettings(v, check, why)) return fail("\"ads\": " + why);
                st.kind = ScenarioStep::Kind::Ads;
                st.text = v.dump();
            } else {
                // Quoted as JSON, so that a name holding a line break still makes one line.
                return fail("unknown action " + json(k).dump(-1, ' ', false, json::error_handler_t::replace));
            }
        }
        // Needed because a new step's kind is already Snapshot: without this count, {"at": 1}
        // would pass as a snapshot with no label. Two actions in one step would overwrite each
        // other's fields.
        if (actions != 1) return fail("needs exactly one action besides \"at\"");
        if (st.kind != ScenarioStep::Kind::Pointer && (s.contains("pos") || s.contains("finger") || s.contains("button")))
            return fail("\"pos\", \"finger\" and \"button\" go with \"pointer\"");
        // Runs after the action, so a step-level "mouse" replaces the one inside a "drag": true
        // inside and false outside ends as false.
        if (s.contains("mouse")) {
            if (!s["mouse"].is_boolean()) return fail("\"mouse\" must be true or false");
            st.mouse = s["mouse"].get<bool>();
        }
        steps.push_back(std::move(st));
    }
    // The sort must be stable: a recorded frame writes its size, length, reading and events with
    // the same "at", and they have to keep that order. Steps at 2, 0 and 2 come out as 0, then the
    // two at 2 as written. ScenarioRunner moves through the list by index and takes the last
    // entry's time as the end. An empty array gives an empty list, not an error.
    std::stable_sort(steps.begin(), steps.end(), [](const ScenarioStep& a, const ScenarioStep& b) { return a.at < b.at; });
    return steps;
}

}  // namespace app
