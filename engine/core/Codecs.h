/*
 * Chooses at compile time, from a field's C++ type, the code that converts it. Codec<V> supplies
 * Read, Write and Copy, and MemberFieldOps wraps them for one member behind the untyped FieldOps
 * interface. Containers and references call on further codecs or on the helpers in namespace
 * codec, passing along the ReadContext, WriteContext or Remap. ArgumentAs and DescribeArgument
 * make the same kind of choice by type for the single argument of a method, and the two must
 * agree.
 */
#pragma once
// How each kind of field value is read from a Value, written back and copied for a clone.
// Included by TypeRegistry.h; not for direct use.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Value.h"
#include "engine/math/Math.h"

namespace engine {

class ReadContext;
class WriteContext;
struct Remap;
class TypeInfo;
class GameObject;
class Transform;
struct RecordInfo;
// Supplies the info pointer that the general Codec uses for a record type R.
template <class R>
struct RecordTable;
// Supplies the name and the name-to-number entries that the enum codec passes to its helpers.
template <class E>
struct EnumTable;

namespace codec {
// These helpers are not templates, so their bodies need not be repeated for each field type. The
// Read functions return false on failure, and the codecs below then give up and pass that result
// on.
bool ExpectKind(const Value& v, Value::Kind kind, ReadContext& ctx);
bool ReadFloats(const Value& v, float* out, int count, ReadContext& ctx);
Value WriteFloats(const float* in, int count);
bool ReadQuat(const Value& v, Quat& out, ReadContext& ctx);
bool ReadInt(const Value& v, int& out, ReadContext& ctx);
bool ReadLayerMask(const Value& v, LayerMask& out, ReadContext& ctx);
bool ReadEnum(const Value& v, int& out, const std::string& enumName,
              const std::vector<std::pair<std::string, int>>& entries, ReadContext& ctx);
Value WriteEnum(int value, const std::vector<std::pair<std::string, int>>& entries);
/// {"ref": id, "component": name} -> the object and the optional component name.
bool ReadRef(const Value& v, GameObject*& object, const std::string*& componentName, ReadContext& ctx);
Value WriteRef(const Object* target, WriteContext& ctx);
/// The registered name of T, or a readable C++ name.
std::string TypeName(std::type_index type);
/// The component of `object` named `componentName` (or the first that `accepts`), else fail.
Object* FindComponent(GameObject& object, const std::string* componentName, std::type_index wanted,
                      const std::function<bool(Object&)>& accepts, ReadContext& ctx);
bool ReadAsset(const Value& v, std::shared_ptr<Asset>& out, std::type_index type, ReadContext& ctx);
Value WriteAsset(const std::shared_ptr<Asset>& asset);
bool ReadListeners(const Value& v, EventList& out, ReadContext& ctx);
Value WriteListeners(const EventList& list, WriteContext& ctx);
void CopyListeners(EventList& dst, const EventList& src, const Remap& remap);
bool ReadRecord(const Value& v, void* record, const RecordInfo* info, const char* cppName, ReadContext& ctx);
Value WriteRecord(const void* record, const RecordInfo* info, WriteContext& ctx);
void CopyRecord(void* dst, const void* src, const RecordInfo* info, const Remap& remap);
ObjectId RemapId(ObjectId id, const Remap& remap);
} // namespace codec

/// Resolves a reference in a file to the exact target of type T on `object`.
template <class T>
Object* ResolveTarget(GameObject& object, const std::string* componentName, ReadContext& ctx);

// The fallback for a type that no specialization matches, which therefore needs a RecordTable
// entry. The unnamed second parameter lets later specializations switch themselves on with
// enable_if.
template <class V, class = void>
struct Codec {
    // Plain records (registered with TypeRegistry::AddRecord).
    static bool Read(const Value& v, V& out, ReadContext& ctx) {
        return codec::ReadRecord(v, &out, RecordTable<V>::info, typeid(V).name(), ctx);
    }
    static Value Write(const V& in, WriteContext& ctx) {
        return codec::WriteRecord(&in, RecordTable<V>::info, ctx);
    }
    // Records are not simply assigned: remap goes along so that references inside them can be
    // redirected in a clone.
    static void Copy(V& dst, const V& src, const Remap& remap) {
        codec::CopyRecord(&dst, &src, RecordTable<V>::info, remap);
    }
};

template <>
struct Codec<bool> {
    static bool Read(const Value& v, bool& out, ReadContext& ctx) {
        // The kind is checked before out is written, so a failed read leaves the field with the
        // value it had. The other simple codecs follow the same pattern.
        if (!codec::ExpectKind(v, Value::Kind::Bool, ctx)) return false;
        out = v.AsBool();
        return true;
    }
    static Value Write(bool in, WriteContext&) { return in; }
    static void Copy(bool& dst, bool src, const Remap&) { dst = src; }
};

template <>
struct Codec<int> {
    static bool Read(const Value& v, int& out, ReadContext& ctx) { return codec::ReadInt(v, out, ctx); }
    static Value Write(int in, WriteContext&) { return in; }
    static void Copy(int& dst, int src, const Remap&) { dst = src; }
};

template <>
struct Codec<float> {
    static bool Read(const Value& v, float& out, ReadContext& ctx) {
        if (!codec::ExpectKind(v, Value::Kind::Number, ctx)) return false;
        // Narrows the parsed double, so a number such as 0.1 becomes the nearest float.
        out = static_cast<float>(v.AsNumber());
        return true;
    }
    static Value Write(float in, WriteContext&) { return in; }
    static void Copy(float& dst, float src, const Remap&) { dst = src; }
};

template <>
struct Codec<double> {
    static bool Read(const Value& v, double& out, ReadContext& ctx) {
        if (!codec::ExpectKind(v, Value::Kind::Number, ctx)) return false;
        out = v.AsNumber();
        return true;
    }
    static Value Write(double in, WriteContext&) { return in; }
    static void Copy(double& dst, double src, const Remap&) { dst = src; }
};

template <>
struct Codec<std::string> {
    static bool Read(const Value& v, std::string& out, ReadContext& ctx) {
        if (!codec::ExpectKind(v, Value::Kind::String, ctx)) return false;
        out = v.AsString();
        return true;
    }
    static Value Write(const std::string& in, WriteContext&) { return in; }
    static void Copy(std::string& dst, const std::string& src, const Remap&) { dst = src; }
};

// Handles the three vector sizes with one body, by treating a vector as N floats in a row starting
// at its first component.
template <int N>
struct VecCodec {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const Value& v, V& out, ReadContext& ctx) {
        return codec::ReadFloats(v, &out[0], N, ctx);
    }
    static Value Write(const V& in, WriteContext&) { return codec::WriteFloats(&in[0], N); }
    static void Copy(V& dst, const V& src, const Remap&) { dst = src; }
};
template <>
struct Codec<Vec2> : VecCodec<2> {};
template <>
struct Codec<Vec3> : VecCodec<3> {};
template <>
struct Codec<Vec4> : VecCodec<4> {};

