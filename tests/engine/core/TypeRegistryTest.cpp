// Named extensions of a registered type: any registration order gives the same fields.

#include <functional>

#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// One class whose operations are spread over three registrations, as a game class is.
class Garage : public Behaviour {
public:
    // Registered with the class itself, while the other fields and the method arrive through the
    // extensions, so a lost extension shows up as a missing name.
    int doors = 0;
    float paint = 0;
    std::string sky;
    int opened = 0;
    void Open() { ++opened; }
};

// The one registration that gives the type its name and base. The extensions identify the class by
// its C++ type instead, which is what lets them run before it.
void RegisterGarage() {
    TypeRegistry::Instance().AddComponent<Garage, Behaviour>("TestGarage").Field("doors", &Garage::doors);
}
void RegisterPaint() {
    TypeRegistry::Instance()
        .Extend<Garage>("paint")
        .Field("paint", &Garage::paint)
        .Method("Open", &Garage::Open);
}
void RegisterSky() { TypeRegistry::Instance().Extend<Garage>("sky").Field("sky", &Garage::sky); }

std::vector<std::string> FieldNames(const TypeInfo& type) {
    std::vector<std::string> names;
    // AllFields also returns fields declared by base types, paired with the declaring type.
    // Comparing that with the type asked for keeps the base's fields out of the expected lists.
    for (const auto& [declaring, field] : type.AllFields())
        if (declaring == &type) names.push_back(field->name);
    return names;
}

// The registry is one shared instance that nothing clears between cases, so registrations pile up
// from case to case. Each case must still end with the same lists, every name appearing once.
TEST(TypeRegistry, ExtensionsSurviveAnyOrderOfRegistration) {
    struct Case {
        const char* name;
        std::vector<std::function<void()>> order;
    };
    const Case cases[] = {
        {"the class first, then its extensions", {RegisterGarage, RegisterPaint, RegisterSky}},
        {"the extensions first, then the class", {RegisterSky, RegisterPaint, RegisterGarage}},
        {"the class registered again after its extensions",
         {RegisterGarage, RegisterPaint, RegisterSky, RegisterGarage}},
        {"an extension registered twice", {RegisterPaint, RegisterGarage, RegisterSky, RegisterPaint}},
    };
    RegisterCoreTypes();
    for (const Case& c : cases) {
        for (const auto& step : c.order)
            step();
        const TypeInfo* type = TypeRegistry::Instance().Find("TestGarage");
        // The lines below dereference the pointer, so a missing type has to end the test here.
        ASSERT_NE(type, nullptr) << c.name;
        // The class's own fields, then the extensions' by name, whatever ran first.
        EXPECT_EQ(FieldNames(*type), (std::vector<std::string>{"doors", "paint", "sky"})) << c.name;
        EXPECT_EQ(type->ExtensionNames(), (std::vector<std::string>{"paint", "sky"})) << c.name;
        EXPECT_NE(type->FindMethod("Open"), nullptr) << c.name;
        EXPECT_NE(type->FindMethod("SetEnabled"), nullptr) << c.name << ": the base's methods";
    }
}

TEST(TypeRegistry, AnExtendedFieldIsReadCopiedAndCalledLikeAnOwnOne) {
    RegisterPaint();
    RegisterGarage();
    const TypeInfo& type = *TypeRegistry::Instance().Find("TestGarage");
    World w;
    auto& garage = w.CreateObject("Garage").AddComponent<Garage>();
    // The smallest context that ReadFields accepts. It finds no objects or assets, which is enough
    // because the values read here are plain numbers; the error text is collected in the base.
    struct NoFile : ReadContext {
        GameObject* ObjectById(std::int64_t) override { return nullptr; }
        std::shared_ptr<Asset> LoadAsset(const std::string&, const TypeInfo*) override { return nullptr; }
    } ctx;
    // Starts as an empty object, so that Set can add members by key.
    Value v = Value::Members{};
    v.Set("doors", 2);
    v.Set("paint", 0.5);
    ASSERT_TRUE(type.ReadFields(v, garage, ctx)) << ctx.Error();
    EXPECT_EQ(garage.doors, 2);
    EXPECT_FLOAT_EQ(garage.paint, 0.5f);

    // The copy is made after the read, so 0.5 can only have come from the source and not from the
    // field's default of 0.
    GameObject& copy = w.Clone(garage.GetGameObject());
    EXPECT_FLOAT_EQ(copy.GetComponent<Garage>()->paint, 0.5f) << "clones copy extension fields";

    Value unknown = Value::Members{};
    unknown.Set("colour", 1);
    // A key that matches no field fails the read, and the message names the type so that a
    // misspelt key can be traced.
    EXPECT_FALSE(type.ReadFields(unknown, garage, ctx));
    EXPECT_NE(ctx.Error().find("unknown field of TestGarage"), std::string::npos) << ctx.Error();

    // Calls through the registered name rather than the member function; the counter shows that
    // the call reached this very instance.
    type.FindMethod("Open")->invoke(garage, Argument::None());
    EXPECT_EQ(garage.opened, 1);
}

} // namespace
