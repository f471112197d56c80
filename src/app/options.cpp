/*
 * Turns the command line into an Options value, or into an error text and no value. The arguments
 * are walked once from left to right, and the first bad one ends the parse. Numbers have to fill
 * their whole argument, and the ad and camera texts are tried out with the platform's own parsers
 * but kept as text for later use. Nothing is printed or run from here: help and version are only
 * marked for the caller. A repeated option replaces its earlier value, except that settings
 * entries and ad settings add up.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/ads/test_ad_service.h"
#include "platform/camera/camera.h"

namespace app {
namespace {

// The number must fill the whole text: "12x" stops at the x and is refused, as are a leading space
// or plus sign and a value too large for T. An unsigned T takes no minus sign. On failure out may
// already hold the part that was read, so callers must not use it then.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// A finite number written in full: "inf", "nan" and what overflows a double are refused.
bool parseDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Three separate refusals: "1e999" sets ec, "5s" stops before the end, and "inf" parses well
    // but is not finite.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// The parser does not read this text, so an option, limit or default that changes in the code has
// to be changed here by hand.
std::string helpText() {
    return "Usage: quaffora [options]\n"
           "A glass of your drink fills the screen: tilt to drink, shake to refill.\n"
           "\n"
           "  --help                 show this text and exit\n"
           "  --version              show the version and exit\n"
           "  --headless             no window: dummy video and audio, fixed frame time\n"
           "  --fps N                frames per second of the fixed headless frame time (default 60)\n"
           "  --data-dir DIR         keep the settings database in DIR (default $XDG_DATA_HOME/quaffora)\n"
           "  --seed N               seed of the random generator (default: a scenario's seed step,\n"
           "                         else taken from the clock; --verbose and the trace show it)\n"
           "  --lang NAME            device language name, e.g. English, Russian, Ukrainian\n"
           "  --scene NAME           first scene to arrive at: Start, Select or Game (default Start)\n"
           "  --drink N              item index of the chosen drink before the scene loads\n"
           "  --seconds S            stop after S seconds of game clock\n"
           "  --frames N             stop after N frames\n"
           "  --scenario FILE        run the steps of a JSON scenario file\n"
           "  --trace FILE           write a JSON Lines trace to FILE\n"
           "  --trace-every N        also write a trace record every N frames\n"
           "  --trace-boxes          add where every drawn UI element lies on screen to the trace\n"
           "  --screenshot FILE      save the last frame as a PNG\n"
           "  --set-string KEY=VALUE write a settings entry before the first scene\n"
           "  --set-int KEY=N        write an integer settings entry before the first scene\n"
           "  --size WxH             window size in pixels (default 540x960; a window opens at most 85%\n"
           "                         of the screen's usable height); the game takes any shape from 2:5 to 3:4\n"
           "  --safe-area T,R,B,L    pixels of the top, right, bottom and left edges that a notch or the\n"
           "                         system's bars cover: buttons keep clear of them (default none)\n"
           "  --fullscreen           play full screen (F11 switches between window and full screen)\n"
           "  --record FILE          write this session's input (pointer, keys, tilt, frame times,\n"
           "                         seed) to FILE as a scenario that --scenario FILE replays\n"
           "  --verbose              echo the debug log to stderr\n"
           "  --report-first-frame   write the line first-frame to stdout once the first frame is presented\n"
           "  --ads K=V,...          test ad service: fill=0..1, latency=S, fail=0..1, offline=0|1,\n"
           "                         video=S, closeAfter=S (over data/config.json)\n"
           "  --ads remove           ads off from launch, as removing them does (no banner, no interstitial)\n"
           "  --native-class NAME    look the native feature class up under NAME\n"
           "  --camera MODE          auto (V4L2 cameras, none when there are none), v4l2, none, or\n"
           "                         test[:WxH][:rot=0|90|180|270][:mirror=0|1] (default: test headless,\n"
           "                         auto in a window)\n"
           "  --camera-devices LIST  the test camera's devices, e.g. \"back A,front B,back C\"\n"
           "  --camera-permission A  ask (default), granted or denied: how the camera permission is answered\n"
           "  --monkey SEED          random play from SEED, checking the game's rules every frame;\n"
           "                         exits 3 on a break and writes a scenario that replays it\n"
           "  --monkey-repro FILE    where that scenario goes (default monkey-SEED.json)\n"
           "\n"
           "Desktop controls: arrow keys or a right-button drag tilt the glass, Space shakes it,\n"
           "Escape is the back key, F11 switches full screen; a game controller with a motion sensor\n"
           "tilts it too.\n";
}

// Each option is parsed into o, which is handed out only when the whole line was good, so a
// half-filled o does not reach the caller. argv[0] is the program's name and is skipped.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Steps the loop's own i, so the loop goes on behind the value: for "--seed 7" at i = 1 it
        // leaves i at 2 and the next option is read at 3. The next argument is taken whatever it
        // looks like, so "--lang --headless" sets the language to "--headless".
        auto value = [&](std::string_view& out) -> bool {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Parsing goes on after this, so an unknown option behind --help is still an error.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--trace-boxes") {
            o.traceBoxes = true;
        } else if (a == "--report-first-frame") {
            o.reportFirstFrame = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            // An argument can be present and yet empty, which value() accepts, so it is refused
            // here.
            if (v.empty()) {
                error = "--data-dir needs a directory";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            uint32_t seed = 0;
            // 4294967296 is one past uint32_t and is refused as out of range, "-1" for its sign; 0
            // is a seed like the others.
            if (!parseNumber(v, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--record") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--record needs a file name";
                return std::nullopt;
            }
            o.recordFile = v;
        } else if (a == "--lang") {
            if (!value(v)) return std::nullopt;
            o.lang = std::string(v);
        } else if (a == "--scene") {
            if (!value(v)) return std::nullopt;
            o.scene = v;
        } else if (a == "--drink") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            // Only the form is checked: a negative index or one past the last drink gets through
            // here.
            if (!parseNumber(v, n)) {
                error = "--drink needs a whole number, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.drink = n;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            // 0 and fractions such as 0.5 pass; only negative values are refused.
            if (!parseDouble(v, s) || s < 0) {
                error = "--seconds needs a number of seconds, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            long n = 0;
            if (!parseNumber(v, n) || n < 0) {
                error = "--frames needs a whole number, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--fps") {
            if (!value(v)) return std::nullopt;
            // Writing straight into o.fps does no harm, since a refused value drops the whole of
            // o. Both 1 and 1000 are allowed.
            if (!parseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) {
                error = "--fps needs a whole number from 1 to 1000, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--scenario") {
            if (!value(v)) return std::nullopt;
            o.scenarioFile = v;
        } else if (a == "--trace") {
            if (!value(v)) return std::nullopt;
            o.traceFile = v;
        } else if (a == "--trace-every") {
            if (!value(v)) return std::nullopt;
            if (!parseNumber(v, o.traceEvery) || o.traceEvery < 1) {
                error = "--trace-every needs a whole number of frames, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            o.screenshotFile = v;
        } else if (a == "--set-string" || a == "--set-int") {
            if (!value(v)) return std::nullopt;
            // The first '=' splits, so a value may hold more of them: "a=b=c" gives key "a" and
            // value "b=c". An empty key is refused. An empty value is fine for --set-string, while
            // --set-int refuses it because parseNumber does.
            const size_t eq = v.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                error = std::string(a) + " needs KEY=VALUE, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            const std::string key(v.substr(0, eq));
            const std::string_view val = v.substr(eq + 1);
            if (a == "--set-string") {
                o.setStrings.emplace_back(key, std::string(val));
            } else {
                long long n = 0;
                if (!parseNumber(val, n)) {
                    error = "--set-int needs KEY=N with a whole number, not '" + std::string(v) + "'";
                    return std::nullopt;
                }
                o.setInts.emplace_back(key, n);
            }
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            const size_t x = v.find('x');
            // For "540x960" the x is at 3, leaving "540" and "960". "540x960x2" fails because
            // "960x2" is not a number. Both sides may be 64 to 8192, ends included.
            if (x == std::string_view::npos || !parseNumber(v.substr(0, x), o.width) ||
                !parseNumber(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 8192 ||
                o.height > 8192) {
                error = "--size needs WxH in pixels, e.g. 540x960, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            // Tells a size asked for apart from the default, even when the two are equal.
            o.sizeGiven = true;
        } else if (a == "--safe-area") {
            if (!value(v)) return std::nullopt;
            std::string_view rest = v;
            for (size_t i = 0; i < 4; ++i) {
                // The first three rounds read up to a comma, the fourth takes all that is left.
                // "10,0,20,0" fills the edges one by one; "1,2,3" fails in the third round for
                // want of a comma, and "1,2,3,4,5" in the fourth, where "4,5" is not a number.
                const size_t comma = i < 3 ? rest.find(',') : rest.size();
                int& edge = o.safeArea[i];
                if (comma == std::string_view::npos || !parseNumber(rest.substr(0, comma), edge) || edge < 0 || edge > 2000) {
                    error = "--safe-area needs TOP,RIGHT,BOTTOM,LEFT in pixels (0 to 2000), not '" + std::string(v) + "'";
                    return std::nullopt;
                }
                // In the last round comma equals rest.size(), so comma + 1 would cut past the end,
                // which remove_prefix does not allow; the minimum prevents that.
                rest.remove_prefix(std::min(rest.size(), comma + 1));
            }
        } else if (a == "--ads") {
            if (!value(v)) return std::nullopt;
            plat::ads::TestAdSettings check;
            // Tested before the parser because this word is not a K=V setting; it counts only as
            // the whole value.
            if (v == "remove") {
                o.removeAds = true;
            } else if (!plat::ads::parseTestAdOption(v, check, error)) {
                error = "--ads: " + error;
                return std::nullopt;
            } else {
                // Repeats are joined with commas: "fill=0" and then "latency=2" are kept as
                // "fill=0,latency=2". The pieces are checked one at a time, before joining.
                o.ads = std::string(o.ads.empty() ? "" : o.ads + ",") + std::string(v);
            }
        } else if (a == "--native-class") {
            if (!value(v)) return std::nullopt;
            o.nativeClass = std::string(v);
        } else if (a == "--camera" || a == "--camera-devices") {
            if (!value(v)) return std::nullopt;
            // A throwaway config, used only to refuse bad text at the start. addDeviceServices
            // parses the kept text again, mode first and then devices, so the order of the two
            // options on the command line does not matter.
            plat::CameraConfig check;
            if (a == "--camera" ? !plat::parseCameraMode(v, check, error) : !plat::parseCameraDevices(v, check, error))
                return std::nullopt;
            (a == "--camera" ? o.camera : o.cameraDevices) = v;
        } else if (a == "--camera-permission") {
            if (!value(v)) return std::nullopt;
            // These words have to match the ones addDeviceServices compares with, where a word it
            // does not know would count as ask.
            if (v != "ask" && v != "granted" && v != "denied") {
                error = "--camera-permission needs ask, granted or denied, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.cameraPermission = v;
        } else if (a == "--monkey") {
            if (!value(v)) return std::nullopt;
            uint32_t seed = 0;
            if (!parseNumber(v, seed)) {
                error = "--monkey needs a seed from 0 to 4294967295, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.monkey = seed;
        } else if (a == "--monkey-repro") {
            if (!value(v)) return std::nullopt;
            o.monkeyRepro = v;
        } else {
            // Names are compared whole, so "--seed=5" and a bare file name end up here too.
            error = "unknown option '" + std::string(a) + "' (see --help)";
            return std::nullopt;
        }
    }
    // Options are checked one by one, not against each other: --record together with --scenario
    // passes here.
    return o;
}

}  // namespace app