template <>
struct Codec<Quat> {
    /// Three numbers are Euler angles (degrees); four are x, y, z, w.
    static bool Read(const Value& v, Quat& out, ReadContext& ctx) { return codec::ReadQuat(v, out, ctx); }
    // Writes four numbers, never Euler angles, so saving and loading again does not pass through
    // an angle conversion. The order x, y, z, w must match the one Read expects.
    static Value Write(const Quat& in, WriteContext&) {
        float f[4] = {in.x, in.y, in.z, in.w};
        return codec::WriteFloats(f, 4);
    }
    static void Copy(Quat& dst, const Quat& src, const Remap&) { dst = src; }
};

template <>
struct Codec<Color> {
    /// [r, g, b] or [r, g, b, a], channels 0..1.
    static bool Read(const Value& v, Color& out, ReadContext& ctx) {
        // Alpha starts at 1, so [0.2, 0.4, 0.6] reads as an opaque colour. The default survives
        // only in the three-number case, since four numbers overwrite it.
        float f[4] = {0, 0, 0, 1};
        if (v.IsArray() && v.AsArray().size() == 3) {
            // Only an array of exactly three takes this branch. Every other value, including one
            // that is not an array, goes to the four-number read, which decides whether it fails.
            if (!codec::ReadFloats(v, f, 3, ctx)) return false;
        } else if (!codec::ReadFloats(v, f, 4, ctx)) {
            return false;
        }
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    // Alpha is written even when it is 1, so a colour read as [1, 0, 0] is saved with four
    // numbers.
    static Value Write(const Color& in, WriteContext&) {
        float f[4] = {in.r, in.g, in.b, in.a};
        return codec::WriteFloats(f, 4);
    }
    static void Copy(Color& dst, const Color& src, const Remap&) { dst = src; }
};

template <>
struct Codec<LayerMask> {
    static bool Read(const Value& v, LayerMask& out, ReadContext& ctx) {
        return codec::ReadLayerMask(v, out, ctx);
    }
    // Saves the raw bits as one integer, not as layer names.
    static Value Write(const LayerMask& in, WriteContext&) { return Value::Integer(in.bits); }
    static void Copy(LayerMask& dst, const LayerMask& src, const Remap&) { dst = src; }
};

// Covers all enum types at once. Values pass through int on the way in and out, so an enumerator
// must fit in an int.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    /// A value's name or its number.
    static bool Read(const Value& v, E& out, ReadContext& ctx) {
        int i = 0;
        if (!codec::ReadEnum(v, i, EnumTable<E>::name, EnumTable<E>::entries, ctx)) return false;
        out = static_cast<E>(i);
        return true;
    }
    static Value Write(E in, WriteContext&) {
        return codec::WriteEnum(static_cast<int>(in), EnumTable<E>::entries);
    }
    static void Copy(E& dst, E src, const Remap&) { dst = src; }
};

