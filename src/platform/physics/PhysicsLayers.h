// Layer numbers and masks the game relies on. A layer is a number 0-31; a mask
// has bit n set for layer n. Hit volumes (body and head) live on layer 9 and
// walkable world surfaces on layer 10, so shots test both and ground tests 10.
#pragma once

#include <cstdint>

namespace sf {

using LayerMask = std::uint32_t;

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr int kHitVolumeLayer = 9;
constexpr int kGroundLayer = 10;

constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask{1} << layer : 0;
}
constexpr LayerMask kShotLayerMask = LayerBit(kHitVolumeLayer) | LayerBit(kGroundLayer);  // 1536
constexpr LayerMask kGroundLayerMask = LayerBit(kGroundLayer);                            // 1024
constexpr LayerMask kHitVolumeLayerMask = LayerBit(kHitVolumeLayer);                      // 512

constexpr bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

}  // namespace sf
