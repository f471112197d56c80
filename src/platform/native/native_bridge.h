// The bridge to the device's native classes, shaped like a phone's bridge to its Java classes:
// a class is looked up by its fully qualified name, its static methods are called by name with an
// array of boxed arguments, and its static fields can be read. Every call made through a handle is
// kept in a journal that traces read. The desktop registers its own classes (desktop_native.h); a
// phone build answers the same lookups with the packaged classes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

namespace plat::native {

/// An object that lives on the native side, passed by handle (the current activity, a context).
struct NativeObject {
    std::string className;
    uint64_t id = 0;
    bool operator==(const NativeObject&) const = default;
};

/// A boxed argument or result: null, boolean, int, double, String or an object.
using NativeValue = std::variant<std::monostate, bool, int32_t, double, std::string, NativeObject>;
using NativeArgs = std::vector<NativeValue>;

/// The Java type name of a value, for log lines ("String", "boolean", "null"...).
const char* nativeTypeName(const NativeValue& v);

/// A class on the native side, as the platform implements it.
class NativeClass {
public:
    virtual ~NativeClass() = default;
    /// The fully qualified name it answers to, e.g. "org.quaffora.NativeFeatures".
    virtual const std::string& name() const = 0;
    /// Runs a static method; a method it does not have, or wrong arguments, is logged and gives null.
    virtual NativeValue callStatic(std::string_view method, const NativeArgs& args) = 0;
    /// Reads a static field; null when it has none of that name.
    virtual NativeValue getStatic(std::string_view field) = 0;
    /// The bridge that registered it is going away with its engine; later calls must do nothing.
    virtual void bridgeClosed() {}
};

/// One static call made through a handle.
struct NativeCall {
    std::string className;
    std::string method;
    NativeArgs args;
};

/// What a lookup gives: a reference to a class that calls through to it and writes the journal.
class NativeClassHandle {
public:
    NativeClassHandle(std::shared_ptr<NativeClass> impl, std::shared_ptr<std::vector<NativeCall>> journal);
    const std::string& name() const { return impl_->name(); }
    NativeValue callStatic(std::string_view method, NativeArgs args) const;
    NativeValue getStatic(std::string_view field) const { return impl_->getStatic(field); }

private:
    std::shared_ptr<NativeClass> impl_;
    std::shared_ptr<std::vector<NativeCall>> journal_;
};

/// The engine's player class, whose static field holds the current activity.
inline constexpr const char* kPlayerClassName = "org.quaffora.engine.Player";
inline constexpr const char* kCurrentActivityField = "currentActivity";

/// The registry of native classes of one engine.
class NativeBridge : public eng::EngineSystem {
public:
    NativeBridge();
    ~NativeBridge() override;

    /// Makes a class reachable by its name (a later class of the same name replaces it).
    void registerClass(std::shared_ptr<NativeClass> cls);
    /// The class of that fully qualified name; nullptr when no class answers to it.
    std::shared_ptr<const NativeClassHandle> findClass(std::string_view fullyQualifiedName) const;

    /// Every call made through a handle since the last drain, oldest first; clears them.
    std::vector<NativeCall> drainCalls();

    /// The first registered class of implementation type T (tests, traces).
    template <class T>
    T* implementation() const {
        for (const auto& c : classes_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<NativeClass>> classes_;
    std::shared_ptr<std::vector<NativeCall>> journal_;
};

/// The bridge of this engine, or nullptr when it runs without one.
NativeBridge* nativeBridge(const eng::Engine& engine);

}  // namespace plat::native
