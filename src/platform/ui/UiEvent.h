// A list of handlers a widget calls when something happens (a click, a new
// value). Handlers may add or remove handlers, or destroy the widget, while the
// event runs: removed ones are skipped, added ones hear the next event.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sf {

template <class... Args>
class UiEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for RemoveListener; an empty handler is ignored (id 0).
    int AddListener(Handler handler) {
        if (!handler) return 0;
        handlers.push_back(std::make_shared<Entry>(Entry{++lastId, std::move(handler)}));
        return lastId;
    }
    void RemoveListener(int id) {
        std::erase_if(handlers, [id](const auto& entry) {
            if (entry->id != id) return false;
            entry->isRemoved = true;
            return true;
        });
    }
    void RemoveAllListeners() {
        for (auto& entry : handlers) entry->isRemoved = true;
        handlers.clear();
    }
    std::size_t listenerCount() const { return handlers.size(); }

    void Invoke(Args... args) const {
        // A copy of the list keeps every entry alive even if the owner goes away mid-call.
        const auto snapshot = handlers;
        for (const auto& entry : snapshot) {
            if (!entry->isRemoved) entry->handler(args...);
        }
    }

private:
    struct Entry {
        int id = 0;
        Handler handler;
        bool isRemoved = false;
    };
    std::vector<std::shared_ptr<Entry>> handlers;
    int lastId = 0;
};

}  // namespace sf
