/*
 * Keeps requests in a list in issue order and decides when each may start. Add starts a request or
 * leaves it waiting; Finish removes an answered write and starts what it no longer blocks. A
 * started write must be finished, or later requests on overlapping nodes keep waiting.
 */
#include "cloud/CloudWriteOrder.h"

#include <algorithm>
#include <utility>

namespace sf {
namespace {

// The '/' test keeps siblings apart: "users/70" is not inside "users/7". An empty outer path is
// the root, which encloses every other node.
bool IsInside(std::string_view inner, std::string_view outer) {
    if (outer.empty()) return !inner.empty();
    return inner.size() > outer.size() && inner.starts_with(outer) && inner[outer.size()] == '/';
}

}  // namespace

bool IsSameOrNestedPath(std::string_view a, std::string_view b) {
    return a == b || IsInside(a, b) || IsInside(b, a);
}

void CloudWriteOrder::Add(std::string path, bool isWrite, Start start) {
    requests.push_back({isWrite ? nextTicket++ : 0, std::move(path), isWrite, std::move(start)});
    const auto added = std::prev(requests.end());
    if (!IsHeldBack(added)) Run(added);
}

void CloudWriteOrder::Finish(Ticket ticket) {
    const auto found = std::find_if(requests.begin(), requests.end(), [ticket](const Request& request) {
        return request.isWrite && request.ticket == ticket;
    });
    if (ticket == 0 || found == requests.end()) return;
    requests.erase(found);
    // A start may add or finish requests itself, so the search begins afresh after each.
    while (true) {
        auto ready = requests.begin();
        while (ready != requests.end() && (!ready->start || IsHeldBack(ready))) ++ready;
        if (ready == requests.end()) return;
        Run(ready);
    }
}

// Earlier writes count even if they are still waiting themselves, so a request cannot overtake
// one.
bool CloudWriteOrder::IsHeldBack(std::list<Request>::const_iterator request) const {
    return std::any_of(requests.begin(), request, [&](const Request& earlier) {
        return earlier.isWrite && IsSameOrNestedPath(earlier.path, request->path);
    });
}

void CloudWriteOrder::Run(std::list<Request>::iterator request) {
    const Ticket ticket = request->ticket;
    // Moved out and cleared before the call, because start may re-enter Add or Finish and remove
    // this entry; the iterator is not used afterwards.
    Start start = std::move(request->start);
    request->start = nullptr;
    if (!request->isWrite) requests.erase(request);
    start(ticket);
}

}  // namespace sf
