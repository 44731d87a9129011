// Scene files build physics components through the type registry.

#include "engine/core/TypeRegistry.h"
#include "tests/engine/physics/Fixture.h"

namespace physics_test {
namespace {

// Reads fields that refer to no objects and no assets.
class PlainContext final : public ReadContext {
public:
    // Null is enough for ids and assets because the fields loaded in these tests are numbers,
    // flags, vectors and nested records. A test of a field that refers to an object or asset would
    // need a context that resolves it.
    GameObject* ObjectById(std::int64_t) override { return nullptr; }
    std::shared_ptr<Asset> LoadAsset(const std::string&, const TypeInfo*) override { return nullptr; }
};

class TypesTest : public PhysicsTest {
protected:
    // GoogleTest calls this once before the first test of the suite, so the registry is filled
    // before a test or Load looks up a name.
    static void SetUpTestSuite() { RegisterPhysicsTypes(); }

    // Makes the named component from `fields`, as a scene file would, and adds it to `object`.
    template <class T>
    T& Load(GameObject& object, const std::string& type, const Value& fields) {
        const TypeInfo* info = TypeRegistry::Instance().Find(type);
        EXPECT_NE(info, nullptr) << type;
        // The component is filled while it still belongs to no object, so its fields already hold
        // the file's values when AddComponent attaches it.
        std::unique_ptr<Component> made = info->CreateComponent();
        PlainContext ctx;
        EXPECT_TRUE(info->ReadFields(fields, *made, ctx)) << ctx.Error();
        // Ownership passes to the object here. The cast is unchecked, so T must be the class that
        // the type string names.
        return static_cast<T&>(object.AddComponent(std::move(made)));
    }

    static Value Vec(float x, float y, float z) { return Value::Array{x, y, z}; }
};

TEST_F(TypesTest, EveryPhysicsComponentIsKnownByName) {
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "CharacterController", "WheelCollider"}) {
        const TypeInfo* info = TypeRegistry::Instance().Find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->CanCreate()) << name;
    }
    const TypeInfo* box = TypeRegistry::Instance().Find("BoxCollider");
    EXPECT_NE(box->FindField("isTrigger"), nullptr) << "fields of the Collider base are found too";
}

TEST_F(TypesTest, FieldsReadFromAFileShapeTheSimulation) {
    auto& zone = world.CreateObject("Zone");
    Value zoneFields;
    zoneFields.Set("isTrigger", true);
    zoneFields.Set("size", Vec(2, 4, 6));
    zoneFields.Set("center", Vec(0, 2, 0));
    auto& box = Load<BoxCollider>(zone, "BoxCollider", zoneFields);
    EXPECT_TRUE(box.IsTrigger());
    // Extents are half sizes, so a size of (2, 4, 6) gives (1, 2, 3). The zone sits at the origin,
    // which leaves the collider's own offset (0, 2, 0) as the centre.
    Aabb b = box.Bounds();
    EXPECT_EQ(b.center, Vec3(0, 2, 0));
    EXPECT_EQ(b.extents, Vec3(1, 2, 3));

    auto& crate = world.CreateObject("Crate");
    crate.GetTransform().SetPosition({0, 10, 0});
    Load<SphereCollider>(crate, "SphereCollider", Value::Members{{"radius", 0.25f}});
    Value bodyFields;
    bodyFields.Set("mass", 5);
    bodyFields.Set("isKinematic", true);
    auto& rb = Load<Rigidbody>(crate, "Rigidbody", bodyFields);
    EXPECT_FLOAT_EQ(rb.Mass(), 5);
    // Ten steps of free fall would lower the crate by 0.001962 × 10 × 11 = 0.216 m, far more than
    // the comparison below tolerates.
    Step(10);
    EXPECT_FLOAT_EQ(Y(crate), 10) << "a kinematic body from a file does not fall";
}

TEST_F(TypesTest, WheelSpringsAndFrictionCurvesAreRecords) {
    auto& car = world.CreateObject("Car");
    car.AddComponent<Rigidbody>();
    auto& wheelObject = world.CreateObject("Wheel", &car.GetTransform());
    Value fields;
    fields.Set("radius", 0.35f);
    fields.Set("suspensionSpring", Value::Members{{"spring", 20000}, {"damper", 1500}});
    // Just two fields of the curve are given, so reading a nested record must write into the
    // existing one and leave the rest alone, as the asymptoteValue check below shows.
    fields.Set("sidewaysFriction", Value::Members{{"extremumSlip", 0.3f}, {"stiffness", 2}});
    auto& wheel = Load<WheelCollider>(wheelObject, "WheelCollider", fields);
    EXPECT_FLOAT_EQ(wheel.radius, 0.35f);
    EXPECT_FLOAT_EQ(wheel.suspensionSpring.spring, 20000);
    EXPECT_FLOAT_EQ(wheel.suspensionSpring.damper, 1500);
    EXPECT_FLOAT_EQ(wheel.sidewaysFriction.extremumSlip, 0.3f);
    EXPECT_FLOAT_EQ(wheel.sidewaysFriction.asymptoteValue, 0.75f)
        << "fields not in the file keep their defaults";
    // Grip at the extremum is extremumValue × stiffness = 2.
    EXPECT_FLOAT_EQ(wheel.sidewaysFriction.Evaluate(0.3f), 2);
}

TEST(FrictionCurveTest, RisesToTheExtremumFallsToTheAsymptote) {
    // The extremum is at slip 0.4 with value 1, the asymptote at slip 0.8 with value 0.5, and
    // stiffness 1 leaves the values unscaled. Slip 0.6 lies midway between the two points, so its
    // grip is (1 + 0.5) / 2 = 0.75.
    const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    struct Case {
        const char* name;
        float slip;
        float grip;
    };
    const Case cases[] = {
        {"no slip, no grip", 0, 0},
        {"half way to the extremum, half its value", 0.2f, 0.5f},
        {"at the extremum, its value", 0.4f, 1},
        {"half way down to the asymptote", 0.6f, 0.75f},
        {"past the asymptote it stays flat", 2, 0.5f},
        {"negative slip grips as much as positive", -0.2f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(curve.Evaluate(c.slip), c.grip, 1e-6f);
    }
}

} // namespace
} // namespace physics_test
