// A weak reference to a GameObject or Component: Get() turns null once the
// target has really been destroyed (at the end of the frame it was destroyed in),
// so game code can keep references to other objects without dangling.
#pragma once

#include <memory>

namespace sf {

template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* target, std::weak_ptr<const void> life) : target(target), life(std::move(life)) {}

    T* Get() const { return life.expired() ? nullptr : target; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ObjectRef(); }

private:
    T* target = nullptr;
    std::weak_ptr<const void> life;
};

}  // namespace sf
