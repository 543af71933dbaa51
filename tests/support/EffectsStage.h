#pragma once

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "animations/AnimatedImage.h"
#include "animations/Animation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "support/EngineFixture.h"

namespace testsupport {

// Runs a step of the test's own inside the frame, where playback steps its documents.
class EffectsStepper : public engine::ComponentOf<EffectsStepper, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "EffectsStepper";

    void Update() override {
        if (step) step();
    }

    std::function<void()> step;
};

// Layers and their display objects on a canvas of the headless engine, and a document clock that
// playback would keep: each engine frame steps the effects at the frame's timeline time, from a behaviour
// as playback does, so they see the frame's own delta time.
class EffectsStage : public EngineFixture {
protected:
    static constexpr int kFramesPerSecond = 60;

    EffectsStage() : canvas_(MakeCanvas()) {
        engine::Node::Create("Playback", Scene().Root())->AddComponent<EffectsStepper>()->step = [this] {
            StepEffects();
        };
    }

    // A display object as playback makes one: a rectangle with a raw image.
    engine::Node* AddHolder(quilby::EffectHolders& into, glm::vec2 position = {0, 0}) {
        engine::Node* node = MakeRect(canvas_, "Holder", {100, 100}, position);
        node->AddComponent<engine::RawImage>();
        into.emplace_back(node);
        return node;
    }
    engine::Node* AddImageHolder(quilby::EffectHolders& into) {
        engine::Node* node = MakeRect(canvas_, "ImageHolder", {100, 100});
        node->AddComponent<engine::Image>();
        into.emplace_back(node);
        return node;
    }

    template <class Effect>
    Effect& AddEffect(quilby::AnimatedImage& onto, float start, float end) {
        auto& effect = static_cast<Effect&>(onto.AddAnimation(std::make_unique<Effect>()));
        effect.startTime = start;
        effect.endTime = end;
        return effect;
    }

    // The document's timeline time.
    float Time() const { return static_cast<float>(frame_) / kFramesPerSecond; }
    // One frame: the document clock moves on and the engine steps, the effects with it.
    void Frame() {
        ++frame_;
        Step();
    }
    // Frames until the document clock reads seconds.
    void PlayTo(float seconds) {
        while (Time() < seconds) Frame();
    }
    // The document is paused: its clock stands still while the engine goes on.
    void FrameWhilePaused() { Step(); }

    quilby::AnimatedImage layer;
    quilby::EffectHolders holders;
    quilby::AnimatedImage otherLayer;
    quilby::EffectHolders otherHolders;

private:
    void StepEffects() {
        for (auto& effect : layer.animationList) effect->Update(Time(), holders);
        for (auto& effect : otherLayer.animationList) effect->Update(Time(), otherHolders);
    }

    engine::Node* canvas_;
    int frame_ = 0;
};

}  // namespace testsupport