template <class T>
struct Codec<Handle<T>> {
    /// null, {"ref": id} or {"ref": id, "component": "Type"}.
    static bool Read(const Value& v, Handle<T>& out, ReadContext& ctx) {
        // An explicit null is a valid value that clears the handle, unlike a reference that fails
        // to resolve, which leaves it as it was.
        if (v.IsNull()) {
            out = {};
            return true;
        }
        GameObject* object = nullptr;
        const std::string* componentName = nullptr;
        if (!codec::ReadRef(v, object, componentName, ctx)) return false;
        // The file names an object, but the handle may want one of its components, so T decides
        // which of the two ids is stored.
        Object* target = ResolveTarget<T>(*object, componentName, ctx);
        if (!target) return false;
        out = Handle<T>::FromId(target->Id());
        return true;
    }
    static Value Write(const Handle<T>& in, WriteContext& ctx) {
        // Looks the target up at the moment of writing, because the handle itself holds only an
        // id.
        return codec::WriteRef(Object::Resolve(in.Id()), ctx);
    }
    // Redirects a reference that points inside the cloned subtree. If the original refers to its
    // own child B, and remap pairs B with a copy, the clone refers to that copy. World::Clone must
    // have filled remap for the whole tree before this runs.
    static void Copy(Handle<T>& dst, const Handle<T>& src, const Remap& remap) {
        dst = Handle<T>::FromId(codec::RemapId(src.Id(), remap));
    }
};

template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    /// null or {"asset": "path/in/assets.json"}.
    static bool Read(const Value& v, std::shared_ptr<T>& out, ReadContext& ctx) {
        std::shared_ptr<Asset> a;
        if (!codec::ReadAsset(v, a, typeid(T), ctx)) return false;
        // The cast shares ownership with the pointer just read, and a null asset stays null.
        out = std::dynamic_pointer_cast<T>(a);
        return true;
    }
    static Value Write(const std::shared_ptr<T>& in, WriteContext&) { return codec::WriteAsset(in); }
    // Copies the pointer and not the asset, so a clone and its original share one record and a
    // change made through either shows in both.
    static void Copy(std::shared_ptr<T>& dst, const std::shared_ptr<T>& src, const Remap&) { dst = src; }
};

template <>
struct Codec<EventList> {
    /// [{"target": id, "component": "Type", "method": "Name", "arg": ...}, ...]
    static bool Read(const Value& v, EventList& out, ReadContext& ctx) {
        return codec::ReadListeners(v, out, ctx);
    }
    static Value Write(const EventList& in, WriteContext& ctx) { return codec::WriteListeners(in, ctx); }
    // Listeners name target objects, so they go through remap like handles and are not plainly
    // assigned.
    static void Copy(EventList& dst, const EventList& src, const Remap& remap) {
        codec::CopyListeners(dst, src, remap);
    }
};

