#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
template <class T>
class Tweener;
}  // namespace engine

namespace quilby {

// The full-screen cover that hides screen changes: its alpha is the fade, and from the start of a fade in
// to the end of the fade out it takes every pointer event, so nothing under it can be pressed.
class FadeController : public engine::ComponentOf<FadeController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "FadeController";
    static inline FadeController* _instance = nullptr;

    static void FadeIn(float duration);
    static void FadeOut(float duration);
    // Covers the screen, keeps it covered for waitTime after the cover is opaque, then clears it.
    static void FadeInAndOut(float inDuration, float waitTime, float outDuration);
    static void CancelCurrentTween();
    static bool IsFading();

    engine::Image* Cover() const { return cover_.Get(); }
    void SetCover(engine::Image* cover);

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static FadeController* Instance(const char* operation);
    static engine::Routine FadeInAndOutRoutine(float inDuration, float waitTime, float outDuration);
    void SetBlocking(bool blocking);
    void StartFade(float alpha, float duration);

    engine::Ref<engine::Image> cover_;
    std::shared_ptr<engine::Tweener<float>> currentTween_;
};

}  // namespace quilby
