/*
 * Builds trace records as ordered JSON objects and appends them to a file, one per line. Field
 * readers registered through addField() run in order between the fixed keys at the front and the
 * log at the end. record() works without an open file, while writeRecord() then does nothing.
 */
#include "app/trace.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace app {

TraceWriter::TraceWriter() = default;

TraceWriter::~TraceWriter() {
    if (file_) std::fclose(file_);
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the trace file '" + path + "'";
        return false;
    }
    return true;
}

void TraceWriter::addField(std::string name, TraceField field, bool keepNull) {
    fields_.push_back({std::move(name), std::move(field), keepNull});
}

TraceJson TraceWriter::record(const std::string& label, eng::Engine& engine) {
    TraceJson r;
    r["label"] = label;
    // The game clock of the frame just run, rounded so that records compare exactly across runs.
    r["t"] = std::round(engine.time().time * 1e6) / 1e6;
    r["frame"] = engine.time().frameCount;
    r["scene"] = engine.activeSceneName();
    for (auto& f : fields_) {
        TraceJson v = f.read(engine);
        if (!v.is_null() || f.keepNull) r[f.name] = std::move(v);
    }
    // Taken after the fields, so lines logged by their readers land in this record.
    r["log"] = engine.recorder().drainLog();
    return r;
}

void TraceWriter::write(const std::string& label, eng::Engine& engine) { writeRecord(record(label, engine)); }

void TraceWriter::writeRecord(const TraceJson& r) {
    if (!file_) return;
    // Indent -1 keeps the record on one line, and invalid UTF-8 is replaced instead of throwing.
    const std::string line = r.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

}  // namespace app
