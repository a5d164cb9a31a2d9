/*
 * Packs a baked mesh into one string and unpacks it again, treating what it reads as possibly
 * damaged. The encoder builds the body first because the header carries its size and checksum. The
 * decoder compares the header, hashes the body, and only then lets DecodeNavMeshBody walk the grid
 * and tiles, testing numbers before they are used. Both directions must name the fields in the
 * same order and widths, as nothing in the bytes marks where a field starts. A refusal returns a
 * reason and no mesh.
 */
#include "platform/navigation/NavMeshFile.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/navigation/DetourTileCheck.h"

namespace sf {
namespace {

constexpr char kMagic[8] = {'S', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t kFileVersion = 1;
// Magic, two versions, key, checksum and body size: 88 bytes. The decoder cuts the body off at
// this offset, so it must change together with the header fields the encoder writes.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 32 + 32 + 8;
// A tile grid never holds more than 4096 x 4096 tiles (the baker's limit).
constexpr std::uint32_t kMaxTiles = 1u << 22;
// The smallest tile a bake makes: 16 cells of 0.01 m.
constexpr float kMinTileSize = 0.16f;

// Appends the value as it lies in memory, so it suits only plain types without pointers. The
// encoder casts ints and sizes to fixed widths first, which keeps the layout independent of the
// platform's int and size_t.
template <class T>
void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Views bytes it does not own, so the buffer must outlive it. `at` never passes bytes.size(),
// which is why the subtractions below cannot wrap around. A failed read leaves both the position
// and the output untouched.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes(bytes) {}

    template <class T>
    bool Get(T& value) {
        if (bytes.size() - at < sizeof value) return false;
        // A field may start at any offset in the file, so it is copied out rather than read
        // through a cast pointer, which would need alignment.
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return true;
    }
    bool Take(std::size_t size, std::string_view& out) {
        // The size may come straight from the file. Comparing it with what is left, instead of
        // adding it to `at`, means a huge value cannot overflow the sum: with 10 bytes left,
        // 4294967295 is simply too many.
        if (bytes.size() - at < size) return false;
        out = bytes.substr(at, size);
        at += size;
        return true;
    }
    bool AtEnd() const { return at == bytes.size(); }

private:
    std::string_view bytes;
    std::size_t at = 0;
};

NavMeshFileResult Refused(std::string error) {
    NavMeshFileResult result;
    result.error = std::move(error);
    return result;
}

// A power of two has a single bit set, which value - 1 clears: 8 & 7 is 0, while 12 & 11 is 8.
// Zero would pass the bit test, so it is excluded first.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

}  // namespace

std::string EncodeNavMeshFile(const NavMeshKey& key, const NavMeshData& mesh) {
    std::string body;
    for (const float value : mesh.origin) Put(body, value);
    Put(body, mesh.tileWidth);
    Put(body, mesh.tileHeight);
    Put(body, std::int32_t(mesh.maxTiles));
    Put(body, std::int32_t(mesh.maxPolysPerTile));
    Put(body, std::uint32_t(mesh.tiles.size()));
    for (const NavMeshTileData& tile : mesh.tiles) {
        Put(body, std::int32_t(tile.x));
        Put(body, std::int32_t(tile.y));
        Put(body, std::uint32_t(tile.bytes.size()));
        body.append(reinterpret_cast<const char*>(tile.bytes.data()), tile.bytes.size());
    }
    std::string file(kMagic, sizeof kMagic);
    Put(file, kFileVersion);
    Put(file, std::uint32_t(DT_NAVMESH_VERSION));
    file.append(reinterpret_cast<const char*>(key.data()), key.size());
    // Covers the body alone; the decoder compares the header fields one by one instead.
    const NavMeshKey checksum = Sha256(body);
    file.append(reinterpret_cast<const char*>(checksum.data()), checksum.size());
    Put(file, std::uint64_t(body.size()));
    return file + body;
}

NavMeshFileResult DecodeNavMeshFile(std::string_view bytes, const NavMeshKey& key) {
    if (bytes.size() < kHeaderSize) return Refused("shorter than its header");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return Refused("not a navigation mesh file");
    Reader reader(bytes.substr(sizeof kMagic));
    std::uint32_t version = 0, tileVersion = 0;
    NavMeshKey storedKey{}, checksum{};
    std::uint64_t bodySize = 0;
    // These results need no check: the size test above guarantees 88 bytes, and after the 8 of the
    // magic the five fields take exactly the remaining 80.
    reader.Get(version);
    reader.Get(tileVersion);
    reader.Get(storedKey);
    reader.Get(checksum);
    reader.Get(bodySize);
    if (version != kFileVersion)
        return Refused("file version " + std::to_string(version) + " is not " + std::to_string(kFileVersion));
    if (tileVersion != std::uint32_t(DT_NAVMESH_VERSION))
        return Refused("baked for another Detour tile version");
    if (storedKey != key) return Refused("baked from other solids or settings");
    const std::string_view body = bytes.substr(kHeaderSize);
    if (bodySize != body.size())
        return Refused("truncated or overlong (body of " + std::to_string(body.size()) +
                       " bytes, header says " + std::to_string(bodySize) + ")");
    // The hash reads the whole body, so it comes after the cheap comparisons, which also give a
    // more telling reason for an outdated file.
    if (Sha256(body) != checksum) return Refused("checksum does not match (damaged)");
    return DecodeNavMeshBody(body);
}

NavMeshFileResult DecodeNavMeshBody(std::string_view body) {
    Reader reader(body);
    NavMeshData mesh;
    std::int32_t maxTiles = 0, maxPolys = 0;
    std::uint32_t tileCount = 0;
    // The origin is an array, so one Get takes all three floats. The fixed part is 12 + 5 * 4 = 32
    // bytes.
    if (!reader.Get(mesh.origin) || !reader.Get(mesh.tileWidth) || !reader.Get(mesh.tileHeight) ||
        !reader.Get(maxTiles) || !reader.Get(maxPolys) || !reader.Get(tileCount))
        return Refused("body shorter than its grid");
    for (const float value : {mesh.origin[0], mesh.origin[1], mesh.origin[2]}) {
        // NaN makes the range comparison false and would slip through it, hence the separate test
        // for finite values.
        if (!std::isfinite(value) || std::fabs(value) > 1e6f) return Refused("grid origin out of range");
    }
    // Queries visit every grid cell their box covers, so tiles may not be vanishingly small.
    const auto isTileSize = [](float size) {
        return std::isfinite(size) && size >= kMinTileSize && size <= 1e4f;
    };
    if (!isTileSize(mesh.tileWidth) || !isTileSize(mesh.tileHeight)) return Refused("tile size out of range");
    // 32-bit polygon references leave 22 bits for the tile and polygon indices together.
    if (!IsPowerOfTwo(maxTiles) || !IsPowerOfTwo(maxPolys) || maxTiles > (1 << 22) || maxPolys > (1 << 22) ||
        std::int64_t(maxTiles) * maxPolys > (std::int64_t{1} << 22))
        return Refused("grid capacity out of range");
    // Bounds the count before reserve() uses it, so a bad number cannot request a huge block of
    // memory. A mesh without tiles is refused too.
    if (tileCount == 0 || tileCount > std::uint32_t(maxTiles) || tileCount > kMaxTiles)
        return Refused("tile count out of range");
    // Both are now positive powers of two with a product of at most 2^22: 1024 tiles of 4096
    // polygons just fit, 2048 such tiles do not.
    mesh.maxTiles = maxTiles;
    mesh.maxPolysPerTile = maxPolys;
    mesh.tiles.reserve(tileCount);
    for (std::uint32_t i = 0; i < tileCount; ++i) {
        std::int32_t x = 0, y = 0;
        std::uint32_t size = 0;
        std::string_view bytes;
        if (!reader.Get(x) || !reader.Get(y) || !reader.Get(size) || !reader.Take(size, bytes))
            return Refused("tile " + std::to_string(i) + " is cut short");
        if (x < 0 || y < 0 || x >= 4096 || y >= 4096)
            return Refused("tile " + std::to_string(i) + " is off the grid");
        NavMeshTileData tile{x, y, {}};
        // `bytes` only points into the caller's buffer; the copy lets the mesh outlive it.
        tile.bytes.assign(bytes.begin(), bytes.end());
        if (const std::string problem =
                CheckDetourTile(tile.bytes.data(), tile.bytes.size(), {x, y, maxPolys});
            !problem.empty())
            return Refused("tile " + std::to_string(i) + ": " + problem);
        mesh.tiles.push_back(std::move(tile));
    }
    if (!reader.AtEnd()) return Refused("bytes after the last tile");
    NavMeshFileResult result;
    // Filled in only after the last check, so a caller never sees part of a mesh.
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace sf
