// The trace: JSON Lines records of what the game's components hold, for tests and tools.
#pragma once

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

using TraceJson = nlohmann::ordered_json;
/// Computes one field of a record from the components' own state; nullopt-like `null` is omitted.
using TraceField = std::function<TraceJson(eng::Engine&)>;

class TraceWriter {
public:
    TraceWriter();
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    /// Opens the file for writing; false with a reason when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    /// Adds a field; fields appear in records in the order they were added. A field whose value is
    /// null is left out of the record, unless keepNull asks for it to be written as null.
    void addField(std::string name, TraceField field, bool keepNull = false);
    /// Builds a record from the current state (draining the per-record queues such as the log).
    TraceJson record(const std::string& label, eng::Engine& engine);
    /// Writes a record built by record() as one line (nothing when no file is open).
    void writeRecord(const TraceJson& record);
    /// Builds a record and writes it as one line.
    void write(const std::string& label, eng::Engine& engine);

private:
    std::FILE* file_ = nullptr;
    struct Field {
        std::string name;
        TraceField read;
        bool keepNull;
    };
    std::vector<Field> fields_;
};

}  // namespace app
