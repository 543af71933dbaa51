#pragma once

namespace engine {

// State that a copy of its owner does not take over, such as the routines and tweens running on a
// component: a copy (an instantiated template) starts with a default-made T.
template <class T>
class FreshOnCopy : public T {
public:
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) : T() {}
    FreshOnCopy& operator=(const FreshOnCopy&) { return *this; }
};

}  // namespace engine
