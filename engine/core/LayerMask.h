#pragma once
// A set of physics layers (bit n = layer n). In files: a number, or an array of layer numbers.

#include <cstdint>
#include <initializer_list>

namespace engine {

struct LayerMask {
    std::uint32_t bits = 0xffffffffu;

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask Of(std::initializer_list<int> layers) {
        LayerMask m{0};
        for (int l : layers)
            m.bits |= 1u << l;
        return m;
    }
    bool operator==(const LayerMask&) const = default;
};

} // namespace engine
