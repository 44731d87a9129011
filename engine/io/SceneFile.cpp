/*
 * Turns parsed JSON into live objects and shared assets, and live objects back into JSON. A scene
 * load makes two passes inside one World::LoadScope: the first creates objects and components and
 * records ids, the second fills component fields, so a reference may point forwards; a failed
 * build abandons the scope. Asset references go through AssetDatabase::Load, which can re-enter
 * itself for nested assets and shares results through a cache. Saving numbers the whole tree
 * before writing it. The cache and the build list are statics without a lock, so their users must
 * not run on two threads at once.
 */
#include "engine/io/SceneFile.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/io/Json.h"

namespace engine {

namespace {

// ---- assets ----

struct AssetState {
    std::filesystem::path root = "assets";
    // Keyed by the path text exactly as the caller gave it, so "a.json" and "./a.json" are two
    // entries with two separate assets. The shared pointers keep an asset alive until Clear or
    // SetRoot.
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
    std::set<std::string> loading; // guards against assets that refer to themselves
};
AssetState& Assets() {
    static AssetState s;
    return s;
}

// Reads the fields of one asset. There is no scene around an asset, so each object id resolves to
// null; nested assets come from the database.
class AssetReadContext : public ReadContext {
public:
    GameObject* ObjectById(std::int64_t) override { return nullptr; }
    std::shared_ptr<Asset> LoadAsset(const std::string& path, const TypeInfo* expected) override {
        std::string error;
        auto a = AssetDatabase::Load(path, expected, error);
        // Hands the nested load's message to this context, so the outer Load can report it through
        // ctx.Error().
        if (!a) Fail(error);
        return a;
    }
};

// ---- scenes ----

class SceneReadContext : public ReadContext {
public:
    // Filled while objects are made and complete before the first component field is read.
    std::unordered_map<std::int64_t, GameObject*> ids;
    GameObject* ObjectById(std::int64_t id) override {
        auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    }
    std::shared_ptr<Asset> LoadAsset(const std::string& path, const TypeInfo* expected) override {
        std::string error;
        auto a = AssetDatabase::Load(path, expected, error);
        if (!a) Fail(error);
        return a;
    }
};

// A component whose fields wait for the second pass. Both pointers are borrowed: the parsed tree
// and the component have to stay where they are until Build returns.
struct PendingFields {
    const Value* data;
    Component* component;
    std::string where;
};

// Deepest object tree a file may hold (a root is level 1): the builder and the hooks recurse
// over children.
constexpr int kMaxObjectDepth = 100;

const char* const kObjectKeys[] = {"id",        "name",     "tag",   "layer",    "active",
                                   "position",  "rotation", "scale", "children", "keepAcrossLoads",
                                   "components"};

// Builds one file's objects in a world. It does not undo its work on failure: objects made before
// the error are left for the caller's LoadScope to abandon. Use one builder per file, since ids,
// pending fields and the error are never reset.
class SceneBuilder {
public:
    SceneBuilder(World& world, const std::string& file) : world_(world), file_(file) {}

    bool Build(const Value& root, LoadResult& result) {
        if (!root.IsMembers()) return Fail("", "a scene file holds an object with \"objects\"");
        for (const auto& [key, v] : root.AsMembers())
            if (key != "objects") return Fail("", "unknown top-level key '" + key + "'");
        const Value* objects = root.Find("objects");
        if (!objects || !objects->IsArray()) return Fail("", "\"objects\" must be an array");
        // Pass 1: objects and components, so that references can point anywhere in the file.
        for (const Value& o : objects->AsArray()) {
            GameObject* made = MakeObject(o, nullptr, "", 1);
            if (!made) return false;
            result.roots.emplace_back(made);
        }
        // Pass 2: fields.
        for (const PendingFields& p : pending_) {
            const TypeInfo* type = p.component->Type();
            // "type" and "enabled" sit beside the fields in the same JSON object but were dealt
            // with in MakeObject, so they are listed here as keys that are not fields.
            if (!type->ReadFields(*p.data, *p.component, ctx_, {"type", "enabled"}))
                return Fail(p.where, ctx_.Error());
        }
        // Marked last, once each component has read its fields, so a refused file never gets as
        // far as marking an object as kept.
        for (auto& r : keep_)
            if (GameObject* g = r.Get()) world_.KeepAcrossLoads(*g);
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& where, const std::string& message) {
        // The first error wins, and later calls leave it alone. A typical text is "a.json: object
        // 'Root/Arm': unknown key 'x'". The result is false so that callers can return it
        // directly; those returning a pointer add ", nullptr".
        if (error_.empty()) error_ = file_ + ": " + (where.empty() ? "" : where + ": ") + message;
        return false;
    }

