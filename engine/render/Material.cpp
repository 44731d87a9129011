/*
 * Keeps float properties in a plain list searched from the front by exact name, so lookup time
 * grows with the list.
 */
#include "engine/render/Material.h"

namespace engine {

float Material::GetFloat(const std::string& name, float fallback) const {
    for (const auto& f : floats)
        if (f.name == name) return f.value;
    return fallback;
}

// Overwriting in place keeps names unique and their order stable. Adding may reallocate floats,
// which invalidates references into it.
void Material::SetFloat(const std::string& name, float value) {
    for (auto& f : floats) {
        if (f.name == name) {
            f.value = value;
            return;
        }
    }
    floats.push_back({name, value});
}

bool Material::HasFloat(const std::string& name) const {
    for (const auto& f : floats)
        if (f.name == name) return true;
    return false;
}

std::shared_ptr<Material> Material::Copy() const {
    auto copy = std::make_shared<Material>();
    copy->color = color;
    copy->floats = floats;
    return copy;
}

} // namespace engine
