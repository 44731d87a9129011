#pragma once
// The one registry of types that scene and asset files can name: components, assets, plain
// records and enumerations, each with its serialized fields and scene-bindable methods.
// Registration is explicit (RegisterEngineTypes, the game's own register functions); the file
// loader, the clone path and event lists work through it.
//
//   registry.AddComponent<Door, Behaviour>("Door")
//       .Field("openAngle", &Door::openAngle)
//       .Method("OpenDoor", &Door::OpenDoor);
//   registry.Extend<Door>("lock").Field("locked", &Door::locked);   // a named extension
//
// A class's own fields live in one Add call. A subsystem that adds operations to a class it does
// not own does so in a named extension: extensions survive the class being registered again and
// may run before or after it; one name registered again replaces its earlier fields.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Value.h"

namespace engine {

class TypeInfo;

/// What the loader gives a field reader: file-local object ids, assets and error reporting.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    /// The object with this id in the file being read, or nullptr.
    virtual GameObject* ObjectById(std::int64_t id) = 0;
    /// Loads (or reuses) an asset of the given type; on failure calls Fail and returns null.
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& path, const TypeInfo* expected) = 0;

    /// Records an error at the current field path; the first error wins.
    void Fail(const std::string& message);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    /// Field path for messages, e.g. "Levels[2]".
    void Push(const std::string& part) { path_.push_back(part); }
    /// Pushes "[index]". Built by appending: GCC 12 sees a false overlap in "[" + text (-Wrestrict).
    void PushIndex(std::size_t index) {
        std::string part = "[";
        part += std::to_string(index);
        part += ']';
        path_.push_back(std::move(part));
    }
    void Pop() { path_.pop_back(); }
    std::string FieldPath() const;

private:
    std::string error_;
    std::vector<std::string> path_;
};

/// What a field writer needs to refer to objects and assets.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    /// File id of a scene object, or 0 when it is not part of what is written.
    virtual std::int64_t IdOf(const GameObject& object) = 0;
};

