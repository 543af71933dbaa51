#pragma once

#include <memory>

namespace engine {

// The liveness token every node and component carries. Copying an object never copies its token.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assigning keeps the object's own token
    Lifetime& operator=(const Lifetime&) { return *this; }

    std::weak_ptr<const void> Watch() const { return token_; }
    void End() { token_.reset(); }

private:
    std::shared_ptr<const void> token_;
};

// A non-owning reference that reads null once its object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)
        : object_(object), watch_(object ? object->GetLifetime().Watch() : std::weak_ptr<const void>{}) {}

    T* Get() const { return watch_.expired() ? nullptr : object_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }

    // The address it was made from, alive or not; for look-ups while remapping clones.
    T* Raw() const { return object_; }

private:
    T* object_ = nullptr;
    std::weak_ptr<const void> watch_;
};

}  // namespace engine
