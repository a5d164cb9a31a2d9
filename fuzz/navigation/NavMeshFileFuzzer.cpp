// A cached navigation mesh file is outside input: fuzz its reader. The input is
// taken both as a whole file (framing, versions, checksum) and as a body alone,
// since no mutated body would pass the checksum; a body the tile checks accept
// is built into a Detour mesh and queried. Detour is not instrumented, so every
// block it allocates ends at a guard page: a read past a tile's end faults.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/navigation/DetourNavigation.h"
#include "platform/navigation/NavMeshFile.h"

namespace {

struct GuardedBlock {
    void* mapping;
    std::size_t mappingSize;
};

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// The block sits at the end of its pages (8-byte aligned), followed by an inaccessible page.
void* GuardedAlloc(std::size_t size, dtAllocHint) {
    const std::size_t page = PageSize();
    const std::size_t rounded = (size + 7) & ~std::size_t{7};
    const std::size_t header = sizeof(GuardedBlock);
    const std::size_t usable = ((rounded + header + page - 1) / page) * page;
    void* mapping =
        ::mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* base = static_cast<std::uint8_t*>(mapping);
    ::mprotect(base + usable, page, PROT_NONE);
    std::uint8_t* block = base + usable - rounded;
    const GuardedBlock record{mapping, usable + page};
    std::memcpy(block - header, &record, header);
    return block;
}

void GuardedFree(void* pointer) {
    if (!pointer) return;
    GuardedBlock record;
    std::memcpy(&record, static_cast<std::uint8_t*>(pointer) - sizeof record, sizeof record);
    ::munmap(record.mapping, record.mappingSize);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dtAllocSetCustom(GuardedAlloc, GuardedFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)sf::DecodeNavMeshFile(bytes, sf::NavMeshKey{});
    const sf::NavMeshFileResult body = sf::DecodeNavMeshBody(bytes);
    if (!body.mesh) return 0;
    auto navigation = sf::DetourNavigation::Create(*body.mesh);
    if (!navigation) return 0;
    // Query across the first tile's bounds, where the damaged polygons are.
    float bounds[6];
    std::memcpy(bounds, body.mesh->tiles.front().bytes.data() + offsetof(dtMeshHeader, bmin), sizeof bounds);
    const sf::Vector3 low{bounds[0], bounds[1], bounds[2]}, high{bounds[3], bounds[4], bounds[5]};
    const sf::Vector3 middle = sf::Lerp(low, high, 0.5f);
    sf::NavMeshPath path;
    navigation->CalculatePath(low, high, path);
    navigation->CalculatePath(middle, sf::Lerp(low, high, 0.9f), path);
    navigation->SamplePosition(middle, 5);
    navigation->Raycast(low, high);
    navigation->Raycast(middle, {high.x, middle.y, low.z});
    return 0;
}