template <class E>
struct Codec<std::vector<E>> {
    static bool Read(const Value& v, std::vector<E>& out, ReadContext& ctx);
    static Value Write(const std::vector<E>& in, WriteContext& ctx) {
        Value::Array a;
        for (const auto& e : in)
            a.push_back(Codec<E>::Write(e, ctx));
        return a;
    }
    // Clearing before resizing gives every element a fresh default value, so nothing from the old
    // contents remains. Each element then goes through its own codec, which is what redirects
    // handles held in a list. dst and src must be different vectors, because dst is emptied first.
    static void Copy(std::vector<E>& dst, const std::vector<E>& src, const Remap& remap) {
        dst.clear();
        dst.resize(src.size());
        for (std::size_t i = 0; i < src.size(); ++i)
            Codec<E>::Copy(dst[i], src[i], remap);
    }
};

// Reads into a separate vector and moves it into place only when every element has succeeded. If
// the third of five elements fails, out still holds its old list.
template <class E>
bool Codec<std::vector<E>>::Read(const Value& v, std::vector<E>& out, ReadContext& ctx) {
    if (!codec::ExpectKind(v, Value::Kind::Array, ctx)) return false;
    const auto& items = v.AsArray();
    std::vector<E> result(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The index is on the context's path while its element is read. Pop comes before the check
        // of ok, so the path stays balanced on the failing route too.
        ctx.PushIndex(i);
        bool ok = Codec<E>::Read(items[i], result[i], ctx);
        ctx.Pop();
        if (!ok) return false;
    }
    out = std::move(result);
    return true;
}

// Picks the target by type at compile time: the object itself, its transform, or a component. In
// the first two cases the component name from the file is ignored.
template <class T>
Object* ResolveTarget(GameObject& object, const std::string* componentName, ReadContext& ctx) {
    if constexpr (std::is_same_v<T, GameObject>) {
        (void)componentName;
        (void)ctx;
        return &object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        (void)componentName;
        (void)ctx;
        return &object.GetTransform();
    } else {
        // The lambda accepts anything that casts to T, so a reference to a base class can be met
        // by a derived component.
        return codec::FindComponent(
            object, componentName, typeid(T), [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; }, ctx);
    }
}

// ---- field and method plumbing ----

namespace codec {
// Lists whose elements lie side by side in memory (std::vector<bool> does not).
template <class V>
struct IsList : std::false_type {};
// Matches vectors with any allocator. The bool case is left out because its elements are packed
// bits without addresses, which the arithmetic in Locate needs.
template <class E, class A>
struct IsList<std::vector<E, A>> : std::bool_constant<!std::is_same_v<E, bool>> {};
} // namespace codec

// Reaches one member of an object known only by a void pointer. Owner is the registered class and
// C the class that declares the member, which may be a base of Owner. The pointer must have been
// made from an Owner, because static_cast from void does no adjustment for a base class.
template <class Owner, class V, class C>
class MemberFieldOps final : public FieldOps {
public:
    explicit MemberFieldOps(V C::*member) : member_(member) {}
    bool Read(const Value& v, void* owner, ReadContext& ctx) const override {
        return Codec<V>::Read(v, static_cast<Owner*>(owner)->*member_, ctx);
    }
    Value Write(const void* owner, WriteContext& ctx) const override {
        return Codec<V>::Write(static_cast<const Owner*>(owner)->*member_, ctx);
    }
    void Copy(void* dst, const void* src, const Remap& remap) const override {
        Codec<V>::Copy(static_cast<Owner*>(dst)->*member_, static_cast<const Owner*>(src)->*member_, remap);
    }
    // Tells whether an address belongs to this field. An empty string means the field's own bytes,
    // "[i]" means element i of a list, and nullopt means neither.
    std::optional<std::string> Locate(const void* owner, const void* address) const override {
        const V& field = static_cast<const Owner*>(owner)->*member_;
        // Compared as integers, because ordering pointers into unrelated objects has no specified
        // result.
        auto at = reinterpret_cast<std::uintptr_t>(address);
        auto begin = reinterpret_cast<std::uintptr_t>(&field);
        if (at >= begin && at < begin + sizeof(V)) return std::string();
        if constexpr (codec::IsList<V>::value) {
            using E = typename V::value_type;
            // A vector's elements live outside the field's own bytes, so they need a second range
            // check. With 4-byte floats, an address 8 bytes past data() gives "[2]".
            auto data = reinterpret_cast<std::uintptr_t>(field.data());
            if (!field.empty() && at >= data && at < data + field.size() * sizeof(E)) {
                // Appended, not "[" + text: GCC 12 sees a false overlap there (-Wrestrict).
                std::string index = "[";
                index += std::to_string((at - data) / sizeof(E));
                index += ']';
                return index;
            }
        }
        return std::nullopt;
    }

private:
    V C::*member_;
};

