#pragma once
// Every engine object (scene object, component, asset) has an id in one process-wide table.
// Ids are index + generation: a destroyed object's id never resolves again, so a stale
// reference reads as empty instead of aliasing a newer object.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace engine {

/// Index + generation of an object; the zero id means "none".
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    bool operator==(const ObjectId&) const = default;
};

/// Thrown when code uses a reference whose target was never set or has been destroyed.
/// The engine catches it around every hook, task step and listener call and logs it.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// `handle`: the address of the reference that was used, so the report can name its field.
    MissingReferenceError(const std::string& what, const void* handle)
        : std::runtime_error(what), handle_(handle) {}
    const void* HandleAddress() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

    /// The live object with this id, or nullptr once it is destroyed (main thread).
    static Object* Resolve(ObjectId id);

    // Objects come from size-class pools (main thread), so objects made one after another, such
    // as a scene's components of one type, sit side by side in memory for the step loops.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

protected:
    Object();

private:
    ObjectId id_;
};

} // namespace engine
