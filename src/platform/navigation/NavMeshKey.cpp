/*
 * Runs bytes through OpenSSL's SHA-256 to give a bake its identity and a cache file its checksum.
 * A Digest serves one hash: construct it, add pieces, finish once. Pieces join without any mark
 * between them, so NavMeshKeyOf relies on a fixed field order and on a count before each array.
 */
#include "platform/navigation/NavMeshKey.h"

#include <openssl/evp.h>

#include <memory>

namespace sf {
namespace {

// Raised whenever the bake's steps or parameters change, so old cache files stop matching.
constexpr std::uint32_t kBakeVersion = 1;

class Digest {
public:
    Digest() : context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    }
    void Add(const void* data, std::size_t size) { EVP_DigestUpdate(context.get(), data, size); }
    // Hashes the bytes in memory, so the type must have no padding. Values that compare equal can
    // still differ here, as 0.0f and -0.0f do.
    template <class T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    NavMeshKey Finish() {
        // A SHA-256 digest is 32 bytes and fills the key exactly.
        NavMeshKey key{};
        unsigned int size = 0;
        EVP_DigestFinal_ex(context.get(), key.data(), &size);
        return key;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context;
};

}  // namespace

NavMeshKey Sha256(std::string_view bytes) {
    Digest digest;
    digest.Add(bytes.data(), bytes.size());
    return digest.Finish();
}

NavMeshKey NavMeshKeyOf(const NavMeshGeometry& geometry, const NavMeshBakeSettings& settings) {
    Digest digest;
    digest.AddValue(kBakeVersion);
    for (const float value : {settings.agentRadius, settings.agentHeight, settings.agentClimb,
                              settings.agentMaxSlope, settings.cellSize, settings.cellHeight}) {
        digest.AddValue(value);
    }
    digest.AddValue(settings.tileCells);
    // These count floats and ints, not vertices and triangles. The 64-bit width keeps the key
    // independent of size_t.
    const auto vertexCount = static_cast<std::uint64_t>(geometry.vertices.size());
    const auto indexCount = static_cast<std::uint64_t>(geometry.triangles.size());
    digest.AddValue(vertexCount);
    digest.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
    digest.AddValue(indexCount);
    digest.Add(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
    return digest.Finish();
}

std::string ToHex(const NavMeshKey& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(key.size() * 2);
    for (const std::uint8_t byte : key) {
        // High half first: 0xA7 becomes "a7".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    return text;
}

}  // namespace sf
