// A registry of platform services keyed by their interface type, so game logic
// reaches each service (preference store, HTTP, room service, analytics, ads...)
// through its interface and never sees the backend. Whoever wires the process
// (the Application, or a test) owns the service objects and registers them:
//
//     Services::Set<PreferenceStore>(&sqliteStore);
//     if (auto* store = Services::Get<PreferenceStore>()) store->...;
//
// Any header can define a new interface and register it; nothing here changes.
// Thread-safe; the registry never owns what it holds.
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "base/Log.h"

namespace sf {

class Services {
public:
    // Registers (or with null, removes) the service for interface T.
    template <class T>
    static void Set(T* service) {
        std::lock_guard lock(Mutex());
        if (service) {
            Table()[Key<T>()] = service;
        } else {
            Table().erase(Key<T>());
        }
    }

    // The service registered for T, or null (logged once per type) when none is.
    template <class T>
    static T* Get() {
        std::lock_guard lock(Mutex());
        auto found = Table().find(Key<T>());
        if (found != Table().end()) return static_cast<T*>(found->second);
        static bool isReported = false;
        if (!isReported) {
            isReported = true;
            LogError(std::string("No service registered for ") + typeid(T).name());
        }
        return nullptr;
    }

    template <class T>
    static bool Has() {
        std::lock_guard lock(Mutex());
        return Table().count(Key<T>()) != 0;
    }

    // Removes every registration (for tests and shutdown).
    static void Clear() {
        std::lock_guard lock(Mutex());
        Table().clear();
    }

private:
    template <class T>
    static const void* Key() {
        static const char key = 0;
        return &key;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::unordered_map<const void*, void*>& Table() {
        static std::unordered_map<const void*, void*> table;
        return table;
    }
};

// Registers a service for as long as it lives and restores what was there before.
template <class T>
class ScopedService {
public:
    explicit ScopedService(T* service) : previous(Services::Has<T>() ? Services::Get<T>() : nullptr) {
        Services::Set<T>(service);
    }
    ~ScopedService() { Services::Set<T>(previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* previous;
};

}  // namespace sf
