/*
 * Holds the runtime descriptions of types and turns their fields, references, assets and event
 * listeners into Value trees and back. Types are registered first; reading and writing then walk a
 * type and its bases, and hand each field to its own codec. Failures go into a shared ReadContext,
 * which tracks the path to the current field, so each Push needs its Pop on every way out. Copying
 * takes the same field tables but sends object references through a remap function.
 */
#include "engine/core/TypeRegistry.h"

#include <cmath>
#include <cxxabi.h>
#include <stdexcept>

#include "engine/core/World.h"

namespace engine {

Asset::~Asset() = default;

// ---- read context ----

void ReadContext::Fail(const std::string& message) {
    // Keeps the first error only. The innermost reader fails first and knows the most, so callers
    // further out may report again without hiding its message.
    if (!error_.empty()) return;
    std::string where = FieldPath();
    error_ = where.empty() ? message : "field '" + where + "': " + message;
}

std::string ReadContext::FieldPath() const {
    std::string out;
    for (const auto& p : path_) {
        // Parts are joined by dots, except that an index part attaches directly: "items", "[2]",
        // "size" gives "items[2].size".
        if (!out.empty() && p[0] != '[') out += '.';
        out += p;
    }
    return out;
}

// ---- type info ----

const TypeInfo* TypeInfo::Base() const { return TypeRegistry::Instance().Find(base_); }

// Compares addresses, which works because the registry keeps one TypeInfo per registered name. A
// type counts as its own kind. The walk stops at the first base that is not registered, because
// Base() then returns null.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t == &other) return true;
    return false;
}

// The pointers lead into this TypeInfo's own tables, so they must not be kept across a new
// registration of the type, which replaces its own part.
std::vector<const FieldInfo*> TypeInfo::DeclaredFields() const {
    std::vector<const FieldInfo*> out;
    for (const auto& f : fields_)
        out.push_back(&f);
    for (const auto& [name, extension] : extensions_)
        for (const auto& f : extension.fields)
            out.push_back(&f);
    return out;
}

std::vector<std::string> TypeInfo::ExtensionNames() const {
    std::vector<std::string> out;
    for (const auto& [name, extension] : extensions_)
        out.push_back(name);
    return out;
}

// Searches from the most derived type upwards, so a field of a derived type hides one of the same
// name in a base.
const FieldInfo* TypeInfo::FindField(const std::string& name) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (const FieldInfo* f : t->DeclaredFields())
            if (f->name == name) return f;
    return nullptr;
}

// At each level the type's own methods win over those of its extensions, and both win over
// anything in a base.
const MethodInfo* TypeInfo::FindMethod(const std::string& name) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        for (const auto& m : t->methods_)
            if (m.name == name) return &m;
        for (const auto& [extensionName, extension] : t->extensions_)
            for (const auto& m : extension.methods)
                if (m.name == name) return &m;
    }
    return nullptr;
}

std::vector<std::pair<const TypeInfo*, const FieldInfo*>> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->Base())
        chain.push_back(t);
    std::vector<std::pair<const TypeInfo*, const FieldInfo*>> out;
    // The chain was collected from derived to base and is walked backwards, so base fields come
    // first: for Transform, those of Component precede its own.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo* f : (*it)->DeclaredFields())
            out.emplace_back(*it, f);
    return out;
}

// Goes by the keys present in the value, so a field that is not mentioned keeps what the owner
// already holds. An unknown key is an error rather than being passed over; keys that the caller
// handles itself belong in `skip`. Reading stops at the first failure, and fields read before it
// stay changed.
bool TypeInfo::ReadFields(const Value& v, Object& owner, ReadContext& ctx,
                          const std::vector<std::string>& skip) const {
    if (!v.IsMembers()) {
        ctx.Fail("expected an object with fields, found " + std::string(Value::KindName(v.GetKind())));
        return false;
    }
    for (const auto& [key, value] : v.AsMembers()) {
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        const TypeInfo* declaring = nullptr;
        const FieldInfo* field = nullptr;
        for (const TypeInfo* t = this; t && !field; t = t->Base()) {
            for (const FieldInfo* f : t->DeclaredFields()) {
                if (f->name == key) {
                    field = f;
                    declaring = t;
                    break;
                }
            }
        }
        ctx.Push(key);
        if (!field) {
            ctx.Fail("unknown field of " + name_);
            ctx.Pop();
            return false;
        }
        // The field's codec works on the part of the object that belongs to the declaring type, so
        // the owner is cast to that type and not to the most derived one.
        bool ok = field->ops->Read(value, declaring->Cast(owner), ctx);
        ctx.Pop();
        if (!ok) return false;
    }
    return true;
}

