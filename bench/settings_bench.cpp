// Settings-store cost: per-write latency (median and p99 as counters), opening a store at start-up,
// and proof that reading the balance every frame runs no SQL.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/settings/settings_store.h"
#include "game/wallet/wallet.h"

namespace fs = std::filesystem;

namespace {

// A data directory of its own for one benchmark run, removed afterwards.
struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "quaffora-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

// Times each write on its own and reports the spread, which a mean would hide.
class WriteTimer {
public:
    WriteTimer() { samples_.reserve(1 << 20); }
    template <class F>
    void time(F&& write) {
        const auto t0 = std::chrono::steady_clock::now();
        write();
        const auto t1 = std::chrono::steady_clock::now();
        samples_.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    void publish(benchmark::State& state) {
        if (samples_.empty()) return;
        std::sort(samples_.begin(), samples_.end());
        auto at = [&](double q) { return samples_[static_cast<size_t>(q * static_cast<double>(samples_.size() - 1))]; };
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["max_us"] = samples_.back();
    }

private:
    std::vector<double> samples_;
};

std::unique_ptr<eng::SettingsStore> openOrSkip(benchmark::State& state, const TempDir& dir) {
    auto store = dir.path.empty() ? nullptr : eng::SettingsStore::open(dir.path);
    if (!store || !store->isPersistent()) {
        state.SkipWithError("could not open a settings database in a temporary directory");
        return nullptr;
    }
    return store;
}

// Earning coins: read the balance, add, write it back (one committed SQL statement).
void BM_BalanceWrite(benchmark::State& state) {
    TempDir dir;
    auto opened = openOrSkip(state, dir);
    if (!opened) return;
    eng::Engine engine;  // the balance is the running game's: its engine's store
    engine.setSettings(std::move(opened));
    WriteTimer timer;
    for (auto _ : state) timer.time([&] { Wallet::of(engine).earn(3); });
    timer.publish(state);
}
BENCHMARK(BM_BalanceWrite);

// An unlock flag or the mute state: one int entry, several keys in turn.
void BM_IntWrite(benchmark::State& state) {
    TempDir dir;
    auto store = openOrSkip(state, dir);
    if (!store) return;
    const std::string keys[] = {"ItemLock_1", "ItemLock_2", "mute_sound", "glass_3_itsglassCall"};
    WriteTimer timer;
    int64_t i = 0;
    for (auto _ : state) {
        const std::string& key = keys[i % 4];
        timer.time([&] { store->setInt(key, i); });
        ++i;
    }
    timer.publish(state);
}
BENCHMARK(BM_IntWrite);

// What two HUDs do every frame, a thousand times over: it must never reach SQLite.
void BM_BalanceRead1000(benchmark::State& state) {
    TempDir dir;
    auto opened = openOrSkip(state, dir);
    if (!opened) return;
    eng::Engine engine;
    eng::SettingsStore* store = &engine.setSettings(std::move(opened));
    Wallet::of(engine).set(1234.5);
    const uint64_t before = store->sqlStatementCount();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) sum += Wallet::of(engine).balance();
        benchmark::DoNotOptimize(sum);
    }
    const uint64_t ran = store->sqlStatementCount() - before;
    state.counters["sql_statements"] = static_cast<double>(ran);
    state.SetItemsProcessed(state.iterations() * 1000);
    if (ran != 0) state.SkipWithError("reading the balance ran SQL statements");
}
BENCHMARK(BM_BalanceRead1000);

// Start-up: open an existing file of `entries` entries (journal mode, integrity check, load).
void BM_Open(benchmark::State& state) {
    TempDir dir;
    {
        auto store = openOrSkip(state, dir);
        if (!store) return;
        for (int64_t i = 0; i < state.range(0); ++i) store->setInt("ItemLock_" + std::to_string(i), 1);
    }
    for (auto _ : state) {
        auto store = eng::SettingsStore::open(dir.path);
        benchmark::DoNotOptimize(store->has("ItemLock_0"));
    }
}
BENCHMARK(BM_Open)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
