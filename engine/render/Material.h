#pragma once
// A material: a colour and named float properties ("_Exposure", ...). Scenes share material
// assets; code that changes one for itself works on a copy.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

/// One named float property of a material.
struct MaterialFloat {
    std::string name;
    float value = 0;
};

class Material : public Asset {
public:
    Material() = default;

    /// Base colour (linear RGBA, 0..1); for a sky, the colour at exposure 1.
    Color color = Color::White();
    /// Named float properties, in file order; names are unique.
    std::vector<MaterialFloat> floats;

    /// The property's value, or `fallback` when the material has none of that name.
    float GetFloat(const std::string& name, float fallback = 0) const;
    /// Sets a property, adding it when missing.
    void SetFloat(const std::string& name, float value);
    bool HasFloat(const std::string& name) const;

    /// A new material with the same colour and properties and no file path.
    std::shared_ptr<Material> Copy() const;
};

} // namespace engine