// The const_cast is there because Cast takes a mutable object; the source is only read, as Copy
// takes it as const.
void TypeInfo::CopyFields(Object& dst, const Object& src, const Remap& remap) const {
    for (const auto& [declaring, field] : AllFields())
        field->ops->Copy(declaring->Cast(dst), declaring->Cast(const_cast<Object&>(src)), remap);
}

// Each codec says whether the address lies inside its field and, if so, with which suffix; the
// result is the field name plus that suffix. An empty string means that no field holds the
// address.
std::string TypeInfo::FieldHolding(const Object& owner, const void* address) const {
    for (const auto& [declaring, field] : AllFields())
        if (auto where = field->ops->Locate(declaring->Cast(const_cast<Object&>(owner)), address))
            return field->name + *where;
    return {};
}

Value TypeInfo::WriteFields(const Object& owner, WriteContext& ctx) const {
    Value out = Value::Members{};
    for (const auto& [declaring, field] : AllFields())
        out.Set(field->name, field->ops->Write(declaring->Cast(const_cast<Object&>(owner)), ctx));
    return out;
}

// ---- registry ----

TypeRegistry& TypeRegistry::Instance() {
    // Built on the first call, so registrations that run during static initialisation find a
    // working registry in whatever order they come.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const RecordInfo* TypeRegistry::FindRecord(const std::string& name) const {
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::Entry(const std::string& name, std::type_index type, std::type_index base,
                              TypeKind kind) {
    auto& slot = byName_[name];
    // Repeating a name for the same C++ type is allowed and rebuilds the entry; using it for a
    // different type throws before anything is changed.
    if (slot && slot->type_ != type) throw std::logic_error("type name '" + name + "' is registered twice");
    if (!slot) slot = std::make_unique<TypeInfo>();
    // Registering again starts the class's own part afresh (tests register more than once);
    // extensions stay, and those made before the type was registered join it now.
    auto extensions = std::move(slot->extensions_);
    // Extensions parked by ExtensionHolder are merged in here. One with the same name as an
    // extension the entry already has replaces it. The holder is then erased, so later extensions
    // go straight to the entry.
    if (auto held = holders_.find(type); held != holders_.end()) {
        for (auto& [extensionName, extension] : held->second->extensions_)
            extensions[extensionName] = std::move(extension);
        holders_.erase(held);
    }
    *slot = TypeInfo{};
    slot->extensions_ = std::move(extensions);
    slot->name_ = name;
    slot->type_ = type;
    slot->base_ = base;
    slot->kind_ = kind;
    // The entry was reset in place, so TypeInfo pointers handed out earlier still point at this
    // type after it is registered again.
    byType_[type] = slot.get();
    return *slot;
}

// Lets an extension be declared before its type is registered. Until then it collects in a
// nameless TypeInfo stored under the C++ type, which Entry later empties into the real one.
TypeInfo& TypeRegistry::ExtensionHolder(std::type_index type) {
    if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
    auto& held = holders_[type];
    if (!held) held = std::make_unique<TypeInfo>();
    return *held;
}

// The order of these calls does not matter for inheritance: a base is stored as a C++ type and
// looked up each time Base() is called. Only methods listed here can be named by scene listeners.
void RegisterCoreTypes() {
    auto& r = TypeRegistry::Instance();
    r.AddNamed<GameObject>("GameObject", TypeKind::Object).Method("SetActive", &GameObject::SetActive);
    r.AddNamed<Component>("Component", TypeKind::Component);
    r.AddNamed<Transform, Component>("Transform", TypeKind::Component);
    r.AddNamed<Behaviour, Component>("Behaviour", TypeKind::Component)
        .Method("SetEnabled", &Behaviour::SetEnabled);
}

// ---- codecs ----

namespace codec {

bool ExpectKind(const Value& v, Value::Kind kind, ReadContext& ctx) {
    if (v.GetKind() == kind) return true;
    ctx.Fail(std::string("expected ") + Value::KindName(kind) + ", found " + Value::KindName(v.GetKind()));
    return false;
}

bool ReadInt(const Value& v, int& out, ReadContext& ctx) {
    if (!ExpectKind(v, Value::Kind::Number, ctx)) return false;
    double d = v.AsNumber();
    // The range is checked while the value is still a double, because converting an out-of-range
    // double to int is undefined. 2.5 fails the floor test, and so does NaN, which never equals
    // itself.
    if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0) {
        ctx.Fail("expected a whole number, found a number with a fraction or out of range");
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

// The two forms mean different things. A number is the mask itself, so 3 selects layers 0 and 1;
// an array lists layers, so [3] selects layer 3 alone, and [0, 3] gives 1 | 8 = 9. An empty array
// gives an empty mask.
bool ReadLayerMask(const Value& v, LayerMask& out, ReadContext& ctx) {
    if (v.IsInteger() && v.AsNumber() >= 0 && v.AsNumber() <= 4294967295.0) {
        out.bits = static_cast<std::uint32_t>(v.AsNumber());
        return true;
    }
    if (v.IsArray()) {
        LayerMask m{0};
        for (const Value& e : v.AsArray()) {
            if (!e.IsInteger() || e.AsNumber() < 0 || e.AsNumber() > 31) {
                ctx.Fail("a layer list holds layer numbers 0..31");
                return false;
            }
            m.bits |= 1u << static_cast<int>(e.AsNumber());
        }
        // Assigned only once every entry has passed, so a bad list leaves the old mask alone.
        out = m;
        return true;
    }
    ctx.Fail("expected a layer mask: a number or an array of layer numbers");
    return false;
}

bool ReadFloats(const Value& v, float* out, int count, ReadContext& ctx) {
    if (!v.IsArray() || static_cast<int>(v.AsArray().size()) != count) {
        ctx.Fail("expected an array of " + std::to_string(count) + " numbers");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const Value& e = v.AsArray()[static_cast<std::size_t>(i)];
        if (!e.IsNumber()) {
            ctx.Fail("expected an array of " + std::to_string(count) + " numbers");
            return false;
        }
        // Elements are stored as they are checked, so a wrong entry further on leaves the earlier
        // ones already written.
        out[i] = static_cast<float>(e.AsNumber());
    }
    return true;
}

Value WriteFloats(const float* in, int count) {
    Value::Array a;
    for (int i = 0; i < count; ++i)
        a.emplace_back(in[i]);
    return a;
}

// The array length picks the form: three numbers are Euler angles in degrees, four are a
// quaternion.
bool ReadQuat(const Value& v, Quat& out, ReadContext& ctx) {
    float f[4];
    if (v.IsArray() && v.AsArray().size() == 3) {
        if (!ReadFloats(v, f, 3, ctx)) return false;
        out = math::Euler(f[0], f[1], f[2]);
        return true;
    }
    if (v.IsArray() && v.AsArray().size() == 4) {
        if (!ReadFloats(v, f, 4, ctx)) return false;
        // The data holds x, y, z, w while the constructor takes w first, hence the f[3] in front.
        Quat q(f[3], f[0], f[1], f[2]);
        float len = glm::length(q);
        // Written as a negated comparison so that a NaN length is refused as well. Other lengths
        // are normalised: [0, 0, 0, 2] becomes the identity.
        if (!(len > 1e-6f)) {
            ctx.Fail("a rotation of length zero");
            return false;
        }
        out = q / len;
        return true;
    }
    ctx.Fail("expected Euler angles [x, y, z] (degrees) or a quaternion [x, y, z, w]");
    return false;
}

bool ReadEnum(const Value& v, int& out, const std::string& enumName,
              const std::vector<std::pair<std::string, int>>& entries, ReadContext& ctx) {
    if (v.IsString()) {
        for (const auto& [n, value] : entries) {
            if (n == v.AsString()) {
                out = value;
                return true;
            }
        }
        ctx.Fail("'" + v.AsString() + "' is not a value of " +
                 (enumName.empty() ? "this enumeration" : enumName));
        return false;
    }
    // A number is taken without checking it against the entries. That matches WriteEnum, which
    // falls back to the number for a value without a name, so such values survive a save and load.
    if (v.IsNumber()) return ReadInt(v, out, ctx);
    ctx.Fail("expected a value name or number");
    return false;
}

Value WriteEnum(int value, const std::vector<std::pair<std::string, int>>& entries) {
    for (const auto& [n, v] : entries)
        if (v == value) return n;
    return value;
}

// On success `componentName` is null when the reference names no component; otherwise it points
// into `v`, so the value must outlive its use.
bool ReadRef(const Value& v, GameObject*& object, const std::string*& componentName, ReadContext& ctx) {
    const Value* ref = v.Find("ref");
    if (!v.IsMembers() || !ref) {
        ctx.Fail("expected a reference {\"ref\": id}");
        return false;
    }
    for (const auto& [key, value] : v.AsMembers()) {
        if (key != "ref" && key != "component") {
            ctx.Fail("unknown key '" + key + "' in a reference");
            return false;
        }
    }
    auto whole = ref->AsExactInteger();
    if (!whole) {
        ctx.Fail("a reference id must be a whole number, at most 2^53 either way");
        return false;
    }
    std::int64_t id = *whole;
    object = ctx.ObjectById(id);
    if (!object) {
        ctx.Fail("reference to nothing (no object with id " + std::to_string(id) + ")");
        return false;
    }
    componentName = nullptr;
    if (const Value* c = v.Find("component")) {
        if (!c->IsString()) {
            ctx.Fail("a reference's component must be a type name");
            return false;
        }
        componentName = &c->AsString();
    }
    return true;
}

// Gives null for whatever cannot be referred to: no target, something that is neither an object
// nor a component, or an object to which the context gives id 0.
Value WriteRef(const Object* target, WriteContext& ctx) {
    if (!target) return nullptr;
    const GameObject* object = dynamic_cast<const GameObject*>(target);
    const Component* component = dynamic_cast<const Component*>(target);
    if (component) object = &component->GetGameObject();
    if (!object) return nullptr;
    std::int64_t id = ctx.IdOf(*object);
    if (id == 0) return nullptr;
    Value out = Value::Members{};
    // A Transform is written as its object alone, since every object has exactly one and the name
    // would add nothing. Another registered component on object 5 gives {"ref": 5, "component":
    // its type name}.
    out.Set("ref", Value::Integer(id));
    if (component && !dynamic_cast<const Transform*>(component) && component->Type())
        out.Set("component", component->Type()->Name());
    return out;
}

// Falls back from the registered name to the demangled C++ name, then to the raw one, so error
// messages can name unregistered types too.
std::string TypeName(std::type_index type) {
    if (const TypeInfo* t = TypeRegistry::Instance().Find(type)) return t->Name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released with free; on failure the
    // pointer is null, which free accepts.
    std::free(demangled);
    return out;
}

Object* FindComponent(GameObject& object, const std::string* componentName, std::type_index wanted,
                      const std::function<bool(Object&)>& accepts, ReadContext& ctx) {
    const TypeInfo* named = nullptr;
    if (componentName) {
        named = TypeRegistry::Instance().Find(*componentName);
        if (!named) {
            ctx.Fail("unknown component type '" + *componentName + "'");
            return nullptr;
        }
    }
    for (const auto& c : object.Components()) {
        // Two tests must pass: the registered type named in the data, if there is one, including
        // types derived from it, and then the C++ type that the field accepts. The first component
        // to pass both wins.
        if (named && !(c->Type() && c->Type()->IsA(*named))) continue;
        if (accepts(*c)) return c.get();
    }
    std::string what = componentName ? *componentName : TypeName(wanted);
    ctx.Fail("object '" + object.Path() + "' has no component " + what +
             (componentName && TypeName(wanted) != *componentName ? " usable as " + TypeName(wanted) : ""));
    return nullptr;
}

// Null is a valid value and clears the reference. Any other value must be an object with the
// single key "asset".
bool ReadAsset(const Value& v, std::shared_ptr<Asset>& out, std::type_index type, ReadContext& ctx) {
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    const Value* path = v.Find("asset");
    if (!path || !path->IsString() || v.AsMembers().size() != 1) {
        ctx.Fail("expected an asset {\"asset\": \"path\"}");
        return false;
    }
    const TypeInfo* expected = TypeRegistry::Instance().Find(type);
    out = ctx.LoadAsset(path->AsString(), expected);
    return out != nullptr;
}

Value WriteAsset(const std::shared_ptr<Asset>& asset) {
    // An asset is stored by its path alone, so one without a path can only be written as null.
    if (!asset || asset->path.empty()) return nullptr;
    Value out = Value::Members{};
    out.Set("asset", asset->path);
    return out;
}

namespace {
// A null `v` means that the listener has no "arg" key, which is right only for methods without a
// parameter. A JSON-style null is different: it is a present value, accepted for object and asset
// arguments.
bool ReadArgument(const Value* v, const MethodInfo& m, Argument& arg, ReadContext& ctx) {
    using K = Argument::Kind;
    if (m.argKind == K::None) {
        if (v) {
            ctx.Fail("method " + m.name + " takes no argument");
            return false;
        }
        return true;
    }
    if (!v) {
        ctx.Fail("method " + m.name + " needs an argument");
        return false;
    }
    arg.kind = m.argKind;
    ctx.Push("arg");
    bool ok = false;
    switch (m.argKind) {
    case K::Bool:
        // The comma expression yields true after the assignment. Without it, reading the value
        // false would count as a failure.
        ok = ExpectKind(*v, Value::Kind::Bool, ctx) && (arg.boolValue = v->AsBool(), true);
        break;
    case K::Int:
        ok = ReadInt(*v, arg.intValue, ctx);
        break;
    case K::Float:
        ok = ExpectKind(*v, Value::Kind::Number, ctx) &&
             (arg.floatValue = static_cast<float>(v->AsNumber()), true);
        break;
    case K::String:
        ok = ExpectKind(*v, Value::Kind::String, ctx) && (arg.stringValue = v->AsString(), true);
        break;
    case K::Object: {
        if (v->IsNull()) {
            ok = true;
            break;
        }
        GameObject* object = nullptr;
        const std::string* component = nullptr;
        // Leaves the switch with `ok` still false, not the function, so the Pop below still runs.
        if (!ReadRef(*v, object, component, ctx)) break;
        Object* target = m.resolveObject(*object, component, ctx);
        // Stores the id rather than a pointer, so the target is resolved again when it is needed
        // and may have gone by then.
        if (target) arg.object = target->Id();
        ok = target != nullptr;
        break;
    }
    case K::Asset:
        ok = ReadAsset(*v, arg.asset, m.assetType, ctx);
        break;
    case K::None:
        break;
    }
    ctx.Pop();
    return ok;
}
} // namespace

bool ReadListeners(const Value& v, EventList& out, ReadContext& ctx) {
    if (!ExpectKind(v, Value::Kind::Array, ctx)) return false;
    // Collected here and handed over at the end, so a bad listener anywhere in the array leaves
    // the existing list untouched.
    std::vector<SceneListener> listeners;
    const auto& items = v.AsArray();
    for (std::size_t i = 0; i < items.size(); ++i) {
        ctx.PushIndex(i);
        const Value& item = items[i];
        // Takes the index off the path before returning, so that every early exit in the loop
        // leaves the context balanced.
        auto fail = [&](const std::string& message) {
            ctx.Fail(message);
            ctx.Pop();
            return false;
        };
        if (!item.IsMembers())
            return fail("a listener must be {\"target\", \"component\", \"method\", \"arg\"}");
        for (const auto& [key, value] : item.AsMembers())
            if (key != "target" && key != "component" && key != "method" && key != "arg")
                return fail("unknown key '" + key + "' in a listener");
        const Value* target = item.Find("target");
        const Value* component = item.Find("component");
        const Value* method = item.Find("method");
        auto whole = target ? target->AsExactInteger() : std::nullopt;
        if (!whole)
            return fail("a listener needs a target object id (a whole number, at most 2^53 either way)");
        if (!component || !component->IsString())
            return fail("a listener needs a component type name (\"GameObject\" for the object itself)");
        if (!method || !method->IsString()) return fail("a listener needs a method name");
        std::int64_t id = *whole;
        GameObject* object = ctx.ObjectById(id);
        if (!object)
            return fail("listener target refers to nothing (no object with id " + std::to_string(id) + ")");
        const TypeInfo* type = TypeRegistry::Instance().Find(component->AsString());
        if (!type) return fail("unknown component type '" + component->AsString() + "'");
        SceneListener l;
        l.targetType = type;
        // For the object kind the listener binds to the game object itself, and no component is
        // searched for.
        if (type->Kind() == TypeKind::Object) {
            l.target = object->Id();
        } else {
            Object* found = nullptr;
            for (const auto& c : object->Components()) {
                if (c->Type() && c->Type()->IsA(*type)) {
                    found = c.get();
                    break;
                }
            }
            if (!found) return fail("object '" + object->Path() + "' has no component " + type->Name());
            l.target = found->Id();
        }
        // Looked up on the type named in the data, not on the component found. A method that only
        // a derived type has cannot be reached through the name of its base.
        l.method = type->FindMethod(method->AsString());
        if (!l.method)
            return fail(type->Name() + " has no scene-bindable method '" + method->AsString() + "'");
        // The reason for the failure is already in the context, so only the index has to be popped
        // here.
        if (!ReadArgument(item.Find("arg"), *l.method, l.argument, ctx)) {
            ctx.Pop();
            return false;
        }
        listeners.push_back(std::move(l));
        ctx.Pop();
    }
    out.SetSceneListeners(std::move(listeners));
    return true;
}

Value WriteListeners(const EventList& list, WriteContext& ctx) {
    Value::Array out;
    for (const auto& l : list.SceneListeners()) {
        Object* target = Object::Resolve(l.target);
        Value ref = WriteRef(target, ctx);
        // Drops listeners whose target is gone or has no id in this context, as they could not be
        // read back.
        if (ref.IsNull() || !l.method || !l.targetType) continue;
        Value item = Value::Members{};
        item.Set("target", *ref.Find("ref"));
        // Takes the type the listener was bound through, which may be a base of the component's
        // actual type, so that reading it again finds the same method.
        item.Set("component", l.targetType->Name());
        item.Set("method", l.method->name);
        using K = Argument::Kind;
        const Argument& a = l.argument;
        switch (a.kind) {
        case K::Bool:
            item.Set("arg", a.boolValue);
            break;
        case K::Int:
            item.Set("arg", a.intValue);
            break;
        case K::Float:
            item.Set("arg", a.floatValue);
            break;
        case K::String:
            item.Set("arg", a.stringValue);
            break;
        case K::Object:
            item.Set("arg", WriteRef(Object::Resolve(a.object), ctx));
            break;
        case K::Asset:
            item.Set("arg", WriteAsset(a.asset));
            break;
        // Writes no "arg" key at all, because ReadArgument refuses one on a method without a
        // parameter.
        case K::None:
            break;
        }
        out.push_back(std::move(item));
    }
    return out;
}

// An id that no longer resolves is kept as it is. For a live object, `remap` must return an
// object, not null, since the result is used directly.
ObjectId RemapId(ObjectId id, const Remap& remap) {
    Object* o = Object::Resolve(id);
    if (!o) return id;
    return remap(o)->Id();
}

// Works on a copy, so the source list keeps its targets. Object arguments need the same remapping
// as targets, or a copied listener would still pass the original object.
void CopyListeners(EventList& dst, const EventList& src, const Remap& remap) {
    std::vector<SceneListener> copy = src.SceneListeners();
    for (auto& l : copy) {
        l.target = RemapId(l.target, remap);
        if (l.argument.kind == Argument::Kind::Object) l.argument.object = RemapId(l.argument.object, remap);
    }
    dst.SetSceneListeners(std::move(copy));
}

// The counterpart of TypeInfo::ReadFields for plain records: no base chain and no cast, as each
// codec gets the record's own address. Keys left out keep their present value, and an unregistered
// record type is an error.
bool ReadRecord(const Value& v, void* record, const RecordInfo* info, const char* cppName, ReadContext& ctx) {
    if (!info) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(cppName, nullptr, nullptr, &status);
        ctx.Fail(std::string("record type ") + (status == 0 && demangled ? demangled : cppName) +
                 " is not registered");
        std::free(demangled);
        return false;
    }
    if (!ExpectKind(v, Value::Kind::Members, ctx)) return false;
    for (const auto& [key, value] : v.AsMembers()) {
        const FieldInfo* field = nullptr;
        for (const auto& f : info->fields)
            if (f.name == key) field = &f;
        ctx.Push(key);
        if (!field) {
            ctx.Fail("unknown field of " + info->name);
            ctx.Pop();
            return false;
        }
        bool ok = field->ops->Read(value, record, ctx);
        ctx.Pop();
        if (!ok) return false;
    }
    return true;
}

// Without a description the result is an empty set of members, unlike ReadRecord, which fails in
// that case.
Value WriteRecord(const void* record, const RecordInfo* info, WriteContext& ctx) {
    Value out = Value::Members{};
    if (!info) return out;
    for (const auto& f : info->fields)
        out.Set(f.name, f.ops->Write(record, ctx));
    return out;
}

// Without a description nothing is copied and the destination keeps its contents.
void CopyRecord(void* dst, const void* src, const RecordInfo* info, const Remap& remap) {
    if (!info) return;
    for (const auto& f : info->fields)
        f.ops->Copy(dst, src, remap);
}

} // namespace codec
} // namespace engine
