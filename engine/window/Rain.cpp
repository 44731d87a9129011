/*
 * Draws rain as slanted lines over the screen, after an optional dark veil. Each drop's place is
 * worked out afresh from its index and the world's time, so nothing is stored between frames and
 * the rain stands still when that time does.
 */
#include "engine/window/detail/Rain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/render/RainEffect.h"

namespace engine::window_detail {

namespace {

/// A fixed pseudo-random fraction 0..1 for drop `i` and `salt`: the same drops every run.
float Hash(std::uint32_t i, std::uint32_t salt) {
    std::uint32_t h = i * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

ImU32 Colour(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

} // namespace

int DrawRain(ImDrawList* dl, const World& world, const Vec2& size) {
    const RainEffect* rain = RainEffect::Find(world);
    if (!rain) return 0;
    if (rain->gloom > 0)
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(size.x, size.y),
                          Colour({0, 0, 0, std::min(rain->gloom, 1.0f)}));
    const int drops = std::clamp(rain->drops, 0, RainEffect::kMaxDrops);
    const float t = static_cast<float>(world.GetTime().time);
    const float length = std::clamp(rain->length, 0.0f, 1.0f) * size.y;
    const float thickness = std::max(1.0f, size.y / 720.0f);
    const ImU32 colour = Colour(rain->color);
    for (int i = 0; i < drops; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        // Speeds vary from 0.8 to 1.2 times the set one, in screen heights per second.
        const float fall = rain->speed * (0.8f + 0.4f * Hash(n, 3));
        float y = Hash(n, 2) + t * fall;
        // Keeps the fraction, so a drop at 2.3 heights is drawn at 0.3 and re-enters at the top.
        y -= std::floor(y);
        float x = Hash(n, 1) + rain->slant * y;
        x -= std::floor(x);
        // The position marks the lower end, so at y 0 the whole drop is still above the screen.
        const ImVec2 top(x * size.x, y * size.y - length);
        dl->AddLine(top, ImVec2(top.x + rain->slant * length, top.y + length), colour, thickness);
    }
    return drops;
}

} // namespace engine::window_detail
