// Lifetime tokens and weak references: a Ref to a destroyed object or component reads empty.
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <memory>

namespace eng {

/// Base of everything that a Ref can point at; its token dies with the destruction.
class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The token that Refs watch; expired once the object is destroyed.
    std::weak_ptr<char> lifeToken() const { return life_; }

protected:
    /// Makes every Ref to this object read empty from now on.
    void expireRefs() { life_.reset(); }

private:
    std::shared_ptr<char> life_;
};

/// A non-owning reference that reads as empty once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = p->lifeToken();
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    /// The target, or nullptr when unset or destroyed.
    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace eng