/// Old object -> its copy, for the clone path.
struct Remap {
    std::unordered_map<const Object*, Object*> map;
    Object* operator()(Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

/// Reads, writes and copies one field of an owner (a component, asset or record).
class FieldOps {
public:
    virtual ~FieldOps() = default;
    virtual bool Read(const Value& v, void* owner, ReadContext& ctx) const = 0;
    virtual Value Write(const void* owner, WriteContext& ctx) const = 0;
    virtual void Copy(void* dst, const void* src, const Remap& remap) const = 0;
    /// Whether the bytes at `address` belong to this field of `owner`: "" for the field itself,
    /// "[i]" for element i of a list field, nothing when they do not.
    virtual std::optional<std::string> Locate(const void* owner, const void* address) const = 0;
};

struct FieldInfo {
    std::string name;
    std::shared_ptr<FieldOps> ops;
};

class MethodInfo {
public:
    std::string name;
    Argument::Kind argKind = Argument::Kind::None;
    /// For object arguments: finds the exact target on an object (its transform, a component).
    std::function<Object*(GameObject&, const std::string* componentName, ReadContext&)> resolveObject;
    /// For asset arguments: the expected asset type.
    std::type_index assetType = typeid(void);
    std::function<void(Object& target, const Argument&)> invoke;
};

enum class TypeKind { Component, Asset, Record, Object };

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    TypeKind Kind() const { return kind_; }
    const TypeInfo* Base() const;
    bool IsA(const TypeInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(createComponent_) || static_cast<bool>(createAsset_); }
    std::unique_ptr<Component> CreateComponent() const {
        return createComponent_ ? createComponent_() : nullptr;
    }
    std::shared_ptr<Asset> CreateAsset() const { return createAsset_ ? createAsset_() : nullptr; }
    /// The owner pointer that this type's fields expect, from an object of this type.
    void* Cast(Object& o) const { return cast_(o); }
    bool IsInstance(const Object& o) const { return isInstance_(o); }

    /// Own field (extensions included), then the bases'.
    const FieldInfo* FindField(const std::string& name) const;
    const MethodInfo* FindMethod(const std::string& name) const;
    /// Fields of the bases first, then this type's, each with the type that declares it.
    std::vector<std::pair<const TypeInfo*, const FieldInfo*>> AllFields() const;
    /// The fields of the class's own registration (no extensions, no bases).
    const std::vector<FieldInfo>& OwnFields() const { return fields_; }
    /// This type's fields: the class's own, then its extensions' in order of their names.
    std::vector<const FieldInfo*> DeclaredFields() const;
    /// Names of the extensions registered for this type, sorted.
    std::vector<std::string> ExtensionNames() const;

    /// Reads every member of `v` into an owner of this type; unknown members are errors.
    bool ReadFields(const Value& v, Object& owner, ReadContext& ctx,
                    const std::vector<std::string>& skip = {}) const;
    void CopyFields(Object& dst, const Object& src, const Remap& remap) const;
    Value WriteFields(const Object& owner, WriteContext& ctx) const;
    /// The name of the field of `owner` that holds `address` ("Levels[2]"), or "" when none does.
    std::string FieldHolding(const Object& owner, const void* address) const;

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;

    std::string name_;
    TypeKind kind_ = TypeKind::Component;
    std::type_index type_ = typeid(void);
    std::type_index base_ = typeid(void);
    std::function<std::unique_ptr<Component>()> createComponent_;
    std::function<std::shared_ptr<Asset>()> createAsset_;
    std::function<void*(Object&)> cast_;
    std::function<bool(const Object&)> isInstance_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    /// Fields and methods added by other subsystems, by extension name. Kept when the type is
    /// registered again; sorted by name so the order of registration never shows.
    struct Extension {
        std::vector<FieldInfo> fields;
        std::vector<MethodInfo> methods;
    };
    std::map<std::string, Extension> extensions_;
};

/// Fields of a plain record (a struct held by value inside a component or asset).
struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

template <class R>
struct RecordTable {
    static inline const RecordInfo* info = nullptr;
};

/// Names of an enumeration's values.
template <class E>
struct EnumTable {
    static inline std::string name;
    static inline std::vector<std::pair<std::string, int>> entries;
};

/// The name of an enumeration value, or its number as text when it has no name.
template <class E>
std::string EnumName(E value) {
    for (const auto& [n, v] : EnumTable<E>::entries)
        if (v == static_cast<int>(value)) return n;
    return std::to_string(static_cast<int>(value));
}

template <class T>
class TypeBuilder;
template <class R>
class RecordBuilder;

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index type) const;
    const RecordInfo* FindRecord(const std::string& name) const;

    template <class T, class Base>
    TypeBuilder<T> AddComponent(const std::string& name);
    template <class T, class Base = Asset>
    TypeBuilder<T> AddAsset(const std::string& name);
    /// A named extension of a type: more fields and methods from a subsystem that adds
    /// operations to a class it does not own. The type may be registered before or after; the
    /// same name registered again replaces that extension's earlier fields and methods.
    template <class T>
    TypeBuilder<T> Extend(const std::string& extension);
    /// A type that files can name but not create (engine built-ins such as Transform).
    template <class T, class Base = void>
    TypeBuilder<T> AddNamed(const std::string& name, TypeKind kind);
    template <class R>
    RecordBuilder<R> AddRecord(const std::string& name);
    template <class E>
    void AddEnum(const std::string& name, std::vector<std::pair<std::string, int>> entries);

    /// Makes (or returns) the entry for a type; the builders fill it.
    TypeInfo& Entry(const std::string& name, std::type_index type, std::type_index base, TypeKind kind);

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::string, std::unique_ptr<RecordInfo>> records_;
    // The entry an extension writes into: the type's own once registered, else a holder whose
    // extensions the type takes over when it is registered.
    TypeInfo& ExtensionHolder(std::type_index type);
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> holders_;
};

