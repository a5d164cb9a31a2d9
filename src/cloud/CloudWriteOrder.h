// Keeps this device's cloud writes in the order they were issued. Requests run on
// several connections at once, so a later write could reach the database before
// an earlier one and an older value (a whole-record sync) could win over a newer
// one (a rename). A write therefore waits until every earlier write to the same
// node, an enclosing node or a node inside it has its answer, and a read waits for
// those too, so it sees what this device wrote before it. Nothing waits for a
// read, and requests on unrelated nodes run side by side. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>

namespace sf {

class CloudWriteOrder {
public:
    // Names a started write until its answer; 0 for a read, which needs no Finish.
    using Ticket = std::uint64_t;
    using Start = std::function<void(Ticket)>;

    // Registers a request to `path` (node segments joined by "/", "" for the root);
    // `start` runs now when no earlier write overlaps it, else once those are finished.
    void Add(std::string path, bool isWrite, Start start);
    // The write has its answer (or has failed): the requests it held back may start.
    void Finish(Ticket ticket);

    // Writes not yet finished and requests not yet started.
    std::size_t Unfinished() const { return requests.size(); }

private:
    struct Request {
        Ticket ticket = 0;
        std::string path;
        bool isWrite = true;
        Start start;  // empty once started
    };
    bool IsHeldBack(std::list<Request>::const_iterator request) const;
    // Starts `request`; a read leaves the list, a write stays until it is finished.
    void Run(std::list<Request>::iterator request);

    std::list<Request> requests;  // in issue order
    Ticket nextTicket = 1;
};

// Whether one of two node paths is the other or lies inside it.
bool IsSameOrNestedPath(std::string_view a, std::string_view b);

}  // namespace sf
