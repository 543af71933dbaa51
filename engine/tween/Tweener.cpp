/*
 * Moves one value from what the getter returns at startup toward a fixed end, writing each step
 * through the setter.
 */
#include "engine/tween/Tweener.h"

#include <utility>

namespace engine {

template <class T>
Tweener<T>::Tweener(Getter getter, Setter setter, T end, float duration)
    : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

template <class T>
void Tweener<T>::Startup() {
    start_ = getter_();
    change_ = ChangeBetween(start_, end_);
}

template <class T>
void Tweener<T>::Apply(float easedFraction, int cycle) {
    // From 10 to 15, Incremental cycle 2 at fraction 0.5 gives progress 2.5 and writes 22.5.
    const float progress = static_cast<float>(IncrementsAt(cycle)) + easedFraction;
    setter_(start_ + change_ * progress);
}

template class Tweener<float>;
template class Tweener<glm::vec2>;
template class Tweener<glm::vec3>;
template class Tweener<glm::vec4>;

}  // namespace engine
