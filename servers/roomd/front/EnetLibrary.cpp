/*
 * Counts ready holders under one mutex, so the first initialises ENet and the last shuts it down.
 */
#include "roomd/front/EnetLibrary.h"

#include <enet/enet.h>

#include <mutex>

#include "base/Log.h"

namespace sf {
namespace {

std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}
int holders = 0;

}  // namespace

EnetLibrary::EnetLibrary() {
    std::lock_guard lock(LibraryMutex());
    if (holders == 0 && enet_initialize() != 0) {
        LogError("ENet could not be initialised");
        // Left uncounted and not ready, so its destructor skips the decrement and the next holder
        // tries again.
        return;
    }
    ++holders;
    isReadyValue = true;
}

EnetLibrary::~EnetLibrary() {
    if (!isReadyValue) return;
    std::lock_guard lock(LibraryMutex());
    if (--holders == 0) enet_deinitialize();
}

}  // namespace sf
