#pragma once
// Data assets (orders, clips, materials, ...) are shared records loaded from files.

#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    ~Asset() override;
    /// Path of the file it came from, relative to the assets folder; empty for copies made in code.
    std::string path;

protected:
    Asset() = default;
};

/// Shared reference to an asset of type T.
template <class T>
using AssetRef = std::shared_ptr<T>;

} // namespace engine
