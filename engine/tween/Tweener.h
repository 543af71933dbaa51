#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Tween.h"

namespace engine {

// Tweens one value, read through getter when the tween starts and written through setter every step.
// Made for float, glm::vec2, glm::vec3 and glm::vec4 (colours); create them with Tweens::To.
template <class T>
class Tweener : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    Tweener(Getter getter, Setter setter, T end, float duration);

    const T& StartValue() const { return start_; }
    const T& EndValue() const { return end_; }

protected:
    void Startup() override;
    void Apply(float easedFraction, int cycle) final;
    // How far one cycle moves the value; a straight difference unless a subclass knows better.
    virtual T ChangeBetween(const T& from, const T& to) const { return to - from; }

private:
    Getter getter_;
    Setter setter_;
    T start_{};
    T end_;
    T change_{};
};

extern template class Tweener<float>;
extern template class Tweener<glm::vec2>;
extern template class Tweener<glm::vec3>;
extern template class Tweener<glm::vec4>;

}  // namespace engine
