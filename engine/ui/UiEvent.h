#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A widget's event (a click, a changed value): listeners run in the order they were added. A copied
// widget, such as a template's instance, starts with no listeners: they belong to the code that added
// them and would reach into the original's world.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }

    // An id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& entry) { return entry.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    // Listeners added or removed by a listener take effect from the next call.
    void Invoke(const Args&... args) const {
        auto listeners = listeners_;
        for (const auto& entry : listeners) entry.listener(args...);
    }

private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