// Owner is given by the caller, while V and C follow from the member pointer. That lets inherited
// members be registered for a derived class.
template <class Owner, class V, class C>
std::shared_ptr<FieldOps> MakeFieldOps(V C::*member) {
    return std::make_shared<MemberFieldOps<Owner, V, C>>(member);
}

// Picks the slot of a stored argument that suits parameter type A. References and const are
// stripped for the choice, so const std::string& takes the string branch. The result may then
// refer into arg, which must outlive its use.
template <class A>
A ArgumentAs(const Argument& arg) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return arg.boolValue;
    } else if constexpr (std::is_same_v<D, int>) {
        return arg.intValue;
    } else if constexpr (std::is_same_v<D, float>) {
        return arg.floatValue;
    } else if constexpr (std::is_same_v<D, std::string>) {
        return arg.stringValue;
    } else if constexpr (std::is_pointer_v<D>) {
        using T = std::remove_pointer_t<D>;
        // The pointer is looked up from the stored id on each call, so no raw pointer is kept
        // between calls.
        return Handle<T>::FromId(arg.object).Get();
    } else if constexpr (requires { typename D::Target; }) {
        return D::FromId(arg.object);
    } else {
        return std::dynamic_pointer_cast<typename D::element_type>(arg.asset);
    }
}

/// Fills in how a method's one argument is read from a scene file.
template <class A>
void DescribeArgument(MethodInfo& m) {
    using D = std::decay_t<A>;
    // These branches must stay in step with ArgumentAs: the kind set here says how the value is
    // read from the file, and ArgumentAs later takes it from the matching slot.
    if constexpr (std::is_same_v<D, bool>) {
        m.argKind = Argument::Kind::Bool;
    } else if constexpr (std::is_same_v<D, int>) {
        m.argKind = Argument::Kind::Int;
    } else if constexpr (std::is_same_v<D, float>) {
        m.argKind = Argument::Kind::Float;
    } else if constexpr (std::is_same_v<D, std::string>) {
        m.argKind = Argument::Kind::String;
    } else if constexpr (std::is_pointer_v<D>) {
        using T = std::remove_pointer_t<D>;
        m.argKind = Argument::Kind::Object;
        // The lambda captures nothing and has T built in, so code that knows only the MethodInfo
        // can still find the exact object or component.
        m.resolveObject = [](GameObject& o, const std::string* component, ReadContext& ctx) {
            return ResolveTarget<T>(o, component, ctx);
        };
    } else if constexpr (requires { typename D::Target; }) {
        using T = typename D::Target;
        m.argKind = Argument::Kind::Object;
        m.resolveObject = [](GameObject& o, const std::string* component, ReadContext& ctx) {
            return ResolveTarget<T>(o, component, ctx);
        };
    } else {
        // Turns an unsupported parameter type into a readable compile error, provided it has an
        // element_type as shared pointers do.
        static_assert(std::is_base_of_v<Asset, typename D::element_type>, "unsupported argument type");
        m.argKind = Argument::Kind::Asset;
        // Keeps the wanted asset class as a runtime value, since T is no longer known when a file
        // is read.
        m.assetType = typeid(typename D::element_type);
    }
}

} // namespace engine