/// Registers the engine's own types (Transform, Behaviour, GameObject and the core set).
void RegisterCoreTypes();

} // namespace engine

#include "engine/core/Codecs.h"

namespace engine {

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info), fields_(info.fields_), methods_(info.methods_) {}
    TypeBuilder(TypeInfo& info, TypeInfo::Extension& extension)
        : info_(info), fields_(extension.fields), methods_(extension.methods) {}

    template <class V, class C>
    TypeBuilder& Field(const std::string& name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        fields_.push_back({name, MakeFieldOps<T>(member)});
        return *this;
    }

    template <class R, class C, class... A>
    TypeBuilder& Method(const std::string& name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the type or a base");
        static_assert(sizeof...(A) <= 1, "scene-bound methods take at most one argument");
        MethodInfo m;
        m.name = name;
        if constexpr (sizeof...(A) == 1) (DescribeArgument<A>(m), ...);
        m.invoke = [fn](Object& target, const Argument& arg) {
            T* self = dynamic_cast<T*>(&target);
            if (!self) return;
            if constexpr (sizeof...(A) == 0) {
                (self->*fn)();
                (void)arg;
            } else {
                (self->*fn)(ArgumentAs<std::decay_t<A>...>(arg));
            }
        };
        methods_.push_back(std::move(m));
        return *this;
    }

    TypeInfo& Info() { return info_; }

private:
    TypeInfo& info_;
    std::vector<FieldInfo>& fields_;
    std::vector<MethodInfo>& methods_;
};

template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}

    template <class V, class C>
    RecordBuilder& Field(const std::string& name, V C::*member) {
        static_assert(std::is_base_of_v<C, R>, "the field must belong to the record");
        info_.fields.push_back({name, MakeFieldOps<R>(member)});
        return *this;
    }

private:
    RecordInfo& info_;
};

template <class T, class Base>
TypeBuilder<T> TypeRegistry::AddComponent(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    static_assert(std::is_base_of_v<Base, T>, "Base must be a base of T");
    TypeInfo& info = Entry(name, typeid(T), typeid(Base), TypeKind::Component);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.createComponent_ = [] { return std::unique_ptr<Component>(new T()); };
    info.cast_ = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    info.isInstance_ = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return TypeBuilder<T>(info);
}

template <class T, class Base>
TypeBuilder<T> TypeRegistry::AddAsset(const std::string& name) {
    static_assert(std::is_base_of_v<Asset, T>, "assets derive from Asset");
    TypeInfo& info = Entry(name, typeid(T), typeid(Base), TypeKind::Asset);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.createAsset_ = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
    info.cast_ = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    info.isInstance_ = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> TypeRegistry::Extend(const std::string& extension) {
    TypeInfo& info = ExtensionHolder(typeid(T));
    TypeInfo::Extension& slot = info.extensions_[extension];
    slot = {};
    return TypeBuilder<T>(info, slot);
}

template <class T, class Base>
TypeBuilder<T> TypeRegistry::AddNamed(const std::string& name, TypeKind kind) {
    TypeInfo& info = Entry(name, typeid(T), typeid(Base), kind);
    info.cast_ = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    info.isInstance_ = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    return TypeBuilder<T>(info);
}

template <class R>
RecordBuilder<R> TypeRegistry::AddRecord(const std::string& name) {
    auto& slot = records_[name];
    if (!slot) slot = std::make_unique<RecordInfo>();
    slot->name = name;
    RecordTable<R>::info = slot.get();
    return RecordBuilder<R>(*slot);
}

template <class E>
void TypeRegistry::AddEnum(const std::string& name, std::vector<std::pair<std::string, int>> entries) {
    EnumTable<E>::name = name;
    EnumTable<E>::entries = std::move(entries);
}

} // namespace engine
