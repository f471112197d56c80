#include "app/trace_fields.h"

#include "engine/core/engine.h"
#include "engine/settings/settings_store.h"
#include "game/shop/global_stats.h"

namespace app {

void addTraceFields(TraceWriter& trace) {
    trace.addField("coins", [](eng::Engine&) { return TraceJson(GlobalStatsLib::GlobalStats::Scores()); });
    trace.addField("settings", [](eng::Engine&) {
        TraceJson s = TraceJson::object();
        for (const auto& e : eng::settings().entries()) {
            if (e.kind == eng::SettingKind::Int)
                s[e.key] = e.num;
            else
                s[e.key] = e.text;
        }
        return s;
    });
    trace.addField("scenes", [](eng::Engine& e) { return TraceJson(e.drainSceneRequests()); });
    trace.addField("sounds", [](eng::Engine&) { return TraceJson::array(); });
    trace.addField("buttons", [](eng::Engine&) { return TraceJson::array(); });
    trace.addField("texts", [](eng::Engine&) { return TraceJson::object(); });
}

ScenarioRunner::ButtonTap buttonTapper() {
    return [](eng::Engine&, const std::string&, bool) { return false; };
}

}  // namespace app
