/*
 * Keeps a table from names to factories behind one mutex and builds components by name. Names have
 * to be registered before Create can find them.
 */
#include "engine/assets/ComponentRegistry.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
};

State& GetState() {
    static State state;
    return state;
}

}  // namespace

void ComponentRegistry::Register(std::string name, Factory factory) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    // Registering a name again replaces its earlier factory.
    state.factories[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    Factory factory;
    {
        auto& state = GetState();
        std::lock_guard lock(state.mutex);
        auto found = state.factories.find(name);
        if (found == state.factories.end()) return nullptr;
        // Copied so that it can run after the lock is released: a factory may then use the
        // registry itself without deadlocking.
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
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, factory] : state.factories) names.push_back(name);
    return names;
}

}  // namespace engine
