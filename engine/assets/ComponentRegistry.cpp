#include "engine/assets/ComponentRegistry.h"

#include <map>
#include <mutex>

#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
};

template <class T>
void Add(State& state) {
    state.factories[T::kTypeName] = [] { return std::make_unique<T>(); };
}

void AddEngineTypes(State& state) {
    Add<RectTransform>(state);
    Add<Canvas>(state);
    Add<CanvasGroup>(state);
    Add<RectMask>(state);
    Add<Image>(state);
    Add<RawImage>(state);
    Add<Text>(state);
    Add<Shadow>(state);
    Add<Outline>(state);
    Add<LayoutElement>(state);
    Add<VerticalLayoutGroup>(state);
    Add<HorizontalLayoutGroup>(state);
    Add<GridLayoutGroup>(state);
    Add<ContentSizeFitter>(state);
    Add<Button>(state);
    Add<Toggle>(state);
    Add<Slider>(state);
    Add<ScrollRect>(state);
    Add<Dropdown>(state);
    Add<InputField>(state);
    Add<Camera>(state);
    Add<AudioSource>(state);
    Add<VideoPlayer>(state);
}

State& GetState() {
    static State state;
    static const bool engineTypesAdded = (AddEngineTypes(state), true);
    (void)engineTypesAdded;
    return state;
}

}  // namespace

void ComponentRegistry::Register(std::string name, Factory factory) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.factories[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    Factory factory;
    {
        auto& state = GetState();
        std::lock_guard lock(state.mutex);
        auto found = state.factories.find(name);
        if (found == state.factories.end()) return nullptr;
        factory = found->second;
    }
    return factory();
}

bool ComponentRegistry::Has(std::string_view name) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    return state.factories.find(name) != state.factories.end();
}

std::vector<std::string> ComponentRegistry::Names() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> names;
    for (const auto& [name, factory] : state.factories) names.push_back(name);
    return names;
}

void ComponentRegistry::RegisterEngineComponents() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    AddEngineTypes(state);
}

}  // namespace engine