    // A missing key leaves that part of the transform as CreateObject set it up. Each Pop comes
    // before the result is tested, so the context's field path is balanced on failure as well.
    bool ReadPlacement(const Value& o, GameObject& g, const std::string& where) {
        Transform& t = g.GetTransform();
        if (const Value* v = o.Find("position")) {
            Vec3 p;
            ctx_.Push("position");
            bool ok = Codec<Vec3>::Read(*v, p, ctx_);
            ctx_.Pop();
            if (!ok) return Fail(where, ctx_.Error());
            t.SetLocalPosition(p);
        }
        // WriteObject stores a rotation as three Euler angles, so the Quat codec must go on
        // accepting that form for saved scenes to load again.
        if (const Value* v = o.Find("rotation")) {
            Quat q;
            ctx_.Push("rotation");
            bool ok = Codec<Quat>::Read(*v, q, ctx_);
            ctx_.Pop();
            if (!ok) return Fail(where, ctx_.Error());
            t.SetLocalRotation(q);
        }
        if (const Value* v = o.Find("scale")) {
            Vec3 s;
            ctx_.Push("scale");
            bool ok = Codec<Vec3>::Read(*v, s, ctx_);
            ctx_.Pop();
            if (!ok) return Fail(where, ctx_.Error());
            t.SetLocalScale(s);
        }
        return true;
    }

