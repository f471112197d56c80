/*
 * Looks up native classes by name and records the calls made to them. findClass wraps a registered
 * class in a handle, and the handle's callStatic writes the call to the journal before passing it
 * on. The bridge and its handles share one journal, which drainCalls empties.
 */
#include "platform/native/native_bridge.h"

#include <algorithm>

namespace plat::native {

const char* nativeTypeName(const NativeValue& v) {
    switch (v.index()) {
        case 0: return "null";
        case 1: return "boolean";
        case 2: return "int";
        case 3: return "double";
        case 4: return "String";
        default: return "Object";
    }
}

NativeClassHandle::NativeClassHandle(std::shared_ptr<NativeClass> impl, std::shared_ptr<std::vector<NativeCall>> journal)
    : impl_(std::move(impl)), journal_(std::move(journal)) {}

NativeValue NativeClassHandle::callStatic(std::string_view method, NativeArgs args) const {
    // A journal that grows with no trace draining it keeps only the latest calls.
    constexpr size_t kJournalLimit = 256;
    // At 256 entries the oldest is dropped first, so the 257th undrained call pushes out the
    // first.
    if (journal_->size() >= kJournalLimit) journal_->erase(journal_->begin());
    journal_->push_back({impl_->name(), std::string(method), args});
    return impl_->callStatic(method, args);
}

NativeBridge::NativeBridge() : journal_(std::make_shared<std::vector<NativeCall>>()) {}

NativeBridge::~NativeBridge() {
    // A handle kept past the engine (a class-wide one) must not reach into it.
    for (const auto& c : classes_) c->bridgeClosed();
}

void NativeBridge::registerClass(std::shared_ptr<NativeClass> cls) {
    if (!cls) return;
    std::erase_if(classes_, [&](const auto& c) { return c->name() == cls->name(); });
    classes_.push_back(std::move(cls));
}

std::shared_ptr<const NativeClassHandle> NativeBridge::findClass(std::string_view name) const {
    for (const auto& c : classes_)
        if (c->name() == name) return std::make_shared<const NativeClassHandle>(c, journal_);
    return nullptr;
}

std::vector<NativeCall> NativeBridge::drainCalls() {
    std::vector<NativeCall> out;
    // Swapping empties the shared vector itself rather than replacing it, so handles already given
    // out keep writing to the journal that the next drain reads.
    out.swap(*journal_);
    return out;
}

NativeBridge* nativeBridge(const eng::Engine& engine) { return engine.system<NativeBridge>(); }

}  // namespace plat::native
