#pragma once
// Scene and asset files (JSON, format in docs/scene-format.md), the asset database and the
// build-index list. A bad file is refused whole with a message naming the file, object,
// component and field; the running game is left as it was.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Value.h"

namespace engine {

class World;
class GameObject;
class TypeInfo;

/// What a load gives back: success, or the one error that refused the file.
struct LoadResult {
    bool ok = false;
    std::string error;
    /// The root objects the file made, in file order.
    std::vector<Handle<GameObject>> roots;
    explicit operator bool() const { return ok; }
};

/// Loads data assets by path (relative to the assets folder) and shares them.
class AssetDatabase {
public:
    /// The assets folder (a setting; default "assets" under the working folder).
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    /// The file for an asset path, or nothing when the path leaves the assets folder.
    static std::optional<std::filesystem::path> Resolve(std::string_view assetPath);
    /// Loads (or reuses) the asset; `expected` (may be null) is the type the caller needs.
    static std::shared_ptr<Asset> Load(std::string_view assetPath, const TypeInfo* expected,
                                       std::string& error);
    /// Forgets every cached asset (between tests).
    static void Clear();
};

class SceneFile {
public:
    /// Adds the file's objects to the world (beside what is there).
    static LoadResult Load(World& world, const std::filesystem::path& file);
    /// As Load, from a text; `fileName` is used in messages.
    static LoadResult LoadText(World& world, std::string_view text, const std::string& fileName);
    /// Loads the file as the new scene: only if it loads cleanly is the old scene unloaded
    /// (objects kept across loads stay); then the new objects are created and enabled.
    static LoadResult Replace(World& world, const std::filesystem::path& file);
    /// Reads and parses a scene file without touching any world (safe on a worker thread).
    static std::optional<Value> Read(const std::filesystem::path& file, std::string& error);
    /// As Replace, from a scene already read by Read; `fileName` is used in messages.
    static LoadResult ReplaceWith(World& world, const Value& root, const std::string& fileName);

    /// The scene as a Value (objects, components and their serialized fields).
    static Value Write(const std::vector<GameObject*>& roots);
    static bool Save(const std::vector<GameObject*>& roots, const std::filesystem::path& file,
                     std::string& error);
};

/// Scenes by build index, from the list file (assets/scenes/build.json).
class BuildList {
public:
    /// Reads the list file; false (and an error) when it is missing or bad.
    static bool Load(const std::filesystem::path& listFile, std::string& error);
    static int Count();
    /// Forgets the list (no scene has a build index until the next Load).
    static void Clear();
    /// The scene file of a build index, or empty when the index has no scene.
    static std::filesystem::path SceneFile(int index);
    /// Requests a switch to that scene at the end of the frame; false when it has none. For a
    /// world run without a runtime (tools, tests); game code calls World::RequestSceneLoad.
    static bool RequestLoad(World& world, int index);
};

} // namespace engine