    // Makes one object, then its components, then its children by recursion, so parents come
    // before children and siblings keep file order. Name, id and keys are checked before anything
    // is created; later failures leave the object in the world for LoadScope to abandon. Null
    // means that Fail has recorded the cause.
    GameObject* MakeObject(const Value& o, Transform* parent, const std::string& parentPath, int depth) {
        // With a root at depth 1, a chain of 100 objects passes and the 101st is refused. The path
        // named is the parent's, as this object's name has not been read yet.
        if (depth > kMaxObjectDepth)
            return Fail("object '" + parentPath + "'",
                        "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels"),
                   nullptr;
        if (!o.IsMembers())
            return Fail(parentPath.empty() ? "" : "object '" + parentPath + "'",
                        "each object must be a JSON object"),
                   nullptr;
        std::string name = "Object";
        if (const Value* n = o.Find("name")) {
            if (!n->IsString())
                return Fail("object under '" + parentPath + "'", "\"name\" must be a text"), nullptr;
            name = n->AsString();
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        std::string where = "object '" + path + "'";
        // 0 stands for "no id" here and is what IdOf gives for an object outside the saved set, so
        // a file may not use it as a real id.
        std::int64_t id = 0;
        if (const Value* v = o.Find("id")) {
            auto whole = v->AsExactInteger();
            if (!whole || *whole == 0)
                return Fail(where, "\"id\" must be a whole number other than 0, at most 2^53 either way"),
                       nullptr;
            id = *whole;
            where += " (id " + std::to_string(id) + ")";
            // The map spans the whole file, so ids must be unique across all roots and not just
            // among siblings.
            if (ctx_.ids.count(id))
                return Fail(where, "id " + std::to_string(id) + " is used twice"), nullptr;
        }
        // A misspelled key is refused instead of being ignored. A new object key must be added to
        // kObjectKeys as well as read below.
        for (const auto& [key, v] : o.AsMembers()) {
            bool known = false;
            for (const char* k : kObjectKeys)
                known = known || key == k;
            if (!known) return Fail(where, "unknown key '" + key + "'"), nullptr;
        }
        GameObject& g = world_.CreateObject(name, parent);
        if (id != 0) ctx_.ids[id] = &g;
        if (const Value* v = o.Find("tag")) {
            if (!v->IsString()) return Fail(where, "\"tag\" must be a text"), nullptr;
            g.tag = v->AsString();
        }
        if (const Value* v = o.Find("layer")) {
            // The whole-number test comes first, so 2.5 is refused and the cast below loses
            // nothing.
            if (!v->IsInteger() || v->AsNumber() < 0 || v->AsNumber() > 31)
                return Fail(where, "\"layer\" must be a whole number 0..31"), nullptr;
            g.SetLayer(static_cast<int>(v->AsNumber()));
        }
        if (const Value* v = o.Find("active")) {
            if (!v->IsBool()) return Fail(where, "\"active\" must be true or false"), nullptr;
            g.SetActive(v->AsBool());
        }
        if (const Value* v = o.Find("keepAcrossLoads")) {
            if (!v->IsBool()) return Fail(where, "\"keepAcrossLoads\" must be true or false"), nullptr;
            // Only noted here; Build applies it after the second pass.
            if (v->AsBool()) keep_.emplace_back(&g);
        }
        if (!ReadPlacement(o, g, where)) return nullptr;
        if (const Value* comps = o.Find("components")) {
            if (!comps->IsArray()) return Fail(where, "\"components\" must be an array"), nullptr;
            for (std::size_t i = 0; i < comps->AsArray().size(); ++i) {
                const Value& c = comps->AsArray()[i];
                const Value* type = c.Find("type");
                if (!c.IsMembers() || !type || !type->IsString())
                    return Fail(where + ", component " + std::to_string(i), "a component needs a \"type\""),
                           nullptr;
                // From here messages name the component by its type; until the type is known they
                // can only give its index.
                std::string cwhere = where + ", component " + type->AsString();
                const TypeInfo* info = TypeRegistry::Instance().Find(type->AsString());
                if (!info || info->Kind() != TypeKind::Component)
                    return Fail(cwhere, "unknown component type '" + type->AsString() + "'"), nullptr;
                std::unique_ptr<Component> made = info->CreateComponent();
                if (!made)
                    return Fail(cwhere,
                                "component type '" + type->AsString() + "' cannot be placed in a scene"),
                           nullptr;
                // The object takes ownership through the pointer, and the returned reference is
                // what the second pass writes to.
                Component& comp = g.AddComponent(std::move(made));
                if (const Value* e = c.Find("enabled")) {
                    // The flag belongs to Behaviour, so even "enabled": true is refused on a
                    // component of another kind.
                    auto* b = dynamic_cast<Behaviour*>(&comp);
                    if (!b)
                        return Fail(cwhere, "field 'enabled': this component has no enabled flag"), nullptr;
                    if (!e->IsBool()) return Fail(cwhere, "field 'enabled': expected a bool"), nullptr;
                    b->SetEnabled(e->AsBool());
                }
                pending_.push_back({&c, &comp, cwhere});
            }
        }
        if (const Value* kids = o.Find("children")) {
            if (!kids->IsArray()) return Fail(where, "\"children\" must be an array"), nullptr;
            for (const Value& k : kids->AsArray())
                if (!MakeObject(k, &g.GetTransform(), path, depth + 1)) return nullptr;
        }
        return &g;
    }

    World& world_;
    std::string file_;
    SceneReadContext ctx_;
    std::vector<PendingFields> pending_;
    std::vector<Handle<GameObject>> keep_;
    std::string error_;
};

// Common end of every scene load. `root` must hold a value, since it is dereferenced unchecked;
// callers return early when reading fails. It must also outlive the build, which keeps pointers
// into it.
LoadResult LoadInto(World& world, const std::optional<Value>& root, const std::string& fileName,
                    bool replace) {
    LoadResult result;
    // Opened before the builder creates anything and still open when UnloadScene runs, which is
    // how the new objects are told from the old scene.
    World::LoadScope scope(world);
    SceneBuilder builder(world, fileName);
    if (!builder.Build(*root, result)) {
        scope.Abandon();
        // If the third root is bad, two handles are already in the list; they refer to abandoned
        // objects and must not reach the caller.
        result.roots.clear();
        result.error = builder.Error();
        return result;
    }
    // Reached only after a complete build, so a refused file leaves the old scene loaded.
    if (replace) world.UnloadScene(); // the new objects are still waiting and stay
    result.ok = true;
    return result;
}

// ---- writing ----

class SceneWriteContext : public WriteContext {
public:
    std::unordered_map<const GameObject*, std::int64_t> ids;
    // Gives 0 for an object that is not under the roots being written, which no loaded object can
    // have as its id.
    std::int64_t IdOf(const GameObject& object) override {
        auto it = ids.find(&object);
        return it == ids.end() ? 0 : it->second;
    }
};

// Numbers the tree from 1, parent before children: a root with children A and B gets 1, 2 and 3.
// The right side of the assignment is evaluated before the left inserts the entry, so the first
// size is 0.
void AssignIds(const GameObject& g, SceneWriteContext& ctx) {
    ctx.ids[&g] = static_cast<std::int64_t>(ctx.ids.size() + 1);
    for (const Transform* c : g.GetTransform().Children())
        AssignIds(c->GetGameObject(), ctx);
}

// Leaves out what equals the default. The defaults tested here must match what a new object starts
// with, or a value would change between saving and loading.
Value WriteObject(const GameObject& g, SceneWriteContext& ctx) {
    Value o = Value::Members{};
    o.Set("id", Value::Integer(ctx.IdOf(g)));
    o.Set("name", g.name);
    if (g.tag != "Untagged") o.Set("tag", g.tag);
    if (g.Layer() != 0) o.Set("layer", g.Layer());
    if (!g.ActiveSelf()) o.Set("active", false);
    if (g.KeptAcrossLoads() && !g.GetTransform().Parent()) o.Set("keepAcrossLoads", true);
    const Transform& t = g.GetTransform();
    if (t.LocalPosition() != Vec3(0, 0, 0)) o.Set("position", Codec<Vec3>::Write(t.LocalPosition(), ctx));
    // The constructor takes w first, so this is the identity. The comparison is exact: (-1, 0, 0,
    // 0) is the same rotation but is still written.
    if (t.LocalRotation() != Quat(1, 0, 0, 0))
        o.Set("rotation", Codec<Vec3>::Write(t.LocalEulerAngles(), ctx));
    if (t.LocalScale() != Vec3(1, 1, 1)) o.Set("scale", Codec<Vec3>::Write(t.LocalScale(), ctx));
    Value::Array comps;
    for (const auto& c : g.Components()) {
        // The transform is also in the component list, but its data is already stored as position,
        // rotation and scale.
        if (c.get() == &t) continue;
        const TypeInfo* type = c->Type();
        // Such a component could not be created again on load, so it is dropped with a warning and
        // the rest of the object is still saved.
        if (!type || !type->CanCreate()) {
            Log::Warning("Not written: " + DescribeForLog(c.get()) + " has no registered type");
            continue;
        }
        Value cv = Value::Members{};
        cv.Set("type", type->Name());
        if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->IsEnabled()) cv.Set("enabled", false);
        // Held in a local so that the members outlive the loop; ranging over a temporary's members
        // would leave the loop with dangling references.
        Value fields = type->WriteFields(*c, ctx);
        for (auto& [k, v] : fields.AsMembers())
            cv.Set(k, v);
        comps.push_back(std::move(cv));
    }
    if (!comps.empty()) o.Set("components", std::move(comps));
    Value::Array kids;
    for (const Transform* child : t.Children())
        kids.push_back(WriteObject(child->GetGameObject(), ctx));
    if (!kids.empty()) o.Set("children", std::move(kids));
    return o;
}

// ---- build list ----

std::vector<std::filesystem::path>& BuildScenes() {
    // The position in this list is the build index. An empty path marks an index without a scene.
    static std::vector<std::filesystem::path> scenes;
    return scenes;
}

} // namespace

// ---- AssetDatabase ----

void AssetDatabase::SetRoot(const std::filesystem::path& root) {
    Assets().root = root;
    // Keys are relative to the root, so after a change the same key can mean another file. Assets
    // already handed out live on with their holders.
    Assets().cache.clear();
}

const std::filesystem::path& AssetDatabase::Root() { return Assets().root; }

// Works on the path text alone and does not look at the disk, so a result does not mean that the
// file exists. "mats/red.json" becomes "assets/mats/red.json" under the default root;
// "a/../b.json" is refused although it would end up inside.
std::optional<std::filesystem::path> AssetDatabase::Resolve(std::string_view assetPath) {
    std::filesystem::path p(assetPath);
    // On Windows "C:x" is not absolute, yet joining it to a root on another drive would discard
    // the root, hence the separate root-name test.
    if (assetPath.empty() || p.is_absolute() || p.has_root_name()) return std::nullopt;
    for (const auto& part : p)
        if (part == "..") return std::nullopt;
    return Assets().root / p;
}

std::shared_ptr<Asset> AssetDatabase::Load(std::string_view assetPath, const TypeInfo* expected,
                                           std::string& error) {
    auto& s = Assets();
    std::string key(assetPath);
    auto file = Resolve(assetPath);
    if (!file) {
        error = "asset path '" + key + "' must be relative to the assets folder and stay inside it";
        return nullptr;
    }
    // Applied to cached and fresh assets alike, using the object's dynamic type. With no expected
    // type anything passes, even an unregistered class.
    auto check = [&](const std::shared_ptr<Asset>& a) -> std::shared_ptr<Asset> {
        const TypeInfo* type = TypeRegistry::Instance().Find(typeid(*a));
        if (expected && !(type && type->IsA(*expected))) {
            error = "asset '" + key + "' is " + (type ? "a " + type->Name() : "of an unknown type") +
                    ", not a " + expected->Name();
            return nullptr;
        }
        return a;
    };
    // Entries are stored only after their fields were read, so a hit is a complete asset.
    if (auto it = s.cache.find(key); it != s.cache.end()) return check(it->second);
    // If a.json names b.json and b.json names a.json, the third call finds "a.json" here. Without
    // this test the calls would recurse without end.
    if (s.loading.count(key)) {
        error = "asset '" + key + "' refers to itself";
        return nullptr;
    }
    // ReadFile already puts the file's name into the error, so no prefix is added, unlike the
    // messages below.
    auto root = json::ReadFile(*file, error);
    if (!root) return nullptr;
    // "class", not "type": data records often have a field called type.
    const Value* type = root->Find("class");
    if (!type || !type->IsString()) {
        error = file->string() + ": an asset file needs a \"class\"";
        return nullptr;
    }
    const TypeInfo* info = TypeRegistry::Instance().Find(type->AsString());
    if (!info || info->Kind() != TypeKind::Asset || !info->CanCreate()) {
        error = file->string() + ": unknown asset type '" + type->AsString() + "'";
        return nullptr;
    }
    std::shared_ptr<Asset> asset = info->CreateAsset();
    asset->path = key;
    // Must come before ReadFields, which can re-enter Load through the context. The key is removed
    // on success and failure alike, so a failed asset can be tried again.
    s.loading.insert(key);
    AssetReadContext ctx;
    bool ok = info->ReadFields(*root, *asset, ctx, {"class"});
    s.loading.erase(key);
    if (!ok) {
        error = file->string() + ": " + ctx.Error();
        return nullptr;
    }
    // Cached before the type check: a caller expecting the wrong type gets an error, but the asset
    // stays available to those who ask for the right one.
    s.cache[key] = asset;
    return check(asset);
}

void AssetDatabase::Clear() { Assets().cache.clear(); }

// ---- SceneFile ----

LoadResult SceneFile::Load(World& world, const std::filesystem::path& file) {
    LoadResult result;
    auto root = json::ReadFile(file, result.error);
    if (!root) return result;
    return LoadInto(world, root, file.string(), false);
}

LoadResult SceneFile::LoadText(World& world, std::string_view text, const std::string& fileName) {
    LoadResult result;
    std::string cause;
    auto root = json::Parse(text, cause);
    if (!root) {
        // Parse knows only the text, so the name is added here; ReadFile does this itself.
        result.error = fileName + ": " + cause;
        return result;
    }
    return LoadInto(world, root, fileName, false);
}

LoadResult SceneFile::Replace(World& world, const std::filesystem::path& file) {
    LoadResult result;
    auto root = json::ReadFile(file, result.error);
    if (!root) return result;
    return LoadInto(world, root, file.string(), true);
}

std::optional<Value> SceneFile::Read(const std::filesystem::path& file, std::string& error) {
    return json::ReadFile(file, error);
}

LoadResult SceneFile::ReplaceWith(World& world, const Value& root, const std::string& fileName) {
    // The tree is copied into a temporary that lives until LoadInto returns, long enough for the
    // builder's pointers into it.
    return LoadInto(world, std::optional<Value>(root), fileName, true);
}

// Ids are assigned across all roots before any object is written, so a field in the first root can
// refer to an object in the last. Roots must be non-null and distinct, and none may lie under
// another: that object would be written twice with one id, which a load refuses.
Value SceneFile::Write(const std::vector<GameObject*>& roots) {
    SceneWriteContext ctx;
    for (const GameObject* r : roots)
        AssignIds(*r, ctx);
    Value::Array objects;
    for (const GameObject* r : roots)
        objects.push_back(WriteObject(*r, ctx));
    Value out = Value::Members{};
    out.Set("objects", std::move(objects));
    return out;
}

// Writes to a neighbouring ".tmp" file and then renames it over the target, so the previous file
// is not truncated while the new text is being written.
bool SceneFile::Save(const std::vector<GameObject*>& roots, const std::filesystem::path& file,
                     std::string& error) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        // The enclosing block closes the stream before the rename; Windows can refuse to rename a
        // file that is still open.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = file.string() + ": cannot be written";
            return false;
        }
        out << json::Write(Write(roots)) << "\n";
        if (!out) {
            error = file.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    // The error_code form reports failure through `ec` instead of throwing, and replaces an
    // existing target.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// ---- BuildList ----

bool BuildList::Load(const std::filesystem::path& listFile, std::string& error) {
    auto root = json::ReadFile(listFile, error);
    if (!root) return false;
    const Value* scenes = root->Find("scenes");
    if (!scenes || !scenes->IsArray()) {
        error = listFile.string() + ": needs \"scenes\": an array of scene paths (or null)";
        return false;
    }
    // Collected apart and moved in at the end, so a bad list leaves the previous one in force.
    std::vector<std::filesystem::path> out;
    for (std::size_t i = 0; i < scenes->AsArray().size(); ++i) {
        const Value& v = scenes->AsArray()[i];
        if (v.IsNull()) {
            // Null keeps its place so later indices do not shift: in ["a.json", null, "b.json"]
            // the last scene has index 2 and Count is 3.
            out.emplace_back();
            continue;
        }
        // Resolved against the root in force now; a later SetRoot does not alter the list. A scene
        // file that does not exist is noticed only when it is loaded.
        auto file = v.IsString() ? AssetDatabase::Resolve(v.AsString()) : std::nullopt;
        if (!file) {
            error = listFile.string() + ": scene " + std::to_string(i) +
                    " must be a path inside the assets folder";
            return false;
        }
        out.push_back(*file);
    }
    BuildScenes() = std::move(out);
    return true;
}

void BuildList::Clear() { BuildScenes().clear(); }

int BuildList::Count() { return static_cast<int>(BuildScenes().size()); }

std::filesystem::path BuildList::SceneFile(int index) {
    // Out of range gives the same empty path as a null entry, so callers need a single test.
    if (index < 0 || index >= Count()) return {};
    return BuildScenes()[static_cast<std::size_t>(index)];
}

bool BuildList::RequestLoad(World& world, int index) {
    std::filesystem::path file = SceneFile(index);
    if (file.empty()) return false;
    // Path and index are captured by value because the callback outlives this call and the list
    // may change before it runs. The true returned below means only that the switch was requested;
    // a failed load is logged later.
    world.RequestSceneChange([file, index](World& w) {
        // Before "::" the name SceneFile means the class, although BuildList has a function of
        // that name: lookup there ignores functions.
        LoadResult r = SceneFile::Replace(w, file);
        if (!r) {
            Log::Error(r.error);
            return;
        }
        // Set only after a successful switch, so after a failure the active index is left as it
        // was, like the scene itself.
        w.SetActiveBuildIndex(index);
    });
    return true;
}

} // namespace engine
